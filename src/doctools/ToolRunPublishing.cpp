#include "doctools/ToolRunPublishing.h"

#include "doctools/OutputNaming.h"
#include "platform/core/DiskSync.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "strings/Strings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace davu {
namespace {

// Hidden, so a copy a kill left behind does not pass for an output. Sets
// being published have folders of the same kind.
const QString hiddenPrefix = QStringLiteral(".davu-publish-");
const QString hiddenTemplate = hiddenPrefix + QStringLiteral("XXXXXX");

// The rest of the bytes of `source` into `target`. Not flushed here: the
// set the copy goes into is put on the disk in one pass.
bool copyContents(QFile& source, QFile& target)
{
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return false;
        if (target.write(chunk) != chunk.size())
            return false;
    }
    return source.error() == QFileDevice::NoError && target.flush();
}

bool copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return copyContents(source, target) && target.setPermissions(source.permissions());
}

// Copies a folder tree into an existing empty folder.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!copyFile(source, target)) {
            return false;
        }
    }
    return true;
}

// An output takes the modes new files and folders get under the user's
// umask, whatever its engine wrote it with (a private file is 0600): as
// any file the user saves. Done inside the set's own folder (0700), before
// the output is revealed.
bool giveNewModes(const QString& path, bool folderItem)
{
    if (::chmod(QFile::encodeName(path).constData(), folderItem ? Paths::newFolderMode() : Paths::newFileMode()) != 0)
        return false;
    if (!folderItem)
        return true;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        const mode_t mode = it.fileInfo().isDir() ? Paths::newFolderMode() : Paths::newFileMode();
        if (::chmod(QFile::encodeName(item).constData(), mode) != 0)
            return false;
    }
    return true;
}

void removeItem(const QString& path, bool folderItem)
{
    if (folderItem)
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

NamedMove moveUnderFreeName(const QString& from, const QString& folder, const QString& baseName,
                            const QString& extension, bool folderItem)
{
    const QByteArray source = QFile::encodeName(from);
    for (int tries = 0; tries < 100000; ++tries) {
        const QString candidate = uniqueOutputURL(baseName, extension, folder);
        // Not replacing also means ext4 flushes nothing, as it would when a
        // rename replaces a file.
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, QFile::encodeName(candidate).constData(),
                        RENAME_NOREPLACE)
            == 0)
            return {candidate, 0};
        const int error = errno;
        if (error == EEXIST)
            continue; // taken meanwhile: the next free name
        if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
            return {std::nullopt, error};
        // A file system that cannot refuse to replace: take the name by
        // creating the item exclusively, then rename over it (rename(2)
        // replaces an empty file or folder in one step).
        auto reserved = folderItem ? uniqueOutputFolderURL(baseName, folder)
                                   : reserveOutputFile(baseName, extension, folder);
        if (!reserved.ok())
            return {std::nullopt, errno != 0 ? errno : EIO};
        if (std::rename(source.constData(), QFile::encodeName(reserved.value()).constData()) == 0)
            return {reserved.value(), 0};
        const int renameError = errno;
        removeItem(reserved.value(), folderItem);
        return {std::nullopt, renameError};
    }
    return {std::nullopt, EEXIST};
}

QString copyUnderHiddenName(const QString& from, const QString& folder, bool folderItem)
{
    const QString pattern = QDir(folder).filePath(hiddenTemplate);
    if (folderItem) {
        QTemporaryDir copy(pattern);
        if (!copy.isValid() || !copyTree(from, copy.path()))
            return {};
        // Made 0700 like every temporary folder; the output is a plain folder.
        QFile::setPermissions(copy.path(), QFileInfo(from).permissions());
        copy.setAutoRemove(false);
        return copy.path();
    }
    QFile source(from);
    QTemporaryFile copy(pattern);
    if (!source.open(QIODevice::ReadOnly) || !copy.open() || !copyContents(source, copy)
        || !copy.setPermissions(source.permissions()))
        return {};
    copy.setAutoRemove(false);
    return copy.fileName();
}

namespace {

// The set's own list, written once every item is in the set's folder.
const QString listName = QStringLiteral("set.json");

ToolEngineError systemError(int error)
{
    return ToolEngineError::platform(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
}

// An exclusive lock on a set's folder while a process works on it. The
// system drops it when the process ends, however it ends.
class SetLock {
public:
    SetLock(const QString& folder, bool wait)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0;
    }
    ~SetLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

QByteArray setList(const std::vector<StagedOutput>& items, const QStringList& entries)
{
    QJsonArray list;
    for (size_t i = 0; i < items.size(); ++i) {
        list.append(QJsonObject{{QStringLiteral("entry"), entries[qsizetype(i)]},
                                {QStringLiteral("base"), items[i].baseName},
                                {QStringLiteral("extension"), items[i].extension},
                                {QStringLiteral("folder"), items[i].folder}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("items"), list}}).toJson(QJsonDocument::Compact);
}

// The items of a set's list whose names stay inside their folders; none
// when there is no list (the set never got as far as its renames).
std::vector<StagedOutput> readSetList(const QString& setFolder)
{
    std::vector<StagedOutput> items;
    QFile file(QDir(setFolder).filePath(listName));
    if (!file.open(QIODevice::ReadOnly))
        return items;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("items")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject item = value.toObject();
        StagedOutput output;
        const QString entry = item.value(QStringLiteral("entry")).toString();
        output.baseName = item.value(QStringLiteral("base")).toString();
        output.extension = item.value(QStringLiteral("extension")).toString();
        output.folder = item.value(QStringLiteral("folder")).toBool();
        // Read back from the user's folder: each name must be one bare name.
        const QString finalName = output.extension.isEmpty() ? output.baseName
                                                             : output.baseName + QLatin1Char('.') + output.extension;
        if (!Paths::isBareFileName(entry) || !Paths::isBareFileName(finalName))
            continue;
        output.path = QDir(setFolder).filePath(entry);
        items.push_back(output);
    }
    return items;
}

bool writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Renames every item still in the set's folder to its free final name.
// Stops at the first that fails, with its error.
ToolStatus revealItems(const std::vector<StagedOutput>& items, const QString& folder, QStringList& published)
{
    for (const StagedOutput& item : items) {
        if (!QFileInfo::exists(item.path))
            continue;
        const NamedMove moved = moveUnderFreeName(item.path, folder, item.baseName, item.extension, item.folder);
        if (!moved.path)
            return toolFailure(systemError(moved.systemError));
        published.append(*moved.path);
    }
    return {};
}

} // namespace

ToolResult<QStringList> publishSet(const std::vector<StagedOutput>& items, const QString& folder)
{
    using R = ToolResult<QStringList>;
    if (items.empty())
        return QStringList();
    QTemporaryDir made(QDir(folder).filePath(hiddenTemplate));
    if (!made.isValid())
        return R::failure(systemError(errno));
    const QString setFolder = made.path();
    const SetLock lock(setFolder, true);
    // Until the list is written the set's folder goes when anything fails.
    QStringList entries;
    for (size_t i = 0; i < items.size(); ++i) {
        const StagedOutput& item = items[i];
        const QString entry = item.extension.isEmpty() ? QString::number(i)
                                                       : QString::number(i) + QLatin1Char('.') + item.extension;
        const QString inSet = QDir(setFolder).filePath(entry);
        if (std::rename(QFile::encodeName(item.path).constData(), QFile::encodeName(inSet).constData()) == 0) {
            if (!giveNewModes(inSet, item.folder))
                return R::failure(systemError(errno));
            entries.append(entry);
            continue;
        }
        if (errno != EXDEV)
            return R::failure(systemError(errno));
        // Staged on another file system (always so for outputs held in
        // memory): a complete copy.
        const QString copy = copyUnderHiddenName(item.path, setFolder, item.folder);
        if (copy.isEmpty() || !giveNewModes(copy, item.folder))
            return R::failure(systemError(errno));
        entries.append(QFileInfo(copy).fileName());
    }
    // The list is written under a name nothing reads; one pass then puts it
    // and every output on the disk (a flush each would cost a journal
    // commit per output), and only then does it get its name, on the disk
    // before any output shows: a power cut among the renames leaves a set
    // the next start completes, of whole files.
    const QString list = QDir(setFolder).filePath(listName);
    const QString unnamedList = list + QStringLiteral(".part");
    if (!writeNewFile(unnamedList, setList(items, entries)))
        return R::failure(ToolEngineError::message(Strings::toolsErrWrite()));
    if (const Status<FileError> synced = DiskSync::fileSystemOf(setFolder); !synced)
        return R::failure(systemError(synced.error().systemError));
    if (std::rename(QFile::encodeName(unnamedList).constData(), QFile::encodeName(list).constData()) != 0)
        return R::failure(systemError(errno));
    if (const Status<FileError> synced = DiskSync::folder(setFolder); !synced)
        return R::failure(systemError(synced.error().systemError));

    // From here a kill leaves a set that finishInterruptedPublishing completes.
    made.setAutoRemove(false);
    std::vector<StagedOutput> inSet = items;
    for (size_t i = 0; i < inSet.size(); ++i)
        inSet[i].path = QDir(setFolder).filePath(entries[qsizetype(i)]);
    QStringList published;
    ToolStatus revealed = revealItems(inSet, folder, published);
    // The outputs' names on the disk before the run is reported done, and
    // before the list goes.
    if (revealed.ok()) {
        if (const Status<FileError> synced = DiskSync::folder(folder); !synced)
            revealed = toolFailure(systemError(synced.error().systemError));
    }
    // The list goes first: a set without it is never completed later.
    QFile::remove(list);
    if (!revealed.ok()) {
        // Take back what this call put in the folder: all or nothing.
        for (const QString& path : published)
            removeItem(path, QFileInfo(path).isDir());
        QDir(setFolder).removeRecursively();
        return R::failure(revealed.error());
    }
    QDir(setFolder).removeRecursively();
    return published;
}

QStringList finishInterruptedPublishing(const QString& folder)
{
    QStringList published;
    const QFileInfoList sets = QDir(folder).entryInfoList({hiddenPrefix + QLatin1Char('*')},
                                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& set : sets) {
        const QString path = set.absoluteFilePath();
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid())
            continue;
        const SetLock lock(path, false);
        if (!lock.held())
            continue; // still being published
        const qsizetype before = published.size();
        revealItems(readSetList(path), folder, published);
        // The names on the disk before the list that would complete them goes.
        if (published.size() > before) {
            if (const Status<FileError> synced = DiskSync::folder(folder); !synced)
                davuLog("[Tools]", "%s", qPrintable(synced.error().description));
        }
        QDir(path).removeRecursively();
    }
    return published;
}

} // namespace davu
