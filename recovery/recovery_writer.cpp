#include "recovery/recovery_writer.h"

#include <utility>

#include "platform/pmdos.h"
#include "platform/pmsys.h"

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

void RecoveryWriter::Write(const std::string& path, std::vector<uint8_t> bytes)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!jobs_.empty() && !jobs_.back().remove && jobs_.back().path == path)
            jobs_.back().bytes = std::move(bytes);
        else
            jobs_.push_back(Job{false, path, std::move(bytes)});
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

std::vector<uint8_t> RecoveryWriter::TakeBuffer()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint8_t> buffer = std::move(spare_);
    spare_ = {};
    buffer.clear();
    return buffer;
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
        const APIRET rc = job.remove ? PmRemoveFile(job.path.c_str())
                                     : PmWriteWholeFile(job.path.c_str(), job.bytes.data(), job.bytes.size());
        lock.lock();
        busy_ = false;
        if (rc != NO_ERROR && failure_ == NO_ERROR && !job.remove)
            failure_ = rc;
        if (!job.remove && job.bytes.capacity() > spare_.capacity())
            spare_ = std::move(job.bytes);
        if (jobs_.empty())
            idle_.notify_all();
    }
}
