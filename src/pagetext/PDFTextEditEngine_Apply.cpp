/*
 * Applies one text edit to a PDF page: glyphs inside the requested regions are taken out of the
 * page content and the forms it draws, then an optional filled cover and an optional replacement
 * text are drawn on top. apply() reads the same bytes twice, as raw objects for writing and as a
 * document for locating text. One PDFIncrementalWriter collects the new objects and is shared with
 * TextEditForms, which holds the changing page dictionary. That dictionary is replaced last, once
 * everything it refers to has a number.
 */
#include "pagetext/PDFTextEditEngine.h"

#include "pagetext/GlyphRemoval.h"
#include "pagetext/TextEditForms.h"
#include "pdfraw/ContentStreamReader.h"
#include "pdfraw/MiniPDF.h"
#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfDocument.h"

#include <QTextDocument>
#include <algorithm>
#include <map>

namespace davu {

namespace {

using Failure = PDFTextEditEngine::Failure;
using EngineError = PDFTextEditEngine::EngineError;

QByteArray rectText(const QRectF& r)
{
    return QString::asprintf("(%.1f,%.1f,%.1f,%.1f)", r.x(), r.y(), r.width(), r.height()).toLatin1();
}

// Walks depth first, so a stream's line comes before those of its forms. A trailing ~ on a font
// marks approximate metrics.
void describeTree(const LocatableStream& s, QStringList& lines)
{
    QStringList fonts;
    for (const auto& [name, metrics] : s.fonts)
        fonts.append(name + ':' + PDFFontMetrics::kindName(metrics.kind) + (metrics.isApproximate ? "~" : ""));
    fonts.sort();
    lines.append(QStringLiteral("[/%1] ops=%2 fonts={%3}")
                     .arg(s.path.join('/'))
                     .arg(s.operations.size())
                     .arg(fonts.join(',')));
    for (const auto& [name, child] : s.children)
        describeTree(*child, lines);
}

// Puts the requested regions beside some glyph rectangles actually located, so a mismatch of
// coordinates can be told apart from fonts that are not supported or text that was not found at
// all.
void logZeroRemoval(const QList<QRectF>& regions, const std::vector<LocatedRecord>& records,
                    const LocatableStream& root)
{
    QByteArrayList regionTexts;
    for (const QRectF& r : regions)
        regionTexts.append(rectText(r));
    int supported = 0;
    QByteArrayList samples;
    for (const LocatedRecord& record : records) {
        if (record.op.fontSupported)
            ++supported;
        for (const ShowItem& item : record.op.items) {
            const auto* g = std::get_if<LocatedGlyph>(&item);
            // Only the first three rectangles are kept, which bounds the log line on a page with
            // thousands of glyphs.
            if (g && g->rect && samples.size() < 3)
                samples.append(rectText(*g->rect));
        }
    }
    QStringList tree;
    describeTree(root, tree);
    davuLog("[TextEdit]", "0 glyphs in the erased regions. regions=%s | shows=%d (supported=%d) | sampleGlyphRects=%s | %s",
            regionTexts.join(' ').constData(), int(records.size()), supported, samples.join(' ').constData(),
            tree.join(QStringLiteral(" | ")).toUtf8().constData());
}

// Follows form names down from the page; an empty path gives the root itself. The pointer belongs
// to the tree and lives no longer than it does.
const LocatableStream* streamAt(const LocatableStream& root, const QStringList& path)
{
    const LocatableStream* s = &root;
    for (const QString& name : path) {
        auto it = s->children.find(name);
        if (it == s->children.end() || !it->second)
            return nullptr;
        s = it->second.get();
    }
    return s;
}

bool isEmptyRequest(const PDFTextEditEngine::EditRequest& r)
{
    const bool noCover = !r.cover || r.cover->rects.isEmpty();
    // QTextDocument counts a closing paragraph separator, so an empty document reports 1 and "abc"
    // reports 4. Hence the subtraction here and in apply().
    const bool noText = !r.patchText || r.patchText->characterCount() - 1 < 1;
    return r.removeRegions.isEmpty() && noCover && noText;
}

} // namespace

// Puts all rectangles into one path and fills it once. Normalizing gives them the same direction,
// so under the nonzero rule of "f" overlapping rectangles stay filled. The q and Q keep the fill
// colour from reaching the text drawn afterwards.
QByteArray PDFTextEditEngine::coverText(const CoverPatch& cover)
{
    // White is the cover colour when the request holds an invalid one.
    float r = 1, g = 1, b = 1;
    const QColor rgb = cover.color.toRgb();
    if (rgb.isValid())
        rgb.getRgbF(&r, &g, &b);
    auto channel = [](float v) { return formatPDFNumber(std::clamp(double(v), 0.0, 1.0)); };
    QByteArray out = "q " + channel(r) + " " + channel(g) + " " + channel(b) + " rg\n";
    for (const QRectF& rect : cover.rects) {
        const QRectF n = rect.normalized();
        if (n.width() > 0.01 && n.height() > 0.01)
            out += formatPDFNumber(n.x()) + " " + formatPDFNumber(n.y()) + " " + formatPDFNumber(n.width()) + " "
                + formatPDFNumber(n.height()) + " re\n";
    }
    out += "f\nQ\n";
    return out;
}

Result<QByteArray, Failure> PDFTextEditEngine::apply(const EditRequest& request, const QByteArray& data)
{
    using R = Result<QByteArray, Failure>;
    if (isEmptyRequest(request))
        return R::failure(EngineError::emptyRequest);
    auto parsed = PDFRawFile::parse(data);
    if (!parsed.ok())
        return R::failure(parsed.error());
    const PDFRawFile& raw = parsed.value();
    // The index is checked against both readers, since each builds its own list of pages and the
    // two counts need not agree on a damaged file.
    if (request.pageIndex < 0 || request.pageIndex >= int(raw.pages().size()))
        return R::failure(EngineError::pageNotFound);
    auto document = PdfDocument::openData(data);
    if (!document.ok() || request.pageIndex >= document.value().pageCount())
        return R::failure(EngineError::cgOpenFailed);

    const PDFRawFile::Page& rawPage = raw.pages()[size_t(request.pageIndex)];
    PDFIncrementalWriter writer(raw, data);
    TextEditForms forms(raw, writer, rawPage.dict);

    auto tree = readPageForEditing(document.value(), request.pageIndex);
    if (!tree.ok())
        return R::failure(tree.error());
    const LocatableStream& root = *tree.value();
    // Starts as the unedited page, so a request that only covers, only adds text or only hits
    // glyphs in forms still writes the full page content.
    QByteArray content = root.data;

    if (!request.removeRegions.isEmpty()) {
        const std::vector<LocatedRecord> records = TextRunLocator::locate(root, QTransform());
        // Removal starts from a stream's original data, so all show operators of one stream must
        // go into a single call; a second call would bring back what the first one removed.
        std::map<QStringList, std::vector<LocatedShowOp>> groups;
        for (const LocatedRecord& record : records)
            groups[record.path].push_back(record.op);
        int total = 0;
        for (const auto& [path, ops] : groups) {
            const LocatableStream* stream = streamAt(root, path);
            if (!stream)
                continue;
            GlyphRemovalResult removed = removeGlyphsInRegions(stream->data, ops, request.removeRegions);
            if (removed.removed < 1)
                continue;
            total += removed.removed;
            // The page's own content is held back for the wrapping below, while a changed form is
            // written at once. Streams without a hit are not rewritten.
            if (path.isEmpty()) {
                content = removed.data;
            } else {
                auto written = forms.writeBack(path, removed.data);
                if (!written.ok())
                    return R::failure(written.error());
            }
        }
        // Fails before any cover is drawn, so text that is still in the file is not merely hidden.
        if (total < 1) {
            logZeroRemoval(request.removeRegions, records, root);
            return R::failure(EngineError::fontUnsupported);
        }
    }

    // The page content may leave its graphics state changed (Qt's writer
    // ends with a flipped matrix and no Q), which would turn the cover and
    // the replacement text drawn after it. So it runs inside q ... Q, with
    // its own unclosed q closed first.
    ContentStreamReader balance;
    // The depth is counted on the operations read before the removal, so it fits the edited
    // content only while glyph removal leaves each q and Q in place.
    balance.read(root.operations);
    // With two unclosed q in the page this appends three Q: two for the page's own and one for the
    // q added in front.
    content = "q\n" + content + '\n' + QByteArray("Q\n").repeated(balance.saveDepth() + 1);
    PDFRawArray contents;
    const int64_t main = writer.addObject(PDFIncrementalWriter::flateStream(content, {}));
    // The order in this array is the drawing order: page, cover, replacement text.
    contents.push_back(PDFRawObject::makeReference(main, 0));

    if (request.cover && !request.cover->rects.isEmpty()) {
        const int64_t cover = writer.addObject(PDFRawObject::makeStream({}, coverText(*request.cover)));
        contents.push_back(PDFRawObject::makeReference(cover, 0));
    }

    // A frame of 1 point or narrower leaves the text out, while the removal and the cover still go
    // ahead.
    if (request.patchText && request.patchText->characterCount() - 1 >= 1 && request.patchFrame.width() > 1.0) {
        const QRectF frame = request.patchFrame;
        // A failed render is passed on as empty bytes, so the result of the parse decides what
        // happens next.
        const QByteArray mini = renderMiniPDF(*request.patchText, frame.width(), frame.height()).value_or(QByteArray());
        auto miniFile = PDFRawFile::parse(mini);
        if (!miniFile.ok())
            return R::failure(miniFile.error());
        MiniPDFObjectMap map;
        auto imported = importMiniPDFPage(0, miniFile.value(), writer, map);
        if (!imported.ok())
            return R::failure(imported.error());
        const int64_t formNumber = imported.value();
        // Built from the form's object number, so forms with different numbers get different
        // names: object 57 becomes VxTEP57.
        const std::string name = "VxTEP" + std::to_string(formNumber);
        // Only moves the form's origin to the frame's x and y, without scaling, because the text
        // was already laid out at the frame's size.
        const QByteArray draw = "q 1 0 0 1 " + formatPDFNumber(frame.x()) + " " + formatPDFNumber(frame.y())
            + " cm /" + QByteArray::fromStdString(name) + " Do Q\n";
        const int64_t drawNumber = writer.addObject(PDFRawObject::makeStream({}, draw));
        contents.push_back(PDFRawObject::makeReference(drawNumber, 0));
        auto added = forms.addPageXObject(name, formNumber);
        if (!added.ok())
            return R::failure(added.error());
    }

    // Must be taken after the last writeBack() and addPageXObject(), or their changes to the page
    // would be lost.
    PDFRawDictionary pageDict = forms.pageDictionary();
    pageDict.insert_or_assign("Contents", PDFRawObject::makeArray(std::move(contents)));
    // Keeps the page's object number, so references to the page from elsewhere in the file still
    // hold.
    writer.replaceObject(PDFRawObject::makeDictionary(std::move(pageDict)), rawPage.objNum);
    return writer.finish();
}

} // namespace davu
