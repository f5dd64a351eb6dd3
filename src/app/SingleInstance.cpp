#include "app/SingleInstance.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace davu {
namespace {
// A later launch sends absolute paths, one per line, UTF-8. Bound what we
// read from the socket: it is another process's input.
constexpr qint64 maximumMessage = 1 << 20;
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir(runtime).exists() ? runtime : Paths::privateTemporaryRoot();
    return QDir(folder).filePath(QStringLiteral("davuror.socket"));
}

bool SingleInstance::handOver(const QStringList& paths, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QString& path : paths)
        message += QDir::current().absoluteFilePath(path).toUtf8() + '\n';
    message += '\n'; // an empty line ends the message, also when there are no paths
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Only this user may hand files over.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left by a process that died: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(200))
            return false;
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QPointer<SingleInstance> self(this);
        auto finish = [self, socket, buffer] {
            QStringList paths;
            for (const QByteArray& line : buffer->split('\n')) {
                if (!line.isEmpty())
                    paths.append(QString::fromUtf8(line));
            }
            buffer->clear();
            socket->deleteLater();
            if (self)
                emit self->filesReceived(paths);
        };
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, finish] {
            buffer->append(socket->readAll());
            if (buffer->size() > maximumMessage) {
                buffer->clear();
                socket->abort();
                return;
            }
            if (buffer->endsWith("\n\n"))
                finish();
        });
        connect(socket, &QLocalSocket::disconnected, this, [socket, buffer, finish] {
            buffer->append(socket->readAll());
            if (!buffer->isEmpty() && buffer->size() <= maximumMessage)
                finish();
            else
                socket->deleteLater();
        });
    }
}

} // namespace davu
