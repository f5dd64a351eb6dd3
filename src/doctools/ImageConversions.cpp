/*
 * Turns pages into pictures and pictures into pages, and drops or trims pages. Recolouring and
 * rasterizing share redrawPages, which renders a page, recolours it, encodes it as JPEG and places
 * it in a new document; exporting uses the same renderer and encoder but spreads its pages over
 * workers. Pictures going into a PDF first get a size in points from their stored density, then a
 * place on a page. The tools that produce a document ask the ToolRun before each page or batch
 * whether to go on, report progress as a fraction, and write only as the last step, so an early
 * return leaves that step undone.
 */
#include "doctools/ImageConversions.h"

#include "doctools/OutputNaming.h"
#include "doctools/PagePlacement.h"
#include "doctools/PageOrganisation.h"
#include "doctools/PageWorkers.h"
#include "doctools/ToolRun.h"
#include "model/ModelHelpers.h"
#include "platform/core/Dispatch.h"
#include "platform/image/ImageDecode.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfDocumentParts.h"
#include "platform/pdf/PdfPage.h"
#include "strings/StringFormat.h"
#include "strings/Strings.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QFile>
#include <QThread>

#include <array>
#include <cmath>

namespace davu {
namespace {

ToolStatus fail(const QString& message)
{
    return toolFailure(ToolEngineError::message(message));
}

constexpr double fitLimit = 1200;
constexpr double a4Margin = 24;
const QSizeF a4(595, 842);
// Qt's density for a file that stores none (96 dpi).
constexpr int qtDefaultDotsPerMeter = 3780;

// A JPEG of the image, re-encoded as placed pages are; nothing on failure.
std::optional<QByteArray> encodeJpeg(const QImage& image, double quality)
{
    // A null image gives nothing rather than an empty JPEG. exportPageImages relies on this: it
    // doesn't test its rendered image, so a failed render surfaces here as a failed encoding.
    if (image.isNull())
        return std::nullopt;
    // JPEG has no alpha: flatten onto white first.
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // The painter lives only in this block, so it has finished with the image before jpegData
        // reads it.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    return jpegData(opaque, quality);
}

// A JPEG file's untouched bytes together with the page size they stand for, so the picture can be
// embedded without being decoded.
struct PlainJpeg {
    QByteArray bytes;
    QSizeF size; // points
};

// The density of a JFIF header in dots per inch; 0 when it gives none.
double jfifDotsPerInch(const QByteArray& bytes)
{
    // SOI, then APP0 "JFIF\0": version (2), units (1), X density (2), Y density (2).
    if (bytes.size() < 18 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8 || uchar(bytes[2]) != 0xFF
        || uchar(bytes[3]) != 0xE0 || bytes.mid(6, 5) != QByteArray("JFIF\0", 5))
        return 0;
    const int units = uchar(bytes[13]);
    const int x = (uchar(bytes[14]) << 8) | uchar(bytes[15]);
    const int y = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    // Only equal densities count, because the result is one number for both directions. A file
    // with different ones falls back to one point per pixel in readUprightJpeg.
    if (x <= 0 || x != y)
        return 0;
    // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 per centimetre gives 299.72.
    // Unit 0 states only a pixel aspect ratio, hence no density.
    return units == 1 ? x : units == 2 ? x * 2.54 : 0;
}

// A JPEG file whose stored pixels are shown as they are (no EXIF turn),
// with its size in points; none for anything else.
std::optional<PlainJpeg> readUprightJpeg(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The bytes are embedded as stored, so a picture that relies on an EXIF turn would lie on its
    // side. Such a file goes the decoding way in buildPDFFromImages instead.
    if (reader.format() != "jpeg" || reader.transformation() != QImageIOHandler::TransformationNone)
        return std::nullopt;
    const QSize pixels = reader.size();
    // The product is taken in 64 bits because a JPEG may have 65535 pixels each way, and that
    // square doesn't fit an int.
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > ImageDecode::maxSourcePixels)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    const double dpi = jfifDotsPerInch(bytes);
    // Rounding undoes the loss from whole dots per centimetre: 299.72 becomes 300, so 1200 pixels
    // give 288 points. Without a density each pixel counts as one point.
    const QSizeF size = dpi >= 1 ? QSizeF(pixels.width() * 72.0 / std::round(dpi), pixels.height() * 72.0 / std::round(dpi))
                                 : QSizeF(pixels);
    return PlainJpeg{std::move(bytes), size};
}

// PNG with fast compression: page images are mostly flat colour, where the
// fastest zlib level loses little size and saves most of the time.
std::optional<QByteArray> encodePng(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to be declared first and outlive
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(80); // Qt maps 80 to zlib level 1
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

// Renders, recolours and places every page as one JPEG page; the document
// around the pages (outline, labels, named destinations, information,
// attached files) comes along, each page's entries leading to its picture.
// A page that cannot be read or drawn is refused by its number: the output
// never holds fewer pages than the input.
ToolStatus redrawPages(ToolRun& run, const PdfDocument& document, const QString& baseName, const QString& suffix,
                       RecolorMode mode, double scale)
{
    const int pages = document.pageCount();
    if (pages < 1)
        return fail(Strings::toolsErrCannotOpen());
    // Checked before any drawing, so an unreadable page is refused at once and not after a long
    // run.
    if (auto readable = requireReadablePages(document, baseName); !readable)
        return readable;
    PdfDocument out = PdfDocument::create();
    QList<PdfDocumentParts::DrawnPage> drawn;
    for (int i = 0; i < pages; ++i) {
        if (auto s = run.check(); !s)
            return s;
        const PdfPage page = document.page(i);
        const QSizeF size = displayedSize(page);
        if (page.isNull() || !isUsableSize(size))
            return pageUnreadable(i, baseName);
        const QImage image = renderPageImage(page, scale);
        if (image.isNull())
            return pageUnreadable(i, baseName);
        auto recolored = recolorImage(mode, image);
        if (!recolored.ok())
            return toolFailure(recolored.error());
        const auto jpeg = encodeJpeg(recolored.value(), 0.8);
        if (!jpeg)
            return fail(Strings::toolsErrRender());
        // Pages are appended at the end, and every failure in the loop returns, so output page i
        // is always the picture of input page i.
        auto picture = out.insertImagePage(*jpeg, size, out.pageCount());
        if (!picture.ok())
            return fail(Strings::toolsErrRender());
        // The picture shows the page upright, its crop box filling the new page.
        drawn.append({page, picture.value(), page.displayTransform(PdfBox::Crop)});
        run.report(double(i + 1) / pages);
    }
    // This comes after the loop because it needs the full list of page and picture pairs. Live
    // annotations are left behind since renderPageImage has already drawn them into the pictures;
    // carried along, they would appear twice.
    if (!PdfDocumentParts::carry(document, out, drawn, PdfDocumentParts::LiveAnnotations::None).ok())
        return fail(Strings::toolsErrWrite());
    return writeStagedDocument(run, out, outputBaseName(baseName, suffix), pages);
}

} // namespace

RecolorMode recolorModeFromIndex(int index)
{
    return index == 0 ? RecolorMode::none : index == 1 ? RecolorMode::grayscale : RecolorMode::invert;
}

ImagePageSize imagePageSizeFromIndex(int index)
{
    return index == 0 ? ImagePageSize::fitImage : index == 1 ? ImagePageSize::a4Portrait : ImagePageSize::a4Landscape;
}

QImage renderPageImage(const PdfPage& page, double scale)
{
    // Written as !(scale > 0) so that NaN is refused along with zero and negative values; the last
    // test refuses infinity.
    if (page.isNull() || !isUsableSize(displayedSize(page)) || !(scale > 0) || !std::isfinite(scale))
        return {};
    PdfRenderOptions options;
    // The crop box matches the displayed size that redrawPages gives the new page and the
    // transform it records, so picture, page and links agree.
    options.box = PdfBox::Crop;
    options.annotations = true;
    auto rendered = page.render(QRectF(), scale, options);
    return rendered.ok() ? rendered.value() : QImage();
}

ToolResult<QImage> recolorImage(RecolorMode mode, const QImage& image)
{
    // Tested before the null check, so with none even a null image is returned as a success;
    // redrawPages has ruled that out before calling.
    if (mode == RecolorMode::none)
        return image;
    if (image.isNull())
        return ToolResult<QImage>::failure(ToolEngineError::message(Strings::toolsErrRender()));
    if (mode == RecolorMode::grayscale) {
        QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        if (gray.isNull())
            return ToolResult<QImage>::failure(ToolEngineError::message(Strings::toolsErrRender()));
        return gray;
    }
    // Both formats hold plain colour values not multiplied by alpha, so each channel simply
    // becomes 255 minus itself: 30 turns into 225. InvertRgb leaves the alpha channel alone.
    QImage inverted = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (inverted.isNull())
        return ToolResult<QImage>::failure(ToolEngineError::message(Strings::toolsErrRender()));
    inverted.invertPixels(QImage::InvertRgb);
    return inverted;
}

QSizeF imagePointSize(const QImage& image)
{
    const int dpmX = image.dotsPerMeterX();
    const int dpmY = image.dotsPerMeterY();
    // Qt fills in its default when a file stores no density, so a file that really stores 96 dpi
    // can't be told apart and also gets one point per pixel.
    if (dpmX <= 0 || dpmY <= 0 || (dpmX == qtDefaultDotsPerMeter && dpmY == qtDefaultDotsPerMeter))
        return QSizeF(image.size());
    // Files store whole dots per inch (JFIF) or per metre (PNG): compare in whole inches.
    const double dpiX = std::round(dpmX * 0.0254);
    // For example 11811 dots per metre is 299.9994 dpi and rounds to 300, so a scan 2480 pixels
    // wide becomes 595.2 points, the width of A4.
    const double dpiY = std::round(dpmY * 0.0254);
    if (dpiX < 1 || dpiY < 1)
        return QSizeF(image.size());
    return {image.width() * 72.0 / dpiX, image.height() * 72.0 / dpiY};
}

// The size must be positive both ways, since it is divided by here; buildPDFFromImages sees to
// that with isUsableSize.
ImagePlacement placeImage(const QSizeF& imageSize, ImagePageSize mode)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    if (mode == ImagePageSize::fitImage) {
        // Only ever shrinks: 3000 by 2000 gets the factor 0.4 and becomes 1200 by 800, while 600
        // by 400 stays as it is. The page is exactly as large as the image.
        const double s = std::min(fitLimit / std::max(w, h), 1.0);
        return {QSizeF(w * s, h * s), QRectF(0, 0, w * s, h * s)};
    }
    const QSizeF page = mode == ImagePageSize::a4Portrait ? a4 : a4.transposed();
    // The tighter direction decides, and small images are enlarged too. On portrait A4 the room
    // inside the margins is 547 by 794, so 1000 by 500 gets the factor 0.547, becomes 547 by 273.5
    // and is centred at 24, 284.25.
    const double s = std::min((page.width() - 2 * a4Margin) / w, (page.height() - 2 * a4Margin) / h);
    const QSizeF placed(w * s, h * s);
    return {page, QRectF(QPointF((page.width() - placed.width()) / 2, (page.height() - placed.height()) / 2), placed)};
}

ToolStatus buildPDFFromImages(ToolRun& run, const QStringList& imagePaths, const QString& baseName, ImagePageSize mode)
{
    if (imagePaths.isEmpty())
        return fail(Strings::toolsErrRender());
    // A picture that cannot be decoded, has no usable size or cannot be
    // encoded again gives no page (`jpeg` empty).
    struct Encoded {
        QSizeF size;
        std::optional<QByteArray> jpeg;
    };
    // Runs on several threads at once, so it captures nothing and works only from its path. A
    // default Encoded, without jpeg, stands for a picture to leave out.
    const auto encode = [](const QString& path) {
        // A JPEG that needs no turning is placed as it is: decoding and
        // encoding it again would only lose quality and time.
        if (auto jpeg = readUprightJpeg(path))
            return isUsableSize(jpeg->size) ? Encoded{jpeg->size, std::move(jpeg->bytes)} : Encoded{};
        const QImage image = ImageDecode::readFile(path);
        if (image.isNull())
            return Encoded{};
        const QSizeF size = imagePointSize(image);
        if (!isUsableSize(size))
            return Encoded{};
        return Encoded{size, encodeJpeg(image, 0.85)};
    };
    PdfDocument out = PdfDocument::create();
    // Used only for the A4 modes: each picture first becomes a page here, which is then placed on
    // a blank sheet of the output.
    PdfDocument pictures; // image pages to place on A4 sheets
    if (mode != ImagePageSize::fitImage)
        pictures = PdfDocument::create();
    QStringList leftOut; // file names, in the order chosen
    // Decoding and encoding run a few images at a time on the pool's threads;
    // the pages are added in order.
    const qsizetype batch = std::max(2, QThread::idealThreadCount());
    // Working in batches bounds how many encoded pictures wait in memory and lets the run be
    // stopped between batches.
    for (qsizetype from = 0; from < imagePaths.size(); from += batch) {
        if (auto s = run.check(); !s)
            return s;
        const QStringList slice = imagePaths.mid(from, batch);
        QList<Encoded> encoded(slice.size());
        Encoded* results = encoded.data(); // detached once, before the threads write
        // Each call writes only its own slot, so no lock is needed. The loop below reads the slots
        // at once, which requires every call to have finished.
        Dispatch::concurrentFor(size_t(slice.size()), [&](size_t k) { results[k] = encode(slice[qsizetype(k)]); });
        for (qsizetype k = 0; k < encoded.size(); ++k) {
            const Encoded& e = encoded[k];
            if (!e.jpeg) {
                leftOut.append(QFileInfo(slice[k]).fileName());
            } else {
                const ImagePlacement place = placeImage(e.size, mode);
                if (mode == ImagePageSize::fitImage) {
                    if (!out.insertImagePage(*e.jpeg, place.page, out.pageCount()).ok())
                        return fail(Strings::toolsErrRender());
                } else {
                    // The picture page is made at its final size, so placing it needs a shift and
                    // no scaling.
                    auto picture = pictures.insertImagePage(*e.jpeg, place.image.size(), pictures.pageCount());
                    auto sheet = out.insertBlankPage(QRectF(QPointF(0, 0), place.page), out.pageCount());
                    if (!picture.ok() || !sheet.ok())
                        return fail(Strings::toolsErrRender());
                    // Page space has y going up, so the rectangle's top() is its lower edge, the
                    // corner the shift has to reach.
                    const QTransform at = QTransform::fromTranslate(place.image.left(), place.image.top());
                    if (!sheet.value().placePage(picture.value(), at, QRectF(), false).ok())
                        return fail(Strings::toolsErrRender());
                }
            }
            run.report(double(from + k + 1) / imagePaths.size());
        }
    }
    // A PDF without pages is no result: say which pictures failed instead.
    const std::array<FormatArg, 1> names{leftOut.join(QStringLiteral(", "))};
    // Reached with no pages only when every picture was left out, since a failed insertion has
    // already returned.
    if (out.pageCount() == 0)
        return fail(StringFormat::apply(Strings::toolsErrNoPictureRead(), names));
    if (!leftOut.isEmpty())
        run.addNote(StringFormat::apply(Strings::toolsLeftOutUnreadable(), names));
    return writeStagedDocument(run, out, baseName);
}

ToolStatus exportPageImages(ToolRun& run, const PdfDocument& document, const QString& baseName,
                            const QList<int>& indexes, PageImageFormat format, double jpegQuality, double scale)
{
    // Refused before the folder is staged, so an empty choice leaves no empty folder behind.
    if (indexes.isEmpty())
        return fail(Strings::toolsErrRange());
    auto folder = run.stageFolder(outputBaseName(baseName, Strings::toolsSuffixImages()));
    if (!folder.ok())
        return toolFailure(folder.error());
    const QString extension = format == PageImageFormat::png ? QStringLiteral("png") : QStringLiteral("jpg");
    const QDir dir(folder.value());
    // Each page is rendered, encoded and written by one worker; the bitmap
    // goes before the next page is taken.
    const std::function<ToolResult<int>(const PdfDocument&, int)> job = [&](const PdfDocument& doc, int k) {
        const PdfPage page = doc.page(indexes[k]);
        // A page that can't be read counts as 0 and writes no file, but doesn't fail the job; a
        // page that can't be rendered does.
        if (page.isNull())
            return ToolResult<int>(0);
        const QImage image = renderPageImage(page, scale);
        const auto data = format == PageImageFormat::png ? encodePng(image) : encodeJpeg(image, jpegQuality);
        if (!data)
            return ToolResult<int>::failure(ToolEngineError::message(Strings::toolsErrRender()));
        const QString name = Strings::format(Strings::toolsImageFileName(), indexes[k] + 1) + QLatin1Char('.') + extension;
        QFile file(dir.filePath(name));
        // A short write, as on a full disk, counts as a failure too, so a truncated picture isn't
        // reported as written.
        if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size())
            return ToolResult<int>::failure(ToolEngineError::platform(file.errorString()));
        return ToolResult<int>(1);
    };
    std::vector<int> written; // not vector<bool>: workers write neighbouring items
    return forEachPage(run, document, int(indexes.size()), written, job);
}

ToolStatus recolorPDF(ToolRun& run, const PdfDocument& document, const QString& baseName, RecolorMode mode,
                      const QString& suffix)
{
    // At two pixels per point a 595 by 842 page becomes 1190 by 1684 pixels, or 144 dpi.
    return redrawPages(run, document, baseName, suffix, mode, 2);
}

ToolStatus rasterizePDF(ToolRun& run, const PdfDocument& document, const QString& baseName, double scale)
{
    return redrawPages(run, document, baseName, Strings::toolsSuffixRasterized(), RecolorMode::none, scale);
}

double inkShare(const QImage& gray)
{
    // Also keeps the division below from dividing by zero.
    if (gray.isNull())
        return 0;
    const QImage g = gray.format() == QImage::Format_Grayscale8 ? gray : gray.convertToFormat(QImage::Format_Grayscale8);
    qint64 ink = 0;
    for (int y = 0; y < g.height(); ++y) {
        const uchar* row = g.constScanLine(y); // rows are padded: walk by scan line
        // Strictly darker than 230, so very light grey, such as paper tint, counts as empty.
        for (int x = 0; x < g.width(); ++x)
            ink += row[x] < 230;
    }
    return double(ink) / (double(g.width()) * g.height());
}

bool isBlankPage(const PdfPage& page)
{
    const QSizeF size = displayedSize(page);
    if (!isUsableSize(size))
        return true;
    // Scales the longer side to about 96 pixels; 600 by 800 becomes 72 by 96. The minimum of 8
    // keeps a long narrow strip from shrinking to nothing.
    const double s = 96 / std::max(size.width(), size.height());
    const int pw = std::max(int(size.width() * s), 8);
    const int ph = std::max(int(size.height() * s), 8);
    auto thumb = page.thumbnail(QSize(pw, ph), PdfBox::Crop);
    // A page that can't be drawn counts as having content, so dropBlankPages keeps it.
    if (!thumb.ok() || thumb.value().isNull())
        return false;
    QImage canvas(pw, ph, QImage::Format_Grayscale8);
    // White underneath makes transparent parts of the thumbnail count as paper, not ink.
    canvas.fill(255);
    {
        QPainter painter(&canvas);
        painter.drawImage(QRect(0, 0, pw, ph), thumb.value());
    }
    // Of 72 by 96, or 6912 pixels, 20 dark ones (0.29 %) still make a blank page and 21 (0.304 %)
    // don't.
    return inkShare(canvas) < 0.003;
}

ToolStatus dropBlankPages(ToolRun& run, const PdfDocument& document, const QString& baseName)
{
    const int pages = document.pageCount();
    if (pages == 0)
        return fail(Strings::toolsErrCannotOpen());
    QList<int> kept;
    for (int i = 0; i < pages; ++i) {
        if (auto s = run.check(); !s)
            return s;
        const PdfPage page = document.page(i);
        // Has to come before isBlankPage, which calls a page without a usable size blank and could
        // let an unreadable one vanish unnoticed.
        if (page.isNull())
            return fail(Strings::format(Strings::toolsErrPageUnreadable(), i + 1, baseName));
        if (!isBlankPage(page))
            kept.append(i);
        // The scan fills the first 80 % of the progress; the rest is left for copying and writing.
        run.report(double(i + 1) / pages * 0.8);
    }
    // With this test and the next, a result has at least one page and fewer than the input.
    if (kept.size() == pages)
        return fail(Strings::toolsErrNoBlank());
    if (kept.isEmpty())
        return fail(Strings::toolsErrDeleteAll());
    auto out = copyPages(document, kept, baseName);
    if (!out.ok())
        return toolFailure(out.error());
    return writeStagedDocument(run, out.value(), outputBaseName(baseName, Strings::toolsSuffixNoBlank()),
                               int(kept.size()));
}

ToolStatus cropPages(ToolRun& run, PdfDocument& document, const QString& baseName, const CropMargins& margins)
{
    const int pages = document.pageCount();
    // NaN or infinity in a margin counts as no margin.
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const double top = finite(margins.top), bottom = finite(margins.bottom);
    const double left = finite(margins.left), right = finite(margins.right);
    for (int i = 0; i < pages; ++i) {
        if (auto s = run.check(); !s)
            return s;
        PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        const QRectF box = page.cropBox();
        double l = left, r = right, b = bottom, t = top; // sides of the unrotated box
        // Margins are given for the page as seen, the crop box for the unturned page. Turned 90
        // degrees clockwise, the unturned left side is seen at the top, so it takes the top
        // margin.
        switch (normalizedRotation(page.rotation())) {
        case 90: l = top; r = bottom; b = left; t = right; break;
        case 180: l = right; r = left; b = top; t = bottom; break;
        case 270: l = bottom; r = top; b = right; t = left; break;
        default: break;
        }
        const double w = box.width();
        const double h = box.height();
        // With y going up, box.top() is the lower edge, so the bottom margin is added there. A box
        // 600 wide at x = 0 with l = 0.1 and r = 0.2 runs from 60 to 480.
        const QRectF cropped(box.left() + l * w, box.top() + b * h, (1 - l - r) * w, (1 - b - t) * h);
        // More than 10 points must remain each way. Margins adding up to 1 or more give a zero or
        // negative size and are refused here as well.
        if (!(cropped.width() > 10) || !(cropped.height() > 10))
            return fail(Strings::toolsErrCropTooMuch());
        if (!page.setCropBox(cropped).ok())
            return fail(Strings::toolsErrWrite());
        run.report(double(i + 1) / std::max(pages, 1));
    }
    return writeKeepingUnreadPages(run, document, outputBaseName(baseName, Strings::toolsSuffixCropped()), baseName);
}

} // namespace davu
