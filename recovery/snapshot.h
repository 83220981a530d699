// The document as it stands, encoded as its file would be, with the unsaved text and rows
// of open views, without changing anything: no stamp, flag, stored content or placement.
#pragma once

#include <cstdint>
#include <vector>

// Appends the document's bytes (header and records) to out. False when there is no
// document or memory ran out; out then holds no whole document.
bool EncodeDocumentSnapshot(std::vector<uint8_t>& out);
