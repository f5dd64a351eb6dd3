/*
 * Builds a one-page empty PDF in memory and stores it under a name not yet taken. The page size
 * comes from the settings at each creation, and the file is created only once the bytes exist.
 */
#include "doctools/BlankDocument.h"

#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace davu::BlankDocument {

QSizeF defaultPageSize()
{
    const auto name = Settings::shared().string(QStringLiteral("PDFDefaultPageSize"));
    if (name && *name == QLatin1String("Letter"))
        return {612, 792};
    return {595, 842};
}

QByteArray blankPdfData(QSizeF pageSize)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Davu ROR"));
    // Beginning to paint is what makes the writer emit the document and its first page; end()
    // completes the PDF in the buffer before the bytes are returned.
    QPainter painter(&writer); // an empty page is white
    painter.end();
    return bytes;
}

std::optional<QString> createBlankPDF(const QString& folder, const QString& baseName)
{
    // The name is tested first, so a rejected one creates no folder.
    if (!Paths::isBareFileName(baseName + QStringLiteral(".pdf")) || !QDir().mkpath(folder))
        return std::nullopt;
    const QDir dir(folder);
    QString path = dir.filePath(baseName + QStringLiteral(".pdf"));
    // exists() follows links and is false for a dangling one, so links are tested separately. With
    // "A.pdf" and "A 1.pdf" taken, the result is "A 2.pdf"; the last name tried is "A 10000.pdf".
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n) {
        if (n > 10000)
            return std::nullopt;
        path = dir.filePath(QStringLiteral("%1 %2.pdf").arg(baseName).arg(n));
    }
    const QByteArray bytes = blankPdfData(defaultPageSize());
    if (bytes.isEmpty())
        return std::nullopt;
    // Exclusive creation: never replace a file that appeared meanwhile.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    if (file.write(bytes) != bytes.size()) {
        // A short write leaves no truncated PDF behind.
        file.remove();
        return std::nullopt;
    }
    return path;
}

} // namespace davu::BlankDocument
