/*
 * Turns the updater's plain calls into Qt signals, which the window receives through queued
 * connections, so a worker's call returns without waiting for the screen.
 */
#include "vx7/updater_window/updater_bridge.h"

namespace vx7 {

UpdaterBridge::UpdaterBridge(QObject* parent) : QObject(parent) {}
UpdaterBridge::~UpdaterBridge() = default;

void UpdaterBridge::SetUpdateEnabled(bool enabled)
{
    emit updateEnabled(enabled);
}

void UpdaterBridge::SetCancelEnabled(bool enabled)
{
    emit cancelEnabled(enabled);
}

void UpdaterBridge::SetCurrentVersionText(const std::string& text)
{
    // The QString holds its own copy, so the caller's text may go before the queued slot runs.
    emit currentVersionText(QString::fromStdString(text));
}

void UpdaterBridge::SetLatestVersionText(const std::string& text)
{
    emit latestVersionText(QString::fromStdString(text));
}

void UpdaterBridge::SetProgress(int value)
{
    emit progress(value);
}

void UpdaterBridge::ShowReadyScreen()
{
    // The window's slot disables both buttons and resets the bar and current version, so set those
    // afterwards.
    emit readyScreen();
}

void UpdaterBridge::ShowSuccessScreen()
{
    emit successScreen();
}

void UpdaterBridge::ShowFailureScreen()
{
    emit failureScreen();
}

void UpdaterBridge::ShowMessage(const std::string& text)
{
    // Returns before the user has answered the box.
    emit message(QString::fromStdString(text));
}

void UpdaterBridge::SetUpdateOffered(bool offered)
{
    emit updateOffered(offered);
}

void UpdaterBridge::ShowUnconfirmed(const std::string& text)
{
    emit unconfirmed(QString::fromStdString(text));
}

}  // namespace vx7
