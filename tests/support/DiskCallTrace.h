#pragma once
// The calls by which a child run of this test program put files on the disk
// and gave them names, as strace saw the system make them: a test can tell
// the order of flushes and renames, and count the flushes, whatever path in
// the code made them.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <vector>

namespace davu::test {

struct DiskCall {
    QByteArray name;      // fsync, fdatasync, syncfs, sync, rename, renameat2, linkat
    QByteArray arguments; // as strace prints them: a descriptor with its path in <>, paths in quotes
    // A flush (fsync, fdatasync, syncfs, sync), not a name given.
    bool flushes() const;
    // The call names `path` (an argument, or the path of a descriptor).
    bool names(const QString& path) const;
};

// Runs the test `testName` of this program in a child under strace, with
// `environment` (this process's with the test's additions); the calls that
// succeeded, in order. None when the child failed or strace could not
// trace it, with why in `failure`.
std::optional<std::vector<DiskCall>> traceDiskCalls(const QString& testName, const QProcessEnvironment& environment,
                                                    QString* failure);

} // namespace davu::test
