/*
 * Writes chosen pages out as a PDF or as PNG images. Both writeExportPDF overloads go through
 * exportPDF, which builds a document from the items, protects it and has PDFExportService write
 * it. renderPNGImages takes the same route into a temporary PDF and rasterises that, so the images
 * show what an exported PDF would. The remaining functions choose file names and put finished
 * bytes on disk through QSaveFile, so a file that fails halfway does not replace an existing one.
 */
#include "pages/PageExport.h"

#include "pages/PageItemsDocument.h"
#include "tools/export/PDFExportService.h"

#include <QBuffer>
#include <QCalendar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QSaveFile>

namespace davu::PageExport {

QString baseName(const QDateTime& when)
{
    return QStringLiteral("Trang_xuat_")
           + QLocale::c().toString(when.toLocalTime(), QStringLiteral("yyyyMMdd_HHmmss"), QCalendar());
}

// With base "a" and suffix ".pdf" this tries a.pdf, a_1.pdf, a_2.pdf and so on. The suffix has to
// bring its own dot. Nothing is created here, only a name is returned.
QString uniquePath(const QString& folder, const QString& base, const QString& suffix)
{
    const QDir dir(folder);
    QString path = dir.filePath(base + suffix);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + QLatin1Char('_') + QString::number(n) + suffix);
    return path;
}

// Three digits is a minimum, not a limit: 7 gives trang_007.png and 1000 gives trang_1000.png.
QString imageName(int number)
{
    return QStringLiteral("trang_%1.png").arg(number, 3, 10, QLatin1Char('0'));
}

namespace {

// The shared path of both overloads. Each step that fails ends it with a SaveError, so nothing is
// written unless building and protecting both succeeded. The overload that returns a temporary
// file passes an empty target.
SaveResult<std::unique_ptr<QTemporaryFile>> exportPDF(const PdfDocument& source, const QList<PageItem>& items,
                                                      ImageStorageService* images,
                                                      const PdfOutputProtection& protection,
                                                      const std::optional<QString>& password, const QString& target)
{
    using R = SaveResult<std::unique_ptr<QTemporaryFile>>;
    if (items.isEmpty())
        return R::failure({SaveErrorReason::EncodeFailed, QStringLiteral("no pages")});
    auto built = PageItemsDocument::build(source, items);
    if (!built.ok())
        return R::failure(saveErrorOf(built.error()));
    PdfDocument document = built.value().document;
    // This reference, and the pointer to the originals set below, reach into `built`, which
    // therefore has to stay alive until the export returns.
    const std::vector<AnyAnnotation>& annotations = built.value().annotations;
    // The pages are the document's: so is the protection, exactly (owner
    // password and permissions too), put on before anything is written.
    if (PdfStatus protectedAlike = protection.protect(document); !protectedAlike.ok())
        return R::failure({SaveErrorReason::EncryptionFailed, protectedAlike.error().message});
    PDFExportService::ExportOptions options;
    options.images = images;
    options.keepsManagedAnnotations = true;
    options.password = password;
    options.target = target;
    options.originals = &built.value().originals;
    return PDFExportService::exportWithRedactions(document, annotations, options);
}

} // namespace

// Drops the reason for a failure and returns null; callers that need the reason use the overload
// with a target.
std::unique_ptr<QTemporaryFile> writeExportPDF(const PdfDocument& source, const QList<PageItem>& items,
                                               ImageStorageService* images, const PdfOutputProtection& protection,
                                               const std::optional<QString>& password)
{
    auto exported = exportPDF(source, items, images, protection, password, {});
    return exported ? std::move(exported).value() : nullptr;
}

SaveStatus writeExportPDF(const PdfDocument& source, const QList<PageItem>& items, ImageStorageService* images,
                          const PdfOutputProtection& protection, const std::optional<QString>& password,
                          const QString& target)
{
    auto exported = exportPDF(source, items, images, protection, password, target);
    if (!exported.ok())
        return SaveStatus::failure(exported.error());
    return {};
}

// The order decides which reason wins: unreadable pages first, with their list, then any error
// that carries a system error number, and a plain encoding failure for the rest.
SaveError saveErrorOf(const PdfError& error)
{
    if (error.code == PdfErrorCode::PagesUnreadable)
        return {.reason = SaveErrorReason::PagesUnreadable, .detail = error.message, .pages = error.pages};
    if (error.systemError != 0)
        return {.reason = SaveErrorReason::WriteFailed, .detail = error.message, .systemError = error.systemError};
    return {.reason = SaveErrorReason::EncodeFailed, .detail = error.message};
}

// Returns an empty list when the PDF cannot be written or reopened. A page that cannot be loaded,
// rendered or encoded is skipped, so the list may be shorter than `items` and a position in it
// need not match the item's.
QList<QByteArray> renderPNGImages(const PdfDocument& source, const QList<PageItem>& items,
                                  ImageStorageService* images)
{
    QList<QByteArray> out;
    // Written with default protection and no password, because it is opened again just below
    // without one. The file is deleted when `file` goes out of scope, so it must outlive the
    // rendering.
    auto file = writeExportPDF(source, items, images, {}, std::nullopt);
    if (!file)
        return out;
    auto opened = PdfDocument::openFile(file->fileName());
    if (!opened.ok())
        return out;
    const PdfDocument& document = opened.value();
    for (int i = 0; i < document.pageCount(); ++i) {
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        // Pages without area are skipped before their size is used as a divisor.
        const QRectF box = page.mediaBox();
        if (box.width() <= 0 || box.height() <= 0)
            continue;
        const QSizeF shown = page.displaySize(PdfBox::Media);
        // A page shown at 595 × 842 gets a scale of 2000 / 842, about 2.375, and comes out near
        // 1413 × 2000.
        const double scale = 2000.0 / std::max(shown.width(), shown.height());
        PdfRenderOptions options;
        options.box = PdfBox::Media;
        auto image = page.render(QRectF(), scale, options);
        if (!image.ok())
            continue;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (image.value().save(&buffer, "PNG"))
            out.append(bytes);
    }
    return out;
}

// Copies in pieces of 1 MiB, so a large file is never held in memory whole. Every early return
// leaves the QSaveFile uncommitted, which discards what was written and keeps the old target.
bool copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty read before the end is a read error; without this check the loop would never
        // finish.
        if (chunk.isEmpty() && !in.atEnd())
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

// A file that fails is left out of the count and the loop goes on. Numbers follow the position in
// the list, so if the second of three fails, trang_001.png and trang_003.png are written and 2 is
// returned.
int writePngs(const QString& folder, const QList<QByteArray>& pngs)
{
    const QDir dir(folder);
    int written = 0;
    for (int k = 0; k < pngs.size(); ++k) {
        QSaveFile file(dir.filePath(imageName(k + 1)));
        if (file.open(QIODevice::WriteOnly) && file.write(pngs[k]) == pngs[k].size() && file.commit())
            ++written;
    }
    return written;
}

} // namespace davu::PageExport
