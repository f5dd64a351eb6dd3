/*
 * Picks names for items on disk, checks typed ones, and copies, removes or trashes the items,
 * keeping no state between calls. duplicateDestination finds a free name but does not reserve it,
 * so copyItem tests its destination again before writing. copyItem calls itself for subfolders and
 * uses removeFileItem to clear away a folder copy that failed halfway. Failures come back as a
 * FileError holding a text and, where one is known, the system's code.
 */
#include "home/library/LibraryFiles.h"

#include "strings/Strings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace davu::LibraryFiles {

namespace {

// A code of 0 means that only the text is known, as with the messages taken from QFile.
FileError errorOf(const QString& description, int code = 0)
{
    FileError error;
    error.description = description;
    error.systemError = code;
    return error;
}

FileError lastSystemError()
{
    // errno is read before anything else runs, since a later library call may overwrite it.
    const int code = errno;
    return errorOf(QString::fromLocal8Bit(std::strerror(code)), code);
}

} // namespace

QString duplicateDestination(const QString& path)
{
    const QFileInfo info(path);
    const QDir parent = info.dir();
    const QString name = info.fileName();
    // Folders keep their whole name: a folder "Book.v2" copies to "Book.v2 copy".
    const qsizetype dot = info.isDir() ? -1 : name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 starts no extension, so ".notes" is copied to ".notes copy".
    const bool hasExt = dot > 0;
    const QString base = hasExt ? name.left(dot) : name;
    const QString ext = hasExt ? name.mid(dot + 1) : QString();
    const auto withExt = [&](const QString& stem) { return ext.isEmpty() ? stem : stem + QLatin1Char('.') + ext; };
    QString candidate = withExt(base + QLatin1Char(' ') + Strings::fbCopySuffix());
    // exists() follows links and is false for a broken one, so isSymLink is asked too; otherwise a
    // name held by a broken link would look free. Numbering starts at 2 because the first copy has
    // no number.
    for (int n = 2; QFileInfo::exists(parent.filePath(candidate)) || QFileInfo(parent.filePath(candidate)).isSymLink();
         ++n)
        candidate = withExt(base + QLatin1Char(' ') + Strings::format(Strings::fbCopySuffixFormat(), n));
    return parent.filePath(candidate);
}

bool isAcceptableItemName(const QString& name)
{
    // Only a trimmed copy is judged: " .. " is refused, while " a " passes and stays untrimmed in
    // the caller's hands.
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String(".") && trimmed != QLatin1String("..") &&
           !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QChar(0));
}

qsizetype nameStemLength(const QString& name, bool isDirectory)
{
    const qsizetype dot = isDirectory ? -1 : name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : name.size();
}

QString renamedItemName(const QString& current, const QString& typed, bool isDirectory)
{
    const qsizetype stem = nameStemLength(current, isDirectory);
    // A typed name with its own extension wins: "b.txt" for "a.pdf" stays "b.txt".
    if (isDirectory || stem == current.size() || nameStemLength(typed, false) < typed.size())
        return typed;
    // The stem stops before the dot, so the part added brings the dot along: "gs4 copy.pdf" has
    // stem 8 and adds ".pdf".
    return typed + current.mid(stem);
}

Status<FileError> removeFileItem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return Status<FileError>::failure(errorOf(QStringLiteral("No such file or directory"), ENOENT));
    // isDir follows links, so a link to a folder is sent to QFile::remove below, which takes away
    // the link and leaves the folder's content alone.
    if (info.isDir() && !info.isSymLink()) {
        // QDir::removeRecursively removes links inside without following them.
        if (!QDir(path).removeRecursively())
            return Status<FileError>::failure(errorOf(QStringLiteral("The folder could not be removed.")));
        return {};
    }
    QFile file(path);
    if (!file.remove())
        return Status<FileError>::failure(errorOf(file.errorString()));
    return {};
}

Status<FileError> copyItem(const QString& source, const QString& destination)
{
    const QFileInfo info(source);
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        return Status<FileError>::failure(errorOf(QStringLiteral("File exists"), EEXIST));
    if (!info.isDir() || info.isSymLink()) {
        QFile file(source);
        if (!file.copy(destination))
            return Status<FileError>::failure(errorOf(file.errorString()));
        return {};
    }
    // mkdir makes one level only, so the parent of the destination must already exist.
    if (!QDir().mkdir(destination))
        return Status<FileError>::failure(lastSystemError());
    const QDir from(source);
    // Hidden and System are asked for so that dot files and broken links are not left out of the
    // copy.
    const QFileInfoList children = from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                      QDir::System);
    for (const QFileInfo& child : children) {
        const QString target = QDir(destination).filePath(child.fileName());
        if (child.isSymLink()) {
            // Links are copied as links, so a copy never walks out of the folder.
            if (!QFile::link(child.symLinkTarget(), target)) {
                removeFileItem(destination);
                return Status<FileError>::failure(errorOf(QStringLiteral("A link could not be copied.")));
            }
            continue;
        }
        // Undoing the copy cannot delete older content, because the destination did not exist when
        // this call began. The child's error is returned, not the outcome of the clean-up.
        if (auto status = copyItem(child.absoluteFilePath(), target); !status) {
            removeFileItem(destination);
            return status;
        }
    }
    return {};
}

Status<FileError> moveToTrash(const QString& path)
{
    QFile file(path);
    if (!file.moveToTrash())
        return Status<FileError>::failure(errorOf(file.errorString().isEmpty()
                                                      ? QStringLiteral("The item could not be moved to the trash.")
                                                      : file.errorString()));
    return {};
}

} // namespace davu::LibraryFiles
