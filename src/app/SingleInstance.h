#pragma once
// One process per user: the first launch listens on a private local socket;
// a later launch hands its file arguments to it and exits. A plain Unix
// socket watched by the event loop: Qt's network library, and the Kerberos
// and proxy libraries it brings, would otherwise load at every start.
#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace davu {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's path; tests pass their own.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The per-user socket path: in $XDG_RUNTIME_DIR when set, else in the
    // user's private temporary folder.
    static QString defaultName();

    // Tries to hand paths to a running instance. True when one took them.
    bool handOver(const QStringList& paths, int timeoutMs = 1000) const;
    // Starts listening; false when the socket could not be made or another
    // process answers on it.
    bool listen();

signals:
    // Absolute paths handed over by a later launch.
    void filesReceived(const QStringList& paths);

private:
    bool bindPrivately();
    void acceptConnections();
    void receive(int fd);

    QString m_name;
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace davu
