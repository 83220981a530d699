/*
 * Feeds a span reader from an open file through one sliding buffer. When a record stops short,
 * more moves its bytes to the front, reads on behind them, and Next reads the record anew.
 * ReadHeader comes first, as the records start behind the header.
 */
#include "storage/document_file_reader.h"

#include <cstring>
#include <new>

namespace {

constexpr size_t kPiece = 1u << 20;

}  // namespace

bool DocumentFileReader::more(size_t keep)
{
    if (atEnd_ || error_ != NO_ERROR)
        return false;
    try {
        if (piece_.empty())
            piece_.resize(kPiece);
        // A record starting at 1,000,000 in a full piece of 1,048,576 leaves 48,576 bytes to move.
        std::memmove(piece_.data(), piece_.data() + keep, filled_ - keep);
        filled_ -= keep;
        if (filled_ == piece_.size())
            piece_.resize(piece_.size() * 2);  // one record larger than the piece
    } catch (const std::bad_alloc&) {
        error_ = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    while (filled_ < piece_.size()) {
        ULONG got = 0;
        const APIRET rc = DosRead(file_, piece_.data() + filled_, static_cast<ULONG>(piece_.size() - filled_), &got);
        if (rc != NO_ERROR) {
            error_ = rc;
            return false;
        }
        if (got == 0) {
            atEnd_ = true;
            break;
        }
        filled_ += got;
    }
    reader_.Continue(piece_.data(), filled_);
    return true;
}

HeaderStatus DocumentFileReader::ReadHeader(DocumentHeader& header)
{
    more(0);
    return reader_.ReadHeader(header);
}

RecordStatus DocumentFileReader::Next(NodeFields& fields, DocumentRecordPlace& place)
{
    for (;;) {
        const size_t start = reader_.offset();
        const RecordStatus status = reader_.Next(fields, place);
        // The end of the piece looks like the end of the file; only more can tell them apart.
        const bool cut = status == NODE_RECORD_END ||
                         (status == NODE_RECORD_DAMAGED && reader_.damage() == DAMAGE_TRUNCATED);
        if (!cut)
            return status;
        if (!more(start))
            return error_ != NO_ERROR ? NODE_RECORD_DAMAGED : status;
    }
}
