#pragma once
// One process per user: the first launch listens on a private local socket;
// a later launch hands its file arguments to it and exits.
#include <QObject>
#include <QStringList>

class QLocalServer;

namespace davu {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's name; tests pass their own.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The per-user socket path: in $XDG_RUNTIME_DIR when set, else in the
    // user's private temporary folder.
    static QString defaultName();

    // Tries to hand paths to a running instance. True when one took them.
    bool handOver(const QStringList& paths, int timeoutMs = 1000) const;
    // Starts listening; false when the socket could not be made.
    bool listen();

signals:
    // Absolute paths handed over by a later launch.
    void filesReceived(const QStringList& paths);

private:
    void acceptConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace davu
