// The single-instance socket beyond the plain hand-over: a second listener,
// who may connect, and messages that are too long or cut short.
#include "app/SingleInstance.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace davu;

namespace {

// Sends bytes as another program might, and closes.
bool sendRaw(const QString& socketPath, const QByteArray& bytes)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return sent;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("instance.socket"));
};

} // namespace

TEST_F(SingleInstanceTest, ASecondListenerIsRefusedAndTheFirstKeepsItsSocket)
{
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.listen());
        SingleInstance second(name);
        EXPECT_FALSE(second.listen()) << "another process answers there";
        QSignalSpy received(&first, &SingleInstance::filesReceived);
        EXPECT_TRUE(SingleInstance(name).handOver({QStringLiteral("/a.pdf")}));
        test::waitFor([&] { return received.size() == 1; });
        EXPECT_EQ(received.first().first().toStringList(), QStringList{QStringLiteral("/a.pdf")});
    }
    // The first has gone with its socket: the next launch listens there.
    EXPECT_FALSE(QFile::exists(name));
    SingleInstance next(name);
    EXPECT_TRUE(next.listen());
}

TEST_F(SingleInstanceTest, OnlyItsUserMayConnect)
{
    SingleInstance instance(name);
    ASSERT_TRUE(instance.listen());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::getuid());
    // Nothing is left beside it from making it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{QStringLiteral("instance.socket")});
}

TEST_F(SingleInstanceTest, MessagesTooLongAreDroppedAndOnesCutShortStillArrive)
{
    SingleInstance instance(name);
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &SingleInstance::filesReceived);

    // Over a mebibyte: read no further, deliver nothing. (Sent from a thread:
    // more than the socket holds waits for this thread's event loop to read.)
    std::atomic<bool> sentLong = false;
    std::thread longSender([this, &sentLong] {
        sendRaw(name, QByteArray(1100 * 1024, 'x'));
        sentLong = true;
    });
    // Connected and gone without a word: nothing either.
    EXPECT_TRUE(sendRaw(name, {}));
    // Closed before the empty line that ends a message: what came is delivered.
    EXPECT_TRUE(sendRaw(name, "/docs/a.pdf\n/docs/b.pdf"));
    test::waitFor([&] { return received.size() >= 1; });
    EXPECT_EQ(received.first().first().toStringList(),
              (QStringList{QStringLiteral("/docs/a.pdf"), QStringLiteral("/docs/b.pdf")}));
    EXPECT_TRUE(SingleInstance(name).handOver({QStringLiteral("/docs/c.pdf")}));
    test::waitFor([&] { return received.size() >= 2; });
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.last().first().toStringList(), QStringList{QStringLiteral("/docs/c.pdf")});
    test::waitFor([&] { return sentLong.load(); });
    longSender.join();
    EXPECT_EQ(received.size(), 2);
}
