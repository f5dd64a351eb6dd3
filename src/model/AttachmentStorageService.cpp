/*
 * Copies an attached file into the storage folder under a fresh UUID name. importFile makes the
 * name, turns it into a path, copies to a partial file and renames that into place, so a failed
 * copy never appears under the final name.
 */
#include "model/AttachmentStorageService.h"

#include "model/StoreFolders.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace davu {

QString AttachmentStorageService::storageDirectory() const
{
    return StoreFolders::folder(folderName);
}

std::optional<QString> AttachmentStorageService::pathForName(const QString& fileName) const
{
    return Paths::joinBareFileName(storageDirectory(), fileName);
}

QString AttachmentStorageService::storedFileName(const QString& sourceFileName) const
{
    // The extension is what follows the last "." of the last path component.
    const QString name = QFileInfo(sourceFileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts no extension: ".notes" and "report." both give a bare UUID, while
    // "a.tar.gz" keeps only "gz".
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    const QString uuid = Paths::newUuidString();
    return extension.isEmpty() ? uuid : uuid + u'.' + extension;
}

std::optional<std::pair<QString, qint64>> AttachmentStorageService::importFile(const QString& sourcePath,
                                                                                const QString& sourceFileName)
{
    const QString stored = storedFileName(sourceFileName);
    const auto target = pathForName(stored);
    if (!target)
        return std::nullopt;
    // Copy beside the target, then rename over it: nothing at the target is removed
    // before its replacement exists.
    const QString partial = *target + QStringLiteral(".partial");
    // QFile::copy refuses to overwrite, so a leftover partial file would make the copy fail.
    QFile::remove(partial);
    if (!QFile::copy(sourcePath, partial))
        return std::nullopt;
    std::error_code ec;
    // With the error_code overload a failed rename is reported in ec, and the partial file is then
    // removed.
    std::filesystem::rename(partial.toStdString(), target->toStdString(), ec);
    if (ec) {
        QFile::remove(partial);
        return std::nullopt;
    }
    const QFileInfo info(*target);
    return std::make_pair(stored, info.exists() ? qint64(info.size()) : qint64(0));
}

} // namespace davu
