// Attached files as file-attachment annotations with a paperclip icon.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PrivateKeys.h"
#include "model/ModelHelpers.h"
#include "platform/core/Log.h"

#include <QFile>
#include <QFileInfo>

namespace davu {

namespace {

QByteArray point(double x, double y)
{
    return PDFFileAttachmentEmbedder::fixed(x, 2) + ' ' + PDFFileAttachmentEmbedder::fixed(y, 2);
}

// The result can be one byte longer than `cap`; the caller has to compare the size to tell a file
// that is too large.
std::optional<QByteArray> readWholeFile(const QString& path, qsizetype cap)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read one byte past the cap so a file above it is recognised without
    // reading all of it.
    QByteArray bytes = f.read(cap + 1);
    // A read that fails midway can still return some bytes; without this test a cut-off file would
    // pass as whole.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

QByteArray PDFFileAttachmentEmbedder::fillColorLine(double red, double green, double blue)
{
    return fixed(red, 3) + ' ' + fixed(green, 3) + ' ' + fixed(blue, 3) + " rg\n";
}

// The "q" is left open so that the caller can draw on top in the same graphics state; the caller
// must end with "Q". The outline starts on the bottom edge and runs counter-clockwise.
QByteArray PDFFileAttachmentEmbedder::roundedIconBackground(double red, double green, double blue, double radius,
                                                            double handle)
{
    // With radius 18 and handle 8.0586, inner is 82 and far 91.9414. The first corner then curves
    // from (82, 0) by way of (91.94, 0) and (100, 8.06) to (100, 18).
    const double far = 100 - handle, inner = 100 - radius;
    QByteArray c = "q\n" + fillColorLine(red, green, blue);
    c += point(radius, 0) + " m\n";
    c += point(inner, 0) + " l\n";
    c += point(far, 0) + ' ' + point(100, handle) + ' ' + point(100, radius) + " c\n";
    c += point(100, inner) + " l\n";
    c += point(100, far) + ' ' + point(far, 100) + ' ' + point(inner, 100) + " c\n";
    c += point(radius, 100) + " l\n";
    c += point(handle, 100) + ' ' + point(0, far) + ' ' + point(0, inner) + " c\n";
    c += point(0, radius) + " l\n";
    c += point(0, handle) + ' ' + point(handle, 0) + ' ' + point(radius, 0) + " c\nh\nf\n";
    return c;
}

QByteArray PDFFileAttachmentEmbedder::paperclipAppearance(double red, double green, double blue)
{
    QByteArray c = roundedIconBackground(red, green, blue, 18, 8.0586);
    // A white sheet with its upper right corner cut off, then three bars in the icon's colour. The
    // fill colour must be set again in between, or the bars would be white on white.
    c += "1 1 1 rg\n26 16 m 74 16 l 74 70 l 60 84 l 26 84 l h\nf\n" + fillColorLine(red, green, blue);
    c += "33 56 34 4 re 33 46 34 4 re 33 36 34 4 re\nf\nQ\n";
    return c;
}

std::optional<PdfAnnotation> PDFFileAttachmentEmbedder::annotation(const Item& item)
{
    const std::optional<QByteArray> data = readWholeFile(item.fileURL, maximumAttachmentBytes);
    if (!data || data->isEmpty())
        return std::nullopt;
    if (data->size() > maximumAttachmentBytes) {
        // The size is asked of the disk because `data` stops one byte past the cap.
        davuLog("[PDFFileAttach]", "Skip embedding '%s' (%lld bytes > cap) — kept in sidecar only",
                qUtf8Printable(item.displayName), static_cast<long long>(QFileInfo(item.fileURL).size()));
        return std::nullopt;
    }
    std::optional<PdfAnnotation> made = paperclip(item.rect, item.colorHex);
    if (!made)
        return std::nullopt;
    PdfAnnotation a = *made;
    PdfEmbeddedFile file;
    file.fileName = item.displayName;
    file.description = description;
    // Without a full stop section() would return the whole name, so "README" gets an empty suffix,
    // while "report.tar.gz" gives "gz".
    const QString suffix = item.displayName.contains(u'.') ? item.displayName.section(u'.', -1) : QString();
    file.mimeType = mimeType(suffix);
    file.data = *data;
    file.modified = QFileInfo(item.fileURL).lastModified();
    // The chain stops at the first entry that fails, and the half-filled annotation is dropped
    // instead of returned. The colour is stored as given, even where paperclip() fell back to its
    // default.
    const bool filled = a.setValue(QStringLiteral("/F"), 4).ok() && a.setEmbeddedFile(file).ok()
                        && a.setValue(QStringLiteral("/Contents"), item.displayName).ok()
                        && a.setValue(QStringLiteral("/T"), item.displayName).ok()
                        && a.setValue(PrivateKeys::file, 1).ok()
                        && a.setValue(PrivateKeys::fileColor, item.colorHex).ok();
    if (!filled)
        return std::nullopt;
    return a;
}

std::optional<PdfAnnotation> PDFFileAttachmentEmbedder::paperclip(const QRectF& rect, const QString& colorHex)
{
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("FileAttachment"), rect.normalized());
    if (a.isNull())
        return std::nullopt;
    // A colour that cannot be read becomes this blue, which the drawing writes as "0.039 0.518
    // 1.000 rg".
    const QColor color = colorFromHex(colorHex).value_or(QColor(0x0A, 0x84, 0xFF));
    const bool made =
        a.setValue(QStringLiteral("/Name"), QStringLiteral("/Paperclip")).ok()
        && a.setAppearanceForm(paperclipAppearance(color.redF(), color.greenF(), color.blueF()), QRectF(0, 0, 100, 100))
               .ok();
    if (!made)
        return std::nullopt;
    return a;
}

} // namespace davu
