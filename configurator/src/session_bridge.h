#pragma once
// Carries the mouse session's reports from its threads to the user-interface thread as typed
// signals, emitted there in the order the session made them; the window connects to these and
// never to the session's threads. The reports cross under our own mutex, so the hand-over is
// one the thread checker sees, not one hidden inside Qt's event queue.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "vx7/session/mouse_session.h"

Q_DECLARE_METATYPE(vx7::FlowResult)
Q_DECLARE_METATYPE(vx7::MouseReading)
Q_DECLARE_METATYPE(std::optional<vx7::MouseReading>)
Q_DECLARE_METATYPE(vx7::ApplyReport)
Q_DECLARE_METATYPE(vx7::DeviceIds)

namespace vx7 {

class SessionBridge : public QObject, public SessionListener {
    Q_OBJECT
public:
    explicit SessionBridge(QObject* parent = nullptr);

    // SessionListener, on the session's threads: each queues its signal for the
    // user-interface thread.
    void MousePresence(bool present, int firmwareNumber) override;
    void ArrivalNoticed(const DeviceIds& ids) override;
    void MouseGone(const DeviceIds& ids) override;
    void MouseRead(const FlowResult& result, const std::optional<MouseReading>& reading) override;
    void ApplyDone(const ApplyReport& report) override;
    void Probed(bool present, int firmwareNumber) override;
    void Waiting(bool waiting) override;
    void WatcherProblem(const std::string& reason) override;

signals:
    void presenceKnown(bool present, int firmwareNumber);
    void arrivalNoticed(vx7::DeviceIds ids);
    void mouseGone(vx7::DeviceIds ids);
    void mouseRead(vx7::FlowResult result, std::optional<vx7::MouseReading> reading);
    void applyDone(vx7::ApplyReport report);
    void probed(bool present, int firmwareNumber);
    void waiting(bool waiting);
    void watcherProblem(QString reason);

private slots:
    // On the user-interface thread: emits what the session has reported since the last call.
    void Deliver();

private:
    void Post(std::function<void()> emitSignal);

    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace vx7
