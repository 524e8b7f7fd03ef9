#include "apply_runner.h"

namespace vx7 {

ApplyRunner::~ApplyRunner()
{
    Finish();
}

void ApplyRunner::Post(Job job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) {
        stopping_ = false;
        thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void ApplyRunner::Finish()
{
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        wake_.notify_one();
    }
    // Post and Finish come from the same thread, so nothing is queued while this waits.
    thread_.join();
}

void ApplyRunner::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace vx7
