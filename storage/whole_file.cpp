/*
 * Seeks to the end for the size, returns to the start and then appends pieces of 65536 bytes until
 * a read brings nothing.
 */
#include "storage/whole_file.h"

#include <new>

APIRET ReadWholeFile(HFILE hf, std::vector<uint8_t>& data)
{
    ULONG end = 0, start = 0;
    APIRET rc = DosSetFilePtr(hf, 0, FILE_END, &end);
    if (rc == NO_ERROR)
        rc = DosSetFilePtr(hf, 0, FILE_BEGIN, &start);
    if (rc != NO_ERROR)
        return rc;
    try {
        data.clear();
        data.reserve(end);
        uint8_t chunk[65536];
        for (;;) {
            ULONG got = 0;
            rc = DosRead(hf, chunk, sizeof chunk, &got);
            if (rc != NO_ERROR)
                return rc;
            // The end is taken from the empty read, so the measured size only sets the
            // reservation.
            if (got == 0)
                return NO_ERROR;
            data.insert(data.end(), chunk, chunk + got);
        }
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
