#include "pages/ShareCopies.h"

#include "platform/core/Paths.h"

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
} // namespace

std::optional<QString> makeShareCopy(const QByteArray& bytes, const QString& name)
{
    const QString bare = QFileInfo(name).fileName();
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return std::nullopt;
    auto folder = Paths::makeTemporaryFolder(QStringLiteral("DavuShare-"));
    if (!folder)
        return std::nullopt;
    const QString path = folder->filePath(bare);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QMutexLocker locker(&foldersLock());
    folders().push_back(std::move(folder));
    return path;
}

} // namespace davu
