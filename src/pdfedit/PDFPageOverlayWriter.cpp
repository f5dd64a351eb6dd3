/*
 * Lays the pages of an overlay PDF over or under the pages of another PDF, one to one, as an
 * incremental update. For each page mergeUpdateInto imports the overlay page as a Form, or reuses
 * an identical one, adds it to the page's resources under a free name, and puts a small drawing
 * stream before or after the existing contents. merge returns the whole file after reopening it as
 * a check, while mergeUpdate returns just the bytes to append. sourceData supplies bytes the raw
 * layer can read, and placementMatrix fits an overlay page to a rotated or cropped page. Inner
 * failures are thrown and become error values in caughtMerge.
 */
#include "pdfedit/PDFPageOverlayWriter.h"

#include "pdfedit/EngineFailure.h"
#include "pdfraw/MiniPDF.h"
#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfDocument.h"

#include <QFile>

#include <map>

namespace davu {

using namespace pdfedit_detail;
using WriterError = PDFPageOverlayWriter::WriterError;

namespace {

using Failure = EngineFailure<WriterError>;

PDFRawObject ref(int64_t objNum)
{
    return PDFRawObject::makeReference(objNum, 0);
}

// Turns a parse error into an exception, so callers must run inside caughtMerge.
PDFRawFile parseOrFail(const QByteArray& bytes)
{
    auto r = PDFRawFile::parse(bytes);
    if (!r.ok())
        failRaw<WriterError>(r.error());
    return r.value();
}

QByteArray storedData(const PDFRawFile& file, const PDFRawObject& value)
{
    const PDFRawObject r = resolved<WriterError>(file, value);
    return r.isStream() ? r.streamData() : QByteArray();
}

// Identical overlay pages (content, media box, resources) share one Form.
QByteArray overlayPageKey(const PDFRawFile& overlay, const PDFRawDictionary& page)
{
    // The key joins content, media box and resources with '|' between them. A missing entry adds
    // nothing, so two pages that both lack it can still match.
    QByteArray key;
    if (const auto it = page.find("Contents"); it != page.end()) {
        const PDFRawObject contents = resolved<WriterError>(overlay, it->second);
        if (contents.isStream()) {
            key += contents.streamData();
        } else if (contents.isArray()) {
            for (const PDFRawObject& e : contents.array())
                key += storedData(overlay, e);
        }
    }
    key += '|';
    if (const auto it = page.find("MediaBox"); it != page.end())
        it->second.serialize(key);
    key += '|';
    // Resolved one level, so that a direct dictionary and a reference to an equal one give the
    // same key. References deeper inside are compared as references, not by what they point to.
    if (const auto it = page.find("Resources"); it != page.end())
        resolved<WriterError>(overlay, it->second).serialize(key);
    return key;
}

// Returns the page's contents as a flat list, ready to have streams put around it. A reference to
// an array is replaced by the array's elements, since a /Contents array may hold streams but not
// another array; a reference to a single stream becomes a list of one. Missing or null contents
// give an empty list, so a blank page still gets its overlay.
PDFRawArray existingContents(const PDFRawFile& file, const PDFRawDictionary& page)
{
    const auto it = page.find("Contents");
    if (it == page.end() || it->second.isNull())
        return {};
    if (it->second.isArray())
        return it->second.array();
    if (it->second.isReference()) {
        const PDFRawObject target = resolved<WriterError>(file, it->second);
        if (target.isArray())
            return target.array();
        return {it->second};
    }
    failRaw<WriterError>(PDFRawError::malformed(QStringLiteral("/Contents is not a reference to a stream")));
}

// The update that lays the overlay pages over (or under) the pages of `into`.
QByteArray mergeUpdateInto(const QByteArray& overlayBytes, bool below, const QByteArray& properties,
                           const std::vector<PDFPageOverlayWriter::PageFrame>& frames, const QByteArray& into)
{
    const PDFRawFile target = parseOrFail(into);
    const PDFRawFile overlay = parseOrFail(overlayBytes);
    const size_t n = target.pages().size();
    // Frame i, overlay page i and target page i belong together, so all three counts must match
    // before anything is written.
    if (frames.size() != n || overlay.pages().size() != n)
        failWith(WriterError::pageCountMismatch);

    PDFIncrementalWriter writer(target, into);
    // Both maps live across the page loop: when 100 overlay pages are identical, the first is
    // imported and the other 99 reuse its Form.
    MiniPDFObjectMap map;
    std::map<QByteArray, int64_t> forms;
    int64_t open = 0, close = 0;
    // One q stream and one Q stream serve all pages. They undo graphics state the page leaves
    // changed, such as a scaled matrix, which would misplace an overlay drawn after it. An
    // underlay is drawn first and needs neither. The newline before Q keeps it apart from the
    // page's last token.
    if (!below) {
        open = writer.addObject(PDFRawObject::makeStream({}, "q\n"));
        close = writer.addObject(PDFRawObject::makeStream({}, "\nQ\n"));
    }
    const std::string prefix = below ? "VxBg" : "VxOv";

    for (size_t i = 0; i < n; ++i) {
        const QByteArray key = overlayPageKey(overlay, overlay.pages()[i].dict);
        int64_t form = 0;
        if (const auto it = forms.find(key); it != forms.end()) {
            form = it->second;
        } else {
            auto imported = importMiniPDFPage(int64_t(i), overlay, writer, map);
            if (!imported.ok())
                failRaw<WriterError>(imported.error());
            form = imported.value();
            forms.emplace(key, form);
        }

        const int64_t pageNum = target.pages()[i].objNum;
        // The page is rewritten from its own stored dictionary, so that its other entries are kept
        // as they are.
        auto pageObj = target.object(pageNum);
        if (!pageObj.ok())
            failRaw<WriterError>(pageObj.error());
        const PDFRawDictionary* stored = pageObj.value() ? pageObj.value()->dictionaryOrStreamDict() : nullptr;
        if (!stored)
            failRaw<WriterError>(PDFRawError::malformed(QStringLiteral("page %1 is not a dictionary").arg(i)));
        PDFRawDictionary page = *stored;

        // The resources come from the parsed page entry rather than the stored dictionary. A
        // /Resources on the page itself hides one inherited from the page tree, so the new one
        // must start with everything the page already used, or its fonts and images would be lost.
        const PDFRawDictionary& inherited = target.pages()[i].dict;
        const auto res = inherited.find("Resources");
        PDFRawDictionary resources =
            res == inherited.end() ? PDFRawDictionary{} : resolvedDictionary<WriterError>(target, &res->second);
        const auto xo = resources.find("XObject");
        PDFRawDictionary xobjects =
            xo == resources.end() ? PDFRawDictionary{} : resolvedDictionary<WriterError>(target, &xo->second);
        std::string name;
        // Takes the first free name: if the page already has VxOv1 from an earlier merge, this one
        // becomes VxOv2 and the earlier overlay keeps its Form.
        for (int k = 1;; ++k) {
            name = prefix + std::to_string(k);
            if (!xobjects.count(name))
                break;
        }
        xobjects.insert_or_assign(name, ref(form));
        resources.insert_or_assign("XObject", PDFRawObject::makeDictionary(std::move(xobjects)));
        // Both dictionaries are written directly into the page, so a resource dictionary shared
        // with other pages is left unchanged.
        page.insert_or_assign("Resources", PDFRawObject::makeDictionary(std::move(resources)));

        const QTransform m = PDFPageOverlayWriter::placementMatrix(frames[i]);
        // The marked content tags the drawing as an artifact, apart from the page's real content.
        // `properties` is inserted as it stands and BDC needs a second operand, so it must be a
        // valid property list or name and not empty. The outer q and Q keep the matrix from
        // reaching what follows.
        const QByteArray drawing = "q\n/Artifact " + properties + " BDC\nq " + formatPDFNumber(m.m11()) + " "
            + formatPDFNumber(m.m12()) + " " + formatPDFNumber(m.m21()) + " " + formatPDFNumber(m.m22()) + " "
            + formatPDFNumber(m.dx()) + " " + formatPDFNumber(m.dy()) + " cm /" + QByteArray::fromStdString(name)
            + " Do Q\nEMC\nQ\n";
        const int64_t drawNum = writer.addObject(PDFIncrementalWriter::flateStream(drawing, {}));

        PDFRawArray existing = existingContents(target, page);
        PDFRawArray contents;
        // Contents draw in array order: below gives [draw, page...], above gives [q, page..., Q,
        // draw].
        if (below) {
            contents.push_back(ref(drawNum));
            contents.insert(contents.end(), existing.begin(), existing.end());
        } else {
            contents.push_back(ref(open));
            contents.insert(contents.end(), existing.begin(), existing.end());
            contents.push_back(ref(close));
            contents.push_back(ref(drawNum));
        }
        page.insert_or_assign("Contents", PDFRawObject::makeArray(std::move(contents)));
        // The page keeps its object number, so the page tree and links that point to it stay
        // valid.
        writer.replaceObject(PDFRawObject::makeDictionary(std::move(page)), pageNum);
    }

    return writer.finishUpdate();
}

QByteArray mergeInto(const QByteArray& overlayBytes, bool below, const QByteArray& properties,
                     const std::vector<PDFPageOverlayWriter::PageFrame>& frames, const QByteArray& into)
{
    // The update is built for exactly these bytes, with its offsets counted from their start, so
    // it must directly follow them.
    QByteArray out = into + mergeUpdateInto(overlayBytes, below, properties, frames, into);
    auto check = PdfDocument::openData(out);
    if (!check.ok() || size_t(check.value().pageCount()) != frames.size())
        failWith(WriterError::invalidOutput);
    return out;
}

// Tells whether the raw layer sees the same pages as the platform. A hybrid file (/XRefStm) is
// refused because some of its objects are listed where the raw layer does not look, and differing
// page counts would put overlays on the wrong pages.
std::optional<PDFRawFile> usable(const QByteArray& bytes, int pageCount)
{
    auto parsed = PDFRawFile::parse(bytes);
    if (!parsed.ok() || parsed.value().trailer().count("XRefStm"))
        return std::nullopt;
    if (parsed.value().pages().size() != size_t(pageCount))
        return std::nullopt;
    return parsed.value();
}

} // namespace

QTransform PDFPageOverlayWriter::placementMatrix(const PageFrame& frame)
{
    int r = frame.rotation % 360;
    // In C++ the remainder keeps the sign: -90 stays -90 and becomes 270 here.
    if (r < 0)
        r += 360;
    // In PDF space y grows upwards, so top(), the smaller y, is the lower edge of the box.
    const double x = frame.cropBox.left(), y = frame.cropBox.top();
    const double w = frame.cropBox.width(), h = frame.cropBox.height();
    switch (r) {
    case 90:
        // The overlay is laid out as the reader sees the page. For a 600 by 800 crop box at the
        // origin, overlay point (0, 0) goes to (600, 0) and (800, 0) to (600, 800): the right
        // edge, which a quarter turn clockwise shows at the bottom.
        return QTransform(0, 1, -1, 0, x + w, y);
    case 180:
        return QTransform(-1, 0, 0, -1, x + w, y + h);
    case 270:
        return QTransform(0, -1, 1, 0, x, y + h);
    // Also taken for a rotation that is not a multiple of 90: the overlay is then just moved to
    // the crop box corner.
    default:
        return QTransform(1, 0, 0, 1, x, y);
    }
}

std::optional<PDFPageOverlayWriter::Source> PDFPageOverlayWriter::sourceData(const PdfDocument& document,
                                                                          const QString& filePath)
{
    if (document.isNull() || document.isEncrypted())
        return std::nullopt;
    if (!filePath.isEmpty()) {
        // fromRawData does not copy, and the mapping ends when the QFile is destroyed. The file
        // therefore travels in the Source, and the bytes must not be used after it is gone.
        auto file = std::make_shared<QFile>(filePath);
        uchar* mapped = file->open(QIODevice::ReadOnly) && file->size() > 0 ? file->map(0, file->size()) : nullptr;
        if (mapped) {
            const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file->size());
            // If the file does not pass, control falls through to the rewritten copy below.
            if (usable(bytes, document.pageCount()))
                return Source{bytes, true, file};
        }
    }
    // The merge reads it with the raw layer, which reads no object streams.
    PdfWriteOptions classic;
    classic.layout = PdfLayout::Classic;
    auto data = document.writeToData(classic);
    if (!data.ok() || !usable(data.value(), document.pageCount()))
        return std::nullopt;
    // The flag is false because these bytes are a rewritten copy: an update made for them does not
    // fit the file on disk.
    return Source{data.value(), false};
}

namespace {

// The merge's failures as its error values.
template <typename Merge>
Result<QByteArray, PDFPageOverlayWriter::Error> caughtMerge(Merge&& merge)
{
    try {
        return merge();
    } catch (const Failure& f) {
        return Result<QByteArray, PDFPageOverlayWriter::Error>::failure(f.error);
    } catch (const pdfraw_detail::Failure& f) {
        return Result<QByteArray, PDFPageOverlayWriter::Error>::failure(f.error);
    }
}

} // namespace

Result<QByteArray, PDFPageOverlayWriter::Error> PDFPageOverlayWriter::mergeUpdate(const QByteArray& overlay, bool below,
                                                                                const QByteArray& artifactProperties,
                                                                                const std::vector<PageFrame>& frames,
                                                                                const QByteArray& into)
{
    // Returns the update alone, without reopening the result; the caller must append it to `into`
    // unchanged.
    return caughtMerge([&] { return mergeUpdateInto(overlay, below, artifactProperties, frames, into); });
}

Result<QByteArray, PDFPageOverlayWriter::Error> PDFPageOverlayWriter::merge(const QByteArray& overlay, bool below,
                                                                          const QByteArray& artifactProperties,
                                                                          const std::vector<PageFrame>& frames,
                                                                          const QByteArray& into)
{
    return caughtMerge([&] { return mergeInto(overlay, below, artifactProperties, frames, into); });
}

} // namespace davu
