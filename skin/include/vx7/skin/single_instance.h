#pragma once
// One running instance per user and name: a lock file in the user's runtime folder, and a local
// socket beside it on which a second start asks the running one to show itself.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>
#include <memory>

class QSocketNotifier;

namespace vx7 {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR when it is a folder, else a private folder of the user's (mode 0700)
    // under the temporary folder. Empty when neither can be had safely.
    [[nodiscard]] static QString RuntimeFolder();

    enum class LockResult {
        Taken,
        HeldByAnother,  // another live copy runs: ask it to show itself and end
        Unavailable,    // no lock can be had here: run unprotected, after telling the user
    };
    // Takes the lock. A lock left by a process that no longer runs is taken over.
    [[nodiscard]] LockResult TryLock();
    // After Unavailable: one sentence that says which file and why, for stderr and a message box.
    [[nodiscard]] const QString& UnavailableText() const { return unavailable_; }
    // After Unavailable: the sentence on stderr as "<command>: sentence", then in a message box
    // titled `title` with an OK button. Needs the application object.
    void ReportUnavailable(const char* command, const QString& title) const;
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
    void ReadPeer(int fd);

    struct Peer {
        QSocketNotifier* notifier;
        QByteArray received;
    };

    QString name_;
    QString folder_;
    QString unavailable_;
    int lockFd_ = -1;  // the locked file, held open for the run
    int listenFd_ = -1;
    std::map<int, Peer> peers_;  // connections not read to their end yet
};

}  // namespace vx7
