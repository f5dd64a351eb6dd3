#include "app/SingleInstance.h"

#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <memory>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace davu {
namespace {
// A later launch sends absolute paths, one per line, UTF-8, and an empty
// line after them. Bound what we read from the socket: it is another
// process's input.
constexpr qsizetype maximumMessage = 1 << 20;

// The socket address of a path; false when the path does not fit in one.
bool socketAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

// A socket connected to whoever listens at path, its connecting and
// sending each bounded by timeoutMs (negative: no bound); -1 when nobody
// answers.
int connectTo(const QString& path, int timeoutMs)
{
    sockaddr_un address;
    if (!socketAddress(QFile::encodeName(path), address))
        return -1;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd < 0)
        return -1;
    if (timeoutMs >= 0) {
        const int ms = std::max(1, timeoutMs);
        const timeval bound{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(socket.fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    }
    int connected;
    do
        connected = ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (connected != 0 && errno == EINTR);
    return connected == 0 ? socket.release() : -1;
}

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // No SIGPIPE when the other side has gone: an error to report instead.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QStringList pathsIn(const QByteArray& message)
{
    QStringList paths;
    for (const QByteArray& line : message.split('\n')) {
        if (!line.isEmpty())
            paths.append(QString::fromUtf8(line));
    }
    return paths;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    if (m_listener < 0)
        return;
    delete m_notifier;
    ::close(m_listener);
    // Nobody answers here any more: the next launch listens without probing.
    ::unlink(QFile::encodeName(m_name).constData());
}

QString SingleInstance::defaultName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QDir(runtime).exists() ? runtime : Paths::privateTemporaryRoot();
    return QDir(folder).filePath(QStringLiteral("davuror.socket"));
}

bool SingleInstance::handOver(const QStringList& paths, int timeoutMs) const
{
    Descriptor socket(connectTo(m_name, timeoutMs));
    if (socket.fd < 0)
        return false;
    QByteArray message;
    for (const QString& path : paths)
        message += QDir::current().absoluteFilePath(path).toUtf8() + '\n';
    message += '\n'; // an empty line ends the message, also when there are no paths
    return sendAll(socket.fd, message);
}

bool SingleInstance::listen()
{
    if (m_listener >= 0)
        return true;
    if (!bindPrivately()) {
        // Something is there already: a running instance, or a socket left
        // by a process that died, which nobody answers on.
        const Descriptor probe(connectTo(m_name, 200));
        if (probe.fd >= 0)
            return false;
        ::unlink(QFile::encodeName(m_name).constData());
        if (!bindPrivately())
            return false;
    }
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

// Only this user may hand files over: the socket is made in a folder only
// this user can enter, given owner-only permissions there, and then linked
// to its name, so nobody can connect before it is private, and a file
// already at the name is never replaced.
bool SingleInstance::bindPrivately()
{
    const QByteArray path = QFile::encodeName(m_name);
    sockaddr_un target;
    if (!socketAddress(path, target))
        return false;
    QByteArray folder = path + ".XXXXXX";
    if (!::mkdtemp(folder.data()))
        return false;
    const QByteArray inside = folder + "/s";
    sockaddr_un address;
    Descriptor socket(socketAddress(inside, address) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)
                                                      : -1);
    const bool made = socket.fd >= 0 && ::bind(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::chmod(inside.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(socket.fd, SOMAXCONN) == 0
        && ::link(inside.constData(), path.constData()) == 0;
    ::unlink(inside.constData());
    ::rmdir(folder.constData());
    if (!made)
        return false;
    m_listener = socket.release();
    return true;
}

void SingleInstance::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0)
            receive(fd);
        else if (errno != EINTR && errno != ECONNABORTED)
            return; // all taken
    }
}

// Reads one launch's message as it arrives; it ends with an empty line or
// when the launch closes its end.
void SingleInstance::receive(int fd)
{
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    auto buffer = std::make_shared<QByteArray>();
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, buffer, fd] {
        bool closed = false;
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                buffer->append(chunk, qsizetype(n));
                if (buffer->size() > maximumMessage)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        const bool tooLong = buffer->size() > maximumMessage;
        if (!tooLong && !closed && !buffer->endsWith("\n\n"))
            return; // more to come
        notifier->setEnabled(false);
        notifier->deleteLater();
        if (tooLong || buffer->isEmpty())
            return;
        const QStringList paths = pathsIn(*buffer);
        buffer->clear();
        emit filesReceived(paths);
    });
}

} // namespace davu
