/*
 * Points a standard stream at a temporary file while a callback runs and compares the bytes that
 * arrive: tagged messages on stderr, plain lines on stdout, each ended by a newline.
 */
#include "platform/core/Log.h"

#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace davu {
namespace {

// Runs fn with the given standard stream (1 or 2) sent to a file and returns
// what was written.
template <typename Fn>
QByteArray captured(int fd, Fn fn)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    // Text buffered before the call goes out to the real stream here, so it cannot turn up in the
    // capture.
    std::fflush(nullptr);
    const int saved = ::dup(fd);
    ::dup2(file.handle(), fd);
    fn();
    // The callback's text must leave stdio's buffer before the descriptor is put back.
    std::fflush(nullptr);
    ::dup2(saved, fd);
    ::close(saved);
    QFile reader(file.fileName());
    EXPECT_TRUE(reader.open(QIODevice::ReadOnly));
    return reader.readAll();
}

TEST(LogTest, MessagesOpenWithTheirTagAndGoToTheRightStream)
{
    const QByteArray err = captured(2, [] {
        davuLog("[Editor]", "opened %s with %d pages", "a.pdf", 3);
        Log::writeText("[OCR]", QStringLiteral("trang %1").arg(2));
    });
    EXPECT_EQ(err, QByteArray("[Editor] opened a.pdf with 3 pages\n[OCR] trang 2\n"));

    const QByteArray out = captured(1, [] { Log::printLine(QStringLiteral("Failed to save sidecar: disk full")); });
    EXPECT_EQ(out, QByteArray("Failed to save sidecar: disk full\n"));
}

} // namespace
} // namespace davu
