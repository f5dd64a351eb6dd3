/*
 * Walks the old folder and tries the cheapest way to move each entry: a rename, then for folders a
 * walk inside and for files a copy followed by removal. Folders present on both sides are merged.
 * One outcome is passed down through the recursion, so its counts cover the whole tree.
 */
#include "FolderMove.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace davu {

namespace {

bool sameBytes(const QString& a, const QString& b)
{
    QFile first(a), second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

// A copy under a temporary name in the target folder, renamed to `to` once
// complete; `to` must not exist.
bool copyInto(const QString& from, const QString& to)
{
    QFile source(from);
    // Created in the target folder so that the final rename stays on one file system. Any early
    // return deletes the partial copy.
    QTemporaryFile partial(QFileInfo(to).absolutePath() + QStringLiteral("/.moving-XXXXXX"));
    if (!source.open(QIODevice::ReadOnly) || !partial.open())
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || partial.write(chunk) != chunk.size())
            return false;
    }
    if (source.error() != QFileDevice::NoError || !partial.flush())
        return false;
    partial.setPermissions(source.permissions());
    // QFile::rename never replaces an existing file.
    if (!partial.rename(to))
        return false;
    // Without this the destructor would delete the finished file under its new name.
    partial.setAutoRemove(false);
    return true;
}

void moveEntries(const QString& from, const QString& to, FolderMove::Outcome& outcome)
{
    if (!QDir().mkpath(to)) {
        // Only the direct entries are counted here, not what lies inside their folders.
        outcome.left += int(QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
        return;
    }
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString source = entry.filePath();
        const QString target = to + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(target);
        // exists() follows links, so a dangling link needs the second test; otherwise std::rename
        // below would replace it.
        if (existing.exists() || existing.isSymLink()) {
            if (entry.isDir() && !entry.isSymLink() && existing.isDir() && !existing.isSymLink()) {
                moveEntries(source, target, outcome);
                // rmdir takes only an empty folder, so one that still holds entries left behind
                // stays.
                QDir().rmdir(source);
            } else if (entry.isFile() && !entry.isSymLink() && existing.isFile() && sameBytes(source, target)
                       && QFile::remove(source)) {
                ++outcome.moved;
            } else {
                davuLog("[Files]", "Kept %s: its name is taken in the new folder", qPrintable(source));
                ++outcome.left;
            }
            continue;
        }
        // One step on the same disk; a folder goes whole.
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) {
            ++outcome.moved;
            continue;
        }
        // Reached when the rename failed, as it does between file systems. A folder walked this
        // way adds its contents to the counts, not itself.
        if (entry.isDir() && !entry.isSymLink()) {
            moveEntries(source, target, outcome);
            // If the copy succeeds but the removal fails, both files exist and the entry counts as
            // left; a later run finds equal bytes and removes the source.
            QDir().rmdir(source);
        } else if (entry.isFile() && !entry.isSymLink() && copyInto(source, target) && QFile::remove(source)) {
            ++outcome.moved;
        } else {
            davuLog("[Files]", "Could not move %s", qPrintable(source));
            ++outcome.left;
        }
    }
}

} // namespace

FolderMove::Outcome FolderMove::moveContents(const QString& from, const QString& to)
{
    Outcome outcome;
    const QFileInfo old(from);
    if (!old.isDir() || old.isSymLink())
        return outcome;
    // Essential: moving a folder into itself would find each file equal to its target, which is
    // the same file, and remove it.
    if (QFileInfo(to).canonicalFilePath() == old.canonicalFilePath())
        return outcome;
    moveEntries(from, to, outcome);
    QDir().rmdir(from); // only when empty
    return outcome;
}

} // namespace davu
