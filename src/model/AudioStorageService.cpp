#include "model/AudioStorageService.h"

#include "model/StoreFolders.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <filesystem>

namespace davu {

QString AudioStorageService::storageDirectory() const
{
    return StoreFolders::folder(folderName);
}

std::optional<QString> AudioStorageService::pathForName(const QString& fileName) const
{
    return Paths::joinBareFileName(storageDirectory(), fileName);
}

std::optional<QString> AudioStorageService::storeRecording(const QString& recordingPath, const QString& fileName)
{
    const auto target = pathForName(fileName);
    if (!target)
        return std::nullopt;
    // rename() replaces an existing recording in one step; across file systems the
    // recording is copied beside the target first and then renamed over it.
    std::error_code ec;
    std::filesystem::rename(recordingPath.toStdString(), target->toStdString(), ec);
    if (!ec)
        return fileName;
    const QString partial = *target + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(recordingPath, partial))
        return std::nullopt;
    std::filesystem::rename(partial.toStdString(), target->toStdString(), ec);
    if (ec) {
        QFile::remove(partial);
        return std::nullopt;
    }
    QFile::remove(recordingPath);
    return fileName;
}

} // namespace davu
