#pragma once
// One running instance per user and name: a lock file in the user's runtime folder, and a local
// socket beside it on which a second start asks the running one to show itself. Only a copy of
// the same user hands over: the lock file must be the user's, and so must the process that
// listens on the socket. Anything else is told, and the program starts.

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
        Taken,          // the lock is ours and the socket listens for a later start
        HeldByAnother,  // our own copy runs and answered: ask it to show itself and end
        Unavailable,    // no lock can be had here: run unprotected, after telling the user
    };
    // Takes the lock and makes the socket. A lock left by a process that no longer runs is taken
    // over. When the lock is held, the holder is given up to `waitMs` to listen (it may be
    // starting); it counts as our copy only when the process on the socket is the user's.
    [[nodiscard]] LockResult TryLock(int waitMs = 3000);
    // After Unavailable: one sentence that says which file and why, for stderr and a message box.
    [[nodiscard]] const QString& UnavailableText() const { return unavailable_; }
    // After Unavailable: the sentence on stderr as "<command>: sentence", then in a message box
    // titled `title` with an OK button. Needs the application object.
    void ReportUnavailable(const char* command, const QString& title) const;
    // For the instance that holds the lock: answers show requests from the event loop.
    bool Listen();
    // For a second start: asks the running instance to show itself; true when it was heard.
    // After HeldByAnother it uses the connection that was checked; otherwise it connects and
    // asks only a listener of the same user.
    bool SendShowRequest(int timeoutMs = 1000);

    [[nodiscard]] QString LockPath() const { return folder_ + "/" + name_ + ".lock"; }
    [[nodiscard]] QString SocketPath() const { return folder_ + "/" + name_ + ".sock"; }

signals:
    void showRequested();

private:
    // Binds and listens on the socket; false with the reason in `unavailable_`.
    bool MakeSocket();
    // The lock is held: waits for the holder's socket and checks who listens there.
    LockResult ReachHolder(int waitMs);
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
    QSocketNotifier* listening_ = nullptr;
    int holderFd_ = -1;          // after HeldByAnother: connected to our own running copy
    std::map<int, Peer> peers_;  // connections not read to their end yet
};

}  // namespace vx7
