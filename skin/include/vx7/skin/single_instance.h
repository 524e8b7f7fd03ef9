#pragma once
// One running instance per user and name: a lock file in the user's runtime folder, and a local
// socket beside it on which a second start asks the running one to show itself.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace vx7 {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR when it is a folder, else a private folder of the user's (mode 0700)
    // under the temporary folder. Empty when neither can be had safely.
    [[nodiscard]] static QString RuntimeFolder();

    // Takes the lock; false when another live process holds it. A lock left by a process that
    // no longer runs is taken over.
    [[nodiscard]] bool TryLock();
    // For the instance that holds the lock: listens for show requests.
    bool Listen();
    // For a second start: asks the running instance to show itself; true when it was heard.
    bool SendShowRequest(int timeoutMs = 1000);

    [[nodiscard]] QString LockPath() const { return folder_ + "/" + name_ + ".lock"; }
    [[nodiscard]] QString SocketPath() const { return folder_ + "/" + name_ + ".sock"; }

signals:
    void showRequested();

private:
    void OnConnection();

    QString name_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace vx7
