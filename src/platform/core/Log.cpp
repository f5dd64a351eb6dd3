/*
 * Formats each message into one complete line before taking the lock, then writes and flushes it
 * in one go. Both output streams share the same mutex.
 */
#include "Log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace davu {

namespace {

// Keeps lines from different threads whole.
QMutex& outputMutex()
{
    static QMutex mutex;
    return mutex;
}

void emitLine(FILE* stream, const QByteArray& line)
{
    QMutexLocker lock(&outputMutex());
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

} // namespace

void Log::write(const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeV(tag, format, args);
    va_end(args);
}

void davuLog(const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Log::writeV(tag, format, args);
    va_end(args);
}

void Log::writeV(const char* tag, const char* format, va_list args)
{
    va_list copy;
    // Measuring the length uses up an argument list, so it works on a copy and leaves args for the
    // real formatting.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    QByteArray message;
    // An empty message or a formatting error skips this, and the line then holds just the tag and
    // a space.
    if (needed > 0) {
        std::vector<char> buffer(size_t(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        message = QByteArray(buffer.data(), needed);
    }

    QByteArray line(tag ? tag : "");
    line += ' ';
    line += message;
    line += '\n';
    emitLine(stderr, line);
}

void Log::writeText(const char* tag, const QString& message)
{
    // Passed as an argument, not as the format, so a percent sign in the message is printed as it
    // stands.
    write(tag, "%s", message.toUtf8().constData());
}

void Log::printLine(const QString& text)
{
    emitLine(stdout, text.toUtf8() + '\n');
}

} // namespace davu
