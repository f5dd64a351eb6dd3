/*
 * Renders a text document to a one-page PDF and carries such a page, or single values of it, over
 * into another PDF. Rendering lets Qt write the file, then parses those bytes and appends an
 * update with the exact page box, corrected font metrics and a corrected text layer. Importing
 * copies the page's resources under new object numbers and wraps its content stream, still
 * encoded, as a Form XObject. The caller's object map records what has been copied, so later calls
 * with the same map, source and writer reuse those objects. Errors inside the copying travel as
 * exceptions and leave the public functions as failed results.
 */
#include "pdfraw/MiniPDF.h"

#include "pdfraw/EmbeddedFontMetrics.h"
#include "pdfraw/MiniPDFTextLayer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <cmath>

namespace davu {

using pdfraw_detail::failMalformed;

namespace {

// Reference chains are followed recursively up to this depth (which keeps the
// numbering depth-first for every ordinary file); deeper targets are queued
// and copied afterwards so a long chain cannot exhaust the stack.
constexpr int kMaxReferenceRecursion = 64;

// None means that the file has no value for the number, which is not an error here; only a failed
// read throws, and the public functions turn that into a failed result.
std::optional<PDFRawObject> resolveOrThrow(const PDFRawFile& file, int64_t objNum)
{
    auto r = file.object(objNum);
    if (!r.ok())
        pdfraw_detail::fail(r.error());
    return std::move(r).value();
}

// Copies values recursively and swaps each reference for one into the target's numbering. A
// reference may be handed out before its object is written, so drain() must run after copy(), or
// deferred objects would leave references to numbers that were never set.
class MiniCopier {
public:
    MiniCopier(const PDFRawFile& mini, PDFIncrementalWriter& writer, MiniPDFObjectMap& map)
        : m_mini(mini), m_writer(writer), m_map(map) {}

    PDFRawObject copy(const PDFRawObject& value)
    {
        switch (value.kind()) {
        case PDFRawObject::Kind::array: {
            PDFRawArray out;
            out.reserve(value.array().size());
            for (const PDFRawObject& e : value.array())
                out.push_back(copy(e));
            return PDFRawObject::makeArray(std::move(out));
        }
        case PDFRawObject::Kind::dictionary:
            return PDFRawObject::makeDictionary(copyDict(value.dictionary()));
        case PDFRawObject::Kind::stream:
            // The stream's bytes are taken over without decoding, so the copied dictionary,
            // filters included, still describes them.
            return PDFRawObject::makeStream(copyDict(value.dictionary()), value.streamData());
        case PDFRawObject::Kind::reference:
            return copyReference(value.reference().objNum);
        default:
            return value;
        }
    }

    // Runs at depth zero, so each deferred object gets the full recursion allowance again. The
    // entry is popped before it is copied because copying may push new ones.
    void drain()
    {
        while (!m_deferred.empty()) {
            const auto [source, target] = m_deferred.back();
            m_deferred.pop_back();
            copyInto(source, target);
        }
    }

private:
    PDFRawDictionary copyDict(const PDFRawDictionary& dict)
    {
        PDFRawDictionary out;
        for (const auto& [key, v] : dict)
            out.emplace(key, copy(v));
        return out;
    }

    PDFRawObject copyReference(int64_t source)
    {
        if (auto it = m_map.find(source); it != m_map.end())
            return PDFRawObject::makeReference(it->second, 0);
        const int64_t target = m_writer.nextObjectNumber++;
        // Recorded before copying so that cycles end here.
        m_map.emplace(source, target);
        // In a chain of 100 objects, 1 to 64 are copied by recursion and 65 is deferred; drain()
        // then copies 65 to 100.
        if (m_depth >= kMaxReferenceRecursion)
            m_deferred.emplace_back(source, target);
        else
            copyInto(source, target);
        return PDFRawObject::makeReference(target, 0);
    }

    void copyInto(int64_t source, int64_t target)
    {
        ++m_depth;
        // The destructor lowers the depth again even when reading the object throws.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        const std::optional<PDFRawObject> resolved = resolveOrThrow(m_mini, source);
        // A reference to an object the file lacks still gets a target, holding a
        // default-constructed value.
        PDFRawObject copied = copy(resolved.value_or(PDFRawObject()));
        m_writer.setObject(target, std::move(copied));
    }

    const PDFRawFile& m_mini;
    PDFIncrementalWriter& m_writer;
    MiniPDFObjectMap& m_map;
    std::vector<std::pair<int64_t, int64_t>> m_deferred;
    int m_depth = 0;
};

// Whole numbers are written as integers: 595.0 becomes 595, while 595.5 stays real. The bound
// keeps the conversion to int64_t within range.
PDFRawObject numberObject(double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return PDFRawObject::makeInteger(int64_t(v));
    return PDFRawObject::makeReal(v);
}

} // namespace

std::optional<QByteArray> renderMiniPDF(const QTextDocument& text, double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    QByteArray qtBytes;
    // Outlives the block below, because the glyphs have to be read while the layout and its paint
    // device exist but are needed only after the PDF is parsed.
    std::optional<DrawnGlyphs> drawn;
    {
        QBuffer buffer(&qtBytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return std::nullopt;
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one device unit per point
        writer.setCreator(QString());
        const QPageSize size(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch);
        if (!writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))))
            return std::nullopt;
        // The PDF engine writes whole-point page boxes and flips y about that
        // rounded height; shift the drawing so the top-left corner lands on
        // the exact box written below.
        const double roundedHeight = writer.pageLayout().fullRectPoints().height();
        QPainter painter;
        if (!painter.begin(&writer))
            return std::nullopt;
        // For a height of 100.4 rounded to 100 the shift is -0.4: the top of the text lands at y =
        // 100 + 0.4 = 100.4, the top edge of the exact box.
        painter.translate(0, roundedHeight - height);
        // Works on a clone, so the caller's document keeps its own layout, margin and width.
        std::unique_ptr<QTextDocument> doc(text.clone());
        // Lay out in the writer's units (points), not at the screen's density,
        // so a 12-point run is 12 points on the page.
        doc->documentLayout()->setPaintDevice(&writer);
        doc->setDocumentMargin(0);
        doc->setTextWidth(width);
        doc->drawContents(&painter);
        // Ends the PDF, so that the bytes are complete when they are parsed after the block.
        painter.end();
        drawn.emplace(*doc);
    }

    // Put the exact media box on the page with an update of our own.
    auto parsed = PDFRawFile::parse(qtBytes);
    // The drawing above never starts a new page, so any other page count means the output is not
    // what the steps below rely on.
    if (!parsed.ok() || parsed.value().pages().size() != 1)
        return std::nullopt;
    const PDFRawFile& file = parsed.value();
    PDFRawDictionary page = file.pages().front().dict;
    page.insert_or_assign("MediaBox", PDFRawObject::makeArray({PDFRawObject::makeInteger(0), PDFRawObject::makeInteger(0),
                                                               numberObject(width), numberObject(height)}));
    PDFIncrementalWriter update(file, qtBytes);
    // This step and the two after it all build their replacements from the parsed file, not from
    // the update. They must keep to different objects (page, font programs, then fonts and their
    // text maps), since a second replacement of one object would lack the changes of the first.
    update.replaceObject(PDFRawObject::makeDictionary(std::move(page)), file.pages().front().objNum);
    // Lines of the text measure as tall as the font is, in every reader.
    mendEmbeddedFontMetrics(file, update);
    // The text reads as the characters typed, ligatures as their letters.
    mendMiniPDFTextLayer(file, update, *drawn);
    return update.finish();
}

// The copier lives for this call only; what later calls share is the map. Deferred objects are
// written before the value is returned, so its references are complete on success.
Result<PDFRawObject, PDFRawError> copyMiniPDFObject(const PDFRawObject& value, const PDFRawFile& mini,
                                                    PDFIncrementalWriter& writer, MiniPDFObjectMap& map)
{
    try {
        MiniCopier copier(mini, writer, map);
        PDFRawObject out = copier.copy(value);
        copier.drain();
        return out;
    } catch (const pdfraw_detail::Failure& failure) {
        return Result<PDFRawObject, PDFRawError>::failure(failure.error);
    }
}

Result<int64_t, PDFRawError> importMiniPDFPage(int64_t pageIndex, const PDFRawFile& mini,
                                               PDFIncrementalWriter& writer, MiniPDFObjectMap& map)
{
    using R = Result<int64_t, PDFRawError>;
    try {
        if (pageIndex < 0 || pageIndex >= int64_t(mini.pages().size()))
            failMalformed(QStringLiteral("mini-PDF không có trang ") + QString::number(pageIndex));
        const PDFRawDictionary& page = mini.pages()[size_t(pageIndex)].dict;

        // Follows one level of reference; a direct value comes back as it is.
        const auto resolveValue = [&](const PDFRawObject& v) -> std::optional<PDFRawObject> {
            if (v.isReference())
                return resolveOrThrow(mini, v.reference().objNum);
            return v;
        };

        auto contentsIt = page.find("Contents");
        std::optional<PDFRawObject> contents;
        if (contentsIt != page.end())
            contents = resolveValue(contentsIt->second);
        if (!contents)
            failMalformed(QStringLiteral("mini-PDF trang không có /Contents"));
        PDFRawObject content;
        // Accepts a single stream, given directly or as the only element of an array. Several
        // streams are refused, because the Form takes over one stream's bytes unchanged and
        // nothing here joins them.
        if (contents->isStream()) {
            content = *contents;
        } else if (contents->isArray() && contents->array().size() == 1) {
            std::optional<PDFRawObject> element = resolveValue(contents->array().front());
            if (!element || !element->isStream())
                failMalformed(QStringLiteral("mini-PDF /Contents lạ"));
            content = *element;
        } else {
            failMalformed(QStringLiteral("mini-PDF /Contents nhiều stream — ngoài dự kiến"));
        }

        std::optional<PDFRawObject> mediaBox;
        if (auto it = page.find("MediaBox"); it != page.end())
            mediaBox = resolveValue(it->second);
        if (!mediaBox || !mediaBox->isArray() || mediaBox->array().size() != 4)
            failMalformed(QStringLiteral("mini-PDF thiếu MediaBox"));

        // A page without resources, or with a reference that leads to nothing, gets an empty
        // dictionary.
        PDFRawObject resources = PDFRawObject::makeDictionary({});
        if (auto it = page.find("Resources"); it != page.end())
            resources = resolveValue(it->second).value_or(PDFRawObject::makeDictionary({}));
        MiniCopier copier(mini, writer, map);
        PDFRawObject copiedResources = copier.copy(resources);
        copier.drain();
        // A filter parameter held by reference would point into the
        // mini-PDF's numbering; it travels through the same copy.
        std::vector<std::pair<const char*, PDFRawObject>> filterKeys;
        // Only these two entries of the content stream's dictionary are carried over; they tell a
        // reader how to decode the bytes that are stored unchanged in the Form.
        for (const char* key : {"Filter", "DecodeParms"}) {
            if (const PDFRawObject* v = content.get(key)) {
                filterKeys.emplace_back(key, copier.copy(*v));
                copier.drain();
            }
        }

        PDFRawDictionary form;
        form.emplace("Type", PDFRawObject::makeName("XObject"));
        form.emplace("Subtype", PDFRawObject::makeName("Form"));
        form.emplace("FormType", PDFRawObject::makeInteger(1));
        // The page's box becomes the Form's clipping box, and with the identity matrix the Form
        // keeps the page's coordinates, in points. Placing or scaling it is up to whoever draws
        // it.
        form.emplace("BBox", PDFRawObject::makeArray(mediaBox->array()));
        form.emplace("Matrix", PDFRawObject::makeArray({PDFRawObject::makeInteger(1), PDFRawObject::makeInteger(0),
                                                        PDFRawObject::makeInteger(0), PDFRawObject::makeInteger(1),
                                                        PDFRawObject::makeInteger(0), PDFRawObject::makeInteger(0)}));
        form.emplace("Resources", std::move(copiedResources));
        for (auto& [key, value] : filterKeys)
            form.emplace(key, std::move(value));
        return writer.addObject(PDFRawObject::makeStream(std::move(form), content.streamData()));
    } catch (const pdfraw_detail::Failure& failure) {
        return R::failure(failure.error);
    }
}

} // namespace davu
