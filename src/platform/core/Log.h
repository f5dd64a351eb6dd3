#pragma once

#include <QString>

#include <cstdarg>

namespace davu {

// Diagnostics. Every message opens with a bracketed component tag
// ("[Editor]", "[OCR]") and takes printf-style arguments; there are no levels.
class Log {
public:
    // Writes "<tag> <message>\n" to standard error as one write.
    static void write(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void writeV(const char* tag, const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    static void writeText(const char* tag, const QString& message);

    // The few messages that go to standard output rather than the log
    // ("Failed to save sidecar: ..."): the text and a line end, flushed.
    static void printLine(const QString& text);
};

// Shorthand used throughout the code base: davuLog("[Editor]", "opened %s", name).
void davuLog(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace davu
