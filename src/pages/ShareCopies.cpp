#include "pages/ShareCopies.h"

#include "platform/core/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace davu {

namespace {
// QTemporaryDir makes its folder with mode 0700 and removes it when dropped,
// which the static list does at exit.
std::vector<std::unique_ptr<QTemporaryDir>>& folders()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> list;
    return list;
}
QMutex& foldersLock()
{
    static QMutex lock;
    return lock;
}

const QString folderPrefix = QStringLiteral("DavuShare-");

// Share folders an earlier run could not remove (it ended abruptly). Only
// old ones go: a share made a moment ago may still be read.
void removeStaleFolders()
{
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addDays(-1);
    QDir root(Paths::privateTemporaryRoot());
    const QFileInfoList found =
        root.entryInfoList({folderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& folder : found) {
        if (folder.lastModified() < staleBefore)
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}
} // namespace

std::optional<QString> makeShareCopy(const QString& name, const std::function<bool(const QString& path)>& write)
{
    const QString bare = QFileInfo(name).fileName();
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return std::nullopt;
    removeStaleFolders();
    auto folder = Paths::makeTemporaryFolder(folderPrefix);
    if (!folder)
        return std::nullopt;
    const QString path = folder->filePath(bare);
    if (!write(path))
        return std::nullopt;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QMutexLocker locker(&foldersLock());
    folders().push_back(std::move(folder));
    return path;
}

std::optional<QString> makeShareCopy(const QByteArray& bytes, const QString& name)
{
    return makeShareCopy(name, [&bytes](const QString& path) {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    });
}

} // namespace davu
