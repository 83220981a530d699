#include "recovery/recovery_writer.h"

#include <utility>

#include "platform/pmdos.h"
#include "platform/pmsys.h"

// thread_ is the last member declared, so the mutex, queue and flags exist before run uses them.
RecoveryWriter::RecoveryWriter() : thread_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecoveryWriter::Write(const std::string& path, std::vector<std::vector<uint8_t>> pieces)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the newest job is compared, which keeps the order among different files. A job
        // already begun has left the queue and is not touched.
        if (!jobs_.empty() && !jobs_.back().remove && jobs_.back().path == path)
            jobs_.back().pieces = std::move(pieces);
        else
            jobs_.push_back(Job{false, path, std::move(pieces)});
    }
    wake_.notify_all();
}

void RecoveryWriter::Remove(const std::string& path)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A write of the same file that has not begun need not happen at all.
        if (!jobs_.empty() && !jobs_.back().remove && jobs_.back().path == path)
            jobs_.pop_back();
        // The removal is still needed, as an earlier write may have put the file there.
        jobs_.push_back(Job{true, path, {}});
    }
    wake_.notify_all();
}

void RecoveryWriter::Wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

APIRET RecoveryWriter::TakeFailure()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(failure_, NO_ERROR);
}

void RecoveryWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            if (stopping_)
                return;
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        APIRET rc = NO_ERROR;
        const bool removal = job.remove;
        if (removal) {
            rc = PmRemoveFile(job.path.c_str());
        } else {
            std::vector<PmBytes> pieces;
            for (const std::vector<uint8_t>& p : job.pieces)
                pieces.push_back({p.data(), p.size()});
            rc = PmWriteWholeFile(job.path.c_str(), pieces.data(), pieces.size());
        }
        job = Job{};  // the memory goes here, off the UI thread
        lock.lock();
        busy_ = false;
        // Only a copy that could not be written is told: one that could not be removed is
        // offered at the next start, where the person decides.
        if (rc != NO_ERROR && failure_ == NO_ERROR && !removal)
            failure_ = rc;
        if (jobs_.empty())
            idle_.notify_all();
    }
}
