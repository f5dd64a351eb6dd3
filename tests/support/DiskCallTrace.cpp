/*
 * Runs the current test program again under strace, limited by a gtest filter, and turns the log
 * into a list of the flush, rename and link calls that returned 0. traceDiskCalls keeps the name
 * and raw argument text of those calls, and the two DiskCall queries work on that text alone. The
 * list follows the order in which calls finished in the log, so a caller can compare a flush with
 * a later rename.
 */
#include "DiskCallTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

namespace davu::test {

bool DiskCall::flushes() const
{
    return name == "fsync" || name == "fdatasync" || name == "syncfs" || name == "sync";
}

// Matches the whole path between its delimiters: strace prints a descriptor as 3</a/b> and a path
// argument as "/a/b", so /a/b does not match /a/bc.
bool DiskCall::names(const QString& path) const
{
    const QByteArray encoded = QFile::encodeName(path);
    return arguments.contains('<' + encoded + '>') || arguments.contains('"' + encoded + '"');
}

// `failure` must not be null; it is written only when nothing is returned. An empty list means the
// run succeeded but logged no matching call.
std::optional<std::vector<DiskCall>> traceDiskCalls(const QString& testName, const QProcessEnvironment& environment,
                                                    QString* failure)
{
    const QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("calls"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // -y: descriptors with their paths; -qq: no attach and exit lines.
    child.start(QStringLiteral("strace"),
                {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-qq"), QStringLiteral("-o"), log,
                 QStringLiteral("-e"),
                 QStringLiteral("trace=fsync,fdatasync,syncfs,sync,rename,renameat,renameat2,link,linkat"),
                 QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                 QStringLiteral("--gtest_filter=") + testName});
    // strace exits with its child's status, so a failing test ends here too, its merged output
    // going into the message.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *failure = QStringLiteral("the traced child failed: ") + QString::fromLocal8Bit(child.readAll());
        return std::nullopt;
    }
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) {
        *failure = QStringLiteral("strace wrote no log");
        return std::nullopt;
    }
    // "PID name(arguments) = 0". A call interrupted by another thread comes
    // in two lines: "PID name(arguments <unfinished ...>", then
    // "PID <... name resumed>arguments) = 0".
    static const QRegularExpression whole(QStringLiteral(R"(^(\d+)\s+(\w+)\((.*)\)\s+=\s+0\s*$)"));
    static const QRegularExpression unfinished(QStringLiteral(R"(^(\d+)\s+(\w+)\((.*) <unfinished \.\.\.>$)"));
    static const QRegularExpression resumed(QStringLiteral(R"(^(\d+)\s+<\.\.\. (\w+) resumed>(.*)\)\s+=\s+0\s*$)"));
    // Keyed by thread because several threads can have a call pending at once.
    std::map<QString, QString> started; // by thread: the first half of a call
    std::vector<DiskCall> calls;
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        const QString text = QString::fromLocal8Bit(bytes);
        if (const QRegularExpressionMatch m = whole.match(text); m.hasMatch()) {
            calls.push_back(DiskCall{m.captured(2).toLocal8Bit(), m.captured(3).toLocal8Bit()});
        } else if (const QRegularExpressionMatch u = unfinished.match(text); u.hasMatch()) {
            started[u.captured(1)] = u.captured(3);
        } else if (const QRegularExpressionMatch r = resumed.match(text); r.hasMatch()) {
            // "7 fsync(3</a> <unfinished ...>" and "7 <... fsync resumed>) = 0" join into the
            // arguments "3</a>".
            calls.push_back(
                DiskCall{r.captured(2).toLocal8Bit(), (started[r.captured(1)] + r.captured(3)).toLocal8Bit()});
        }
    }
    return calls;
}

} // namespace davu::test
