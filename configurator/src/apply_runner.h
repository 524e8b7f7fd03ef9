#pragma once
// The apply worker: applies run one at a time, in the order they were started, on one thread
// that holds the device for each in turn. The window never waits for it except at exit.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vx7 {

class ApplyRunner {
public:
    using Job = std::function<void()>;

    ApplyRunner() = default;
    // Runs what is still queued, then ends the thread.
    ~ApplyRunner();
    ApplyRunner(const ApplyRunner&) = delete;
    ApplyRunner& operator=(const ApplyRunner&) = delete;

    // Queues a job; it starts once every earlier job has ended.
    void Post(Job job);
    // Waits until every queued job has run and the thread has ended. Posting afterwards starts
    // a new thread.
    void Finish();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vx7
