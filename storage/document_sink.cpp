/*
 * Passes buffered bytes to the safe file, and once a write has failed refuses further flushes.
 */
#include "storage/document_sink.h"

bool DocumentSink::Flush(bool force)
{
    if (error != NO_ERROR)
        return false;
    if (pending.empty() || (!force && pending.size() < (1u << 20)))
        return true;
    error = PmSafeWrite(file, pending.data(), static_cast<ULONG>(pending.size()));
    pending.clear();
    return error == NO_ERROR;
}
