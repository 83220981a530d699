// A document read from an open file a piece at a time, so that its bytes are never in memory
// all at once: a record is read from the piece in hand, and one that runs past the piece
// waits for the next (a piece grows to hold a record larger than itself).
#pragma once

#include <vector>

#include "platform/pmdos.h"
#include "storage/document_format.h"

class DocumentFileReader {
public:
    explicit DocumentFileReader(HFILE file) : file_(file), reader_(nullptr, 0) {}

    HeaderStatus ReadHeader(DocumentHeader& header);
    // As DocumentReader::Next. A record's name and content views last until the next call.
    // A failed read ends the records as damaged; readError() then tells why.
    RecordStatus Next(NodeFields& fields, DocumentRecordPlace& place);
    template <class Each>
    RecordStatus ForEach(NodeFields& fields, Each&& each)
    {
        return ForEachRecord(*this, fields, each);
    }
    APIRET readError() const { return error_; }

private:
    // Keeps the bytes from keep on and reads as many more as the piece holds; false when
    // the end was reached before, or on an error.
    bool more(size_t keep);

    HFILE file_;
    std::vector<uint8_t> piece_;
    size_t filled_ = 0;
    bool atEnd_ = false;
    APIRET error_ = NO_ERROR;
    DocumentReader reader_;
};
