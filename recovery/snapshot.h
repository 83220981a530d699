// The document as it stands, encoded as its file would be, with the unsaved text and rows
// of open views, without changing anything: no stamp, flag, stored content or placement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the document's bytes (header and records) to pieces, as pieces that laid end to
// end are the file. False when there is no document or memory ran out; what was appended
// then is no whole document. The nodes are encoded by several threads while the calling
// (UI) thread waits for them, so nothing changes under them; open views are asked on the
// calling thread. sizeHint: the size of the last snapshot, for reserving.
bool EncodeDocumentSnapshot(std::vector<std::vector<uint8_t>>& pieces, size_t sizeHint = 0);
