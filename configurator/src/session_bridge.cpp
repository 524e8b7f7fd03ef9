/*
 * Moves reports from the calling threads to the thread this object lives in. Each listener method
 * wraps its signal in a closure for Post, which appends it to a mutex-guarded queue; Deliver later
 * takes the whole queue and emits in order.
 */
#include "session_bridge.h"

namespace vx7 {

SessionBridge::SessionBridge(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<FlowResult>();
    qRegisterMetaType<MouseReading>();
    qRegisterMetaType<std::optional<MouseReading>>();
    qRegisterMetaType<ApplyReport>();
    qRegisterMetaType<DeviceIds>();
}

void SessionBridge::Post(std::function<void()> emitSignal)
{
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        // Only a post that finds the queue empty schedules Deliver: of three reports made before
        // it runs, the first schedules it and the other two join the batch.
        first = pending_.empty();
        pending_.push_back(std::move(emitSignal));
    }
    // One call by name per batch: Qt makes that event itself and it carries no data of ours.
    if (first) QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
}

void SessionBridge::Deliver()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the queue under the lock, and emitting happens after its release, so a
        // slot that causes another Post cannot deadlock.
        batch.swap(pending_);
    }
    for (const std::function<void()>& emitSignal : batch) emitSignal();
}

void SessionBridge::MousePresence(bool present, int firmwareNumber)
{
    Post([this, present, firmwareNumber] { emit presenceKnown(present, firmwareNumber); });
}

void SessionBridge::ArrivalNoticed(const DeviceIds& ids)
{
    Post([this, ids] { emit arrivalNoticed(ids); });
}

void SessionBridge::MouseGone(const DeviceIds& ids)
{
    Post([this, ids] { emit mouseGone(ids); });
}

void SessionBridge::MouseRead(const FlowResult& result, const std::optional<MouseReading>& reading)
{
    // Captured by value, because the caller's references may be gone when Deliver runs.
    Post([this, result, reading] { emit mouseRead(result, reading); });
}

void SessionBridge::ApplyDone(const ApplyReport& report)
{
    Post([this, report] { emit applyDone(report); });
}

void SessionBridge::Probed(bool present, int firmwareNumber)
{
    Post([this, present, firmwareNumber] { emit probed(present, firmwareNumber); });
}

void SessionBridge::Waiting(bool isWaiting)
{
    Post([this, isWaiting] { emit waiting(isWaiting); });
}

void SessionBridge::WatcherProblem(const std::string& reason)
{
    Post([this, reason] { emit watcherProblem(QString::fromStdString(reason)); });
}

}  // namespace vx7
