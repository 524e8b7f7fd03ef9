#pragma once
// The update procedure's view for the window: every call becomes a typed signal, and the window
// connects them queued, so calls from its own thread and from the workers arrive in one order
// on the user-interface thread. Nothing here waits for the window: the update reports while it
// holds the mouse.

#include <QObject>
#include <QString>

#include "vx7/updater/update_procedure.h"

namespace vx7 {

class UpdaterBridge final : public QObject, public updater::UpdaterView {
    Q_OBJECT
public:
    explicit UpdaterBridge(QObject* parent = nullptr);
    ~UpdaterBridge() override;

    void SetUpdateEnabled(bool enabled) override;
    void SetCancelEnabled(bool enabled) override;
    void SetCurrentVersionText(const std::string& text) override;
    void SetLatestVersionText(const std::string& text) override;
    void SetProgress(int value) override;
    void ShowReadyScreen() override;
    void ShowSuccessScreen() override;
    void ShowFailureScreen() override;
    void ShowMessage(const std::string& text) override;
    void SetUpdateOffered(bool offered) override;
    void ShowUnconfirmed(const std::string& text) override;

signals:
    void updateEnabled(bool enabled);
    void cancelEnabled(bool enabled);
    void currentVersionText(const QString& text);
    void latestVersionText(const QString& text);
    void progress(int value);
    void readyScreen();
    void successScreen();
    void failureScreen();
    void message(const QString& text);
    void updateOffered(bool offered);
    void unconfirmed(const QString& text);
};

}  // namespace vx7
