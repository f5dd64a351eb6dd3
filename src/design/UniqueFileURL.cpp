/*
 * Finds a free numbered name for a copy by trying each number in turn, and returns the bare name
 * without the folder.
 */
#include "design/UniqueFileURL.h"

#include <QDir>
#include <QFileInfo>

namespace davu {

QString uniqueFileURL(const QString& filePath, const QString& folder)
{
    const QFileInfo info(filePath);
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    const bool hasExtension = dot > 0 && dot + 1 < fileName.size();
    // "a.tar.gz" splits into "a.tar" and "gz"; ".env" and "notes." stay whole and get "pdf".
    const QString base = hasExtension ? fileName.left(dot) : fileName;
    const QString extension = hasExtension ? fileName.mid(dot + 1) : QStringLiteral("pdf");
    const QDir dir(folder);
    for (qint64 n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(extension);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

} // namespace davu
