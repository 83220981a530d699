// The thread that puts recovery copies on the disk, so that the person typing waits only
// for the snapshot. Jobs run in the order given; a write not yet begun is replaced by a
// newer one of the same file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/pmtypes.h"

class RecoveryWriter {
public:
    RecoveryWriter();
    ~RecoveryWriter();  // finishes the jobs given, then ends the thread
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Writes the pieces, end to end, as the whole new content of path (see PmWriteWholeFile).
    void Write(const std::string& path, std::vector<std::vector<uint8_t>> pieces);
    // Removes path once the jobs before it are done.
    void Remove(const std::string& path);
    // Waits until every job given so far is done.
    void Wait();
    // The first failure of a write since the last call, NO_ERROR when none.
    APIRET TakeFailure();

private:
    struct Job {
        bool remove = false;
        std::string path;
        std::vector<std::vector<uint8_t>> pieces;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    APIRET failure_ = 0;
    std::thread thread_;
};
