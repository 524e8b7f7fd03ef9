#pragma once
// Carries the mouse session's reports from its threads to the user-interface thread as queued,
// typed signals; the window connects to these and never to the session's threads.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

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

    // SessionListener, on the session's threads: each emits its signal, which reaches
    // receivers on the user-interface thread queued.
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
};

}  // namespace vx7
