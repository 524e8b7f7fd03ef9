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

void SessionBridge::MousePresence(bool present, int firmwareNumber)
{
    emit presenceKnown(present, firmwareNumber);
}

void SessionBridge::ArrivalNoticed(const DeviceIds& ids)
{
    emit arrivalNoticed(ids);
}

void SessionBridge::MouseGone(const DeviceIds& ids)
{
    emit mouseGone(ids);
}

void SessionBridge::MouseRead(const FlowResult& result, const std::optional<MouseReading>& reading)
{
    emit mouseRead(result, reading);
}

void SessionBridge::ApplyDone(const ApplyReport& report)
{
    emit applyDone(report);
}

void SessionBridge::Probed(bool present, int firmwareNumber)
{
    emit probed(present, firmwareNumber);
}

void SessionBridge::Waiting(bool isWaiting)
{
    emit waiting(isWaiting);
}

void SessionBridge::WatcherProblem(const std::string& reason)
{
    emit watcherProblem(QString::fromStdString(reason));
}

}  // namespace vx7
