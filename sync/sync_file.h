// The command line's sync: every linked table of a document file, without windows. The
// document's lock is taken as a running copy would (a document open in one is refused), the
// passwords come from the desktop's secret store, and the file is saved through the safe
// save when rows changed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "sync/sync_state.h"

struct FileSyncAnswer {
    int exitCode = 0;  // 0; 1: a table could not be synced or the file not read or saved; 2: the lock
    std::string out;   // one line per linked table
    std::string err;
};

// Opens the collection a link names with its password; tests give their own.
using CollectionOpener = std::function<std::unique_ptr<dav::CollectionClient>(const tablesync::Link&, const std::string& password)>;

FileSyncAnswer SyncDocumentFile(const std::string& path, const CollectionOpener& open = nullptr);
