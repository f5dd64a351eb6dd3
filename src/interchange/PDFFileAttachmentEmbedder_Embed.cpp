// Embedding attached files as file-attachment annotations with one shared icon.
#include "interchange/EmbeddedFilesNameTree.h"
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/RawTextScan.h"
#include "model/ModelHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace davu {

using namespace rawtext;

namespace {

struct Prepared {
    PDFFileAttachmentEmbedder::Item item;
    QByteArray bytes;
    int64_t pageObjNum = 0;
};

QByteArray point(double x, double y)
{
    return PDFFileAttachmentEmbedder::fixed(x, 2) + ' ' + PDFFileAttachmentEmbedder::fixed(y, 2);
}

std::optional<QByteArray> readWholeFile(const QString& path, qsizetype cap)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read one byte past the cap so a file above it is recognised without
    // reading all of it.
    QByteArray bytes = f.read(cap + 1);
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QByteArray annotationBody(const Prepared& p, int64_t fileSpecNum, int64_t appearanceNum)
{
    using E = PDFFileAttachmentEmbedder;
    const QRectF r = p.item.rect.normalized();
    const QByteArray name = E::hexTextString(p.item.displayName).toLatin1();
    return "<< /Type /Annot /Subtype /FileAttachment /Rect [ " + E::fixed(r.left(), 2) + ' ' + E::fixed(r.top(), 2)
        + ' ' + E::fixed(r.right(), 2) + ' ' + E::fixed(r.bottom(), 2) + " ] /P " + QByteArray::number(p.pageObjNum)
        + " 0 R /F 4 /FS " + QByteArray::number(fileSpecNum) + " 0 R /Name /Paperclip /Contents " + name + " /T "
        + name + " /VexaFile 1 /VexaFileColor (" + E::escapedLiteral(p.item.colorHex).toUtf8() + ") /AP << /N "
        + QByteArray::number(appearanceNum) + " 0 R >> >>";
}

} // namespace

QByteArray PDFFileAttachmentEmbedder::fillColorLine(double red, double green, double blue)
{
    return fixed(red, 3) + ' ' + fixed(green, 3) + ' ' + fixed(blue, 3) + " rg\n";
}

QByteArray PDFFileAttachmentEmbedder::roundedIconBackground(double red, double green, double blue, double radius,
                                                            double handle)
{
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

QByteArray PDFFileAttachmentEmbedder::iconForm(const QByteArray& content)
{
    return "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 100 100] /Resources << >> /Length "
        + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

QByteArray PDFFileAttachmentEmbedder::paperclipAppearance(double red, double green, double blue)
{
    QByteArray c = roundedIconBackground(red, green, blue, 18, 8.0586);
    c += "1 1 1 rg\n26 16 m 74 16 l 74 70 l 60 84 l 26 84 l h\nf\n" + fillColorLine(red, green, blue);
    c += "33 56 34 4 re 33 46 34 4 re 33 36 34 4 re\nf\nQ\n";
    return iconForm(c);
}

QByteArray PDFFileAttachmentEmbedder::embeddedFileStream(const QByteArray& fileBytes, const QString& extension)
{
    const QByteArray n = QByteArray::number(fileBytes.size());
    return "<< /Type /EmbeddedFile /Subtype /" + mimeSubtype(extension).toLatin1() + " /Params << /Size " + n
        + " >> /Length " + n + " >>\nstream\n" + fileBytes + "\nendstream";
}

QByteArray PDFFileAttachmentEmbedder::fileSpecification(const QString& fileName, int64_t embeddedFileNum)
{
    const QByteArray e = QByteArray::number(embeddedFileNum);
    return "<< /Type /Filespec /F (" + escapedLiteral(asciiFallbackName(fileName)).toLatin1() + ") /UF "
        + hexTextString(fileName).toLatin1() + " /Desc (Attachment) /EF << /F " + e + " 0 R /UF " + e
        + " 0 R >> >>";
}

int PDFFileAttachmentEmbedder::embed(const std::vector<Item>& items, const QString& pdfPath)
{
    if (items.empty())
        return 0;
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray bytes = file.readAll();
    file.close();
    const int embedded = embedInto(items, bytes);
    if (embedded == 0 || !Paths::writeFileAtomically(pdfPath, bytes).ok())
        return 0;
    return embedded;
}

int PDFFileAttachmentEmbedder::embedInto(const std::vector<Item>& items, QByteArray& bytes)
{
    if (items.empty())
        return 0;

    const auto trailer = readTrailer(bytes);
    if (!trailer)
        return 0;
    // Plain strings and streams appended to an encrypted file would be
    // "decrypted" into garbage by every reader.
    if (trailer->dictText.contains("/Encrypt"))
        return 0;
    const XrefMap map = collectXref(bytes, trailer->prevStartxref);
    if (map.empty())
        return 0;
    const auto catalog = objectBody(trailer->rootNum, bytes, map);
    if (!catalog)
        return 0;
    const auto pagesNum = refNumber(QStringLiteral("/Pages"), *catalog);
    if (!pagesNum)
        return 0;
    const std::vector<int64_t> pages = pageObjectNumbers(*pagesNum, bytes, map);
    if (pages.empty())
        return 0;

    std::vector<Prepared> kept;
    for (const Item& item : items) {
        if (item.pageIndex < 0 || size_t(item.pageIndex) >= pages.size())
            continue;
        const auto data = readWholeFile(item.fileURL, maximumAttachmentBytes);
        if (!data || data->isEmpty())
            continue;
        if (data->size() > maximumAttachmentBytes) {
            davuLog("[PDFFileAttach]", "Skip embedding '%s' (%lld bytes > cap) — kept in sidecar only",
                    qUtf8Printable(item.displayName), static_cast<long long>(QFileInfo(item.fileURL).size()));
            continue;
        }
        kept.push_back({item, *data, pages[size_t(item.pageIndex)]});
    }
    if (kept.empty())
        return 0;

    ObjectList created;
    ObjectList rewritten;
    const QColor color = colorFromHex(kept.front().item.colorHex).value_or(QColor(0x0A, 0x84, 0xFF));
    const int64_t appearanceNum = trailer->size;
    created.emplace_back(appearanceNum, paperclipAppearance(color.redF(), color.greenF(), color.blueF()));

    std::vector<std::pair<int64_t, std::vector<int64_t>>> pagesByObject;
    std::vector<std::pair<QString, int64_t>> entries;
    int64_t next = trailer->size + 1;
    for (const Prepared& p : kept) {
        const QString suffix = p.item.displayName.contains(u'.') ? p.item.displayName.section(u'.', -1) : QString();
        created.emplace_back(next, embeddedFileStream(p.bytes, suffix.contains(u'/') ? QString() : suffix));
        created.emplace_back(next + 1, fileSpecification(p.item.displayName, next));
        created.emplace_back(next + 2, annotationBody(p, next + 1, appearanceNum));
        auto page = std::find_if(pagesByObject.begin(), pagesByObject.end(),
                                 [&](const auto& e) { return e.first == p.pageObjNum; });
        if (page == pagesByObject.end())
            pagesByObject.push_back({p.pageObjNum, {next + 2}});
        else
            page->second.push_back(next + 2);
        entries.emplace_back(p.item.displayName, next + 1);
        next += 3;
    }

    // The name tree goes into the catalog's name dictionary, made or merged.
    const auto newSize = EmbeddedFilesNameTree::place(*catalog, trailer->rootNum, entries, next, bytes, map,
                                                      created, rewritten);
    if (!newSize)
        return 0;
    if (!addAnnotationsToPages(pagesByObject, bytes, map, rewritten))
        return 0;

    std::map<int64_t, int64_t> offsets;
    for (const auto& [num, body] : rewritten)
        appendObject(num, body, bytes, offsets);
    for (const auto& [num, body] : created)
        appendObject(num, body, bytes, offsets);
    appendUpdateTail(bytes, offsets, *trailer, *newSize);
    return int(kept.size());
}

} // namespace davu
