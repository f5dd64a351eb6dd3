#include "pageedit/TextEditCommit.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace davu {

namespace {

// A paint device of 72 dots per inch: one layout unit is one page point, as
// the page's own writer lays the text out, rather than the screen's density.
QPaintDevice* pointDevice()
{
    static QImage image = [] {
        QImage made(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(72 / 0.0254));
        made.setDotsPerMeterX(dotsPerMeter);
        made.setDotsPerMeterY(dotsPerMeter);
        return made;
    }();
    return &image;
}

// The line distance that spaces lines of `font` `pitch` points apart in a
// patch document. Qt rounds a line's height up to whole units and scales the
// distance by the device's density against the screen's, so both are
// measured on two probe lines here rather than assumed.
double lineDistanceForPitch(const QFont& font, double pitch)
{
    const auto pitchWith = [&font](double distance) {
        QTextDocument probe;
        probe.documentLayout()->setPaintDevice(pointDevice());
        probe.setDocumentMargin(0);
        probe.setUseDesignMetrics(true);
        probe.setDefaultFont(font);
        QTextBlockFormat paragraph;
        paragraph.setLineHeight(distance, QTextBlockFormat::LineDistanceHeight);
        QTextCharFormat format;
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        QTextCursor cursor(&probe);
        cursor.setBlockFormat(paragraph);
        cursor.insertText(QStringLiteral("x") + QChar(QChar::LineSeparator) + QStringLiteral("x"), format);
        probe.setTextWidth(1000);
        probe.documentLayout()->documentSize(); // lays the probe out
        const QTextLayout* lines = probe.firstBlock().layout();
        return lines && lines->lineCount() == 2 ? lines->lineAt(1).y() - lines->lineAt(0).y() : 0.0;
    };
    constexpr double probeDistance = 10;
    const double natural = pitchWith(0);
    const double perUnit = (pitchWith(probeDistance) - natural) / probeDistance;
    return perUnit > 0 ? (pitch - natural) / perUnit : pitch - natural;
}

// A box this much narrower than a line (share of the width, plus a point)
// comes from measuring on screen, not from the user: the line is not wrapped.
constexpr double screenMeasureSlack = 0.05;

// The narrowest box the text is laid out in, in points.
constexpr double minimumPatchWidth = 40;

// The width a box `width` points wide wraps at, for text whose widest line
// is `widest` points long unwrapped.
double wrapWidthFor(double widest, double width)
{
    return widest > width && widest <= width * (1 + screenMeasureSlack) + 1 ? std::ceil(widest) + 1 : width;
}

using Failure = InPageEditFailure;
using EditResult = Result<QByteArray, InPageEditFailure>;

} // namespace

std::shared_ptr<QTextDocument> makePatchDocument(const AttributedText& text, double width)
{
    auto document = std::make_shared<QTextDocument>();
    document->documentLayout()->setPaintDevice(pointDevice());
    document->setDocumentMargin(0);
    // The fonts' own advances, as a reader draws them, not widths rounded to
    // whole dots of the 72-dot device: a line that fit on the page fits here.
    document->setUseDesignMetrics(true);
    if (!text.runs.isEmpty())
        document->setDefaultFont(text.runs.first().font);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    QTextBlockFormat paragraph;
    // The page's pitch: the first font's natural line height in points plus
    // the spacing, as the block measured it.
    if (text.lineSpacing && !text.runs.isEmpty()) {
        const QFont& first = text.runs.first().font;
        paragraph.setLineHeight(lineDistanceForPitch(first, naturalLineHeight(first) + *text.lineSpacing),
                                QTextBlockFormat::LineDistanceHeight);
    }
    QTextCursor cursor(document.get());
    // One layout when the text is in, not one per run: the runs all go into
    // the one paragraph, which every insertion would lay out anew.
    cursor.beginEditBlock();
    cursor.setBlockFormat(paragraph);
    for (const TextRun& run : text.runs) {
        QTextCharFormat format;
        format.setFont(run.font, QTextCharFormat::FontPropertiesAll);
        format.setForeground(run.color.isValid() ? run.color : QColor(Qt::black));
        const QStringList paragraphs = run.text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // A line break, not a new paragraph: Qt leaves extra room after a
            // paragraph, and the page's lines are all one pitch apart.
            if (i > 0)
                cursor.insertText(QString(QChar(QChar::LineSeparator)), format);
            cursor.insertText(paragraphs[i], format);
        }
    }
    cursor.endEditBlock();
    document->setTextWidth(width);
    return document;
}

namespace {

// The text laid out for the page, in a box `width` points wide, and where
// its first baseline lies below the box's top edge.
struct PatchLayout {
    std::shared_ptr<QTextDocument> document;
    double width = 0;
    std::optional<double> firstBaseline;
    // Which of the texts offered was laid out (see patchTexts).
    qsizetype text = 0;
};

// The separators (indices into `edited`) where the page broke the block's
// lines and the edit left the text on both sides alone: those before the
// first changed character and those after the last.
struct KeptBreaks {
    QList<qsizetype> before;
    QList<qsizetype> after;
};

KeptBreaks keptLineBreaks(const PageTextBlock& block, const QString& edited)
{
    KeptBreaks kept;
    const QString original = block.attributedText.string();
    const qsizetype shorter = std::min(original.size(), edited.size());
    qsizetype prefix = 0;
    while (prefix < shorter && original[prefix] == edited[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && original[original.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    for (qsizetype i = 1; i < block.lineStarts.size(); ++i) {
        const qsizetype separator = block.lineStarts[i] - 1;
        if (separator < 0 || separator >= original.size() || !original[separator].isSpace())
            continue;
        if (separator < prefix)
            kept.before.append(separator);
        else if (separator >= original.size() - suffix)
            kept.after.append(separator + edited.size() - original.size());
    }
    return kept;
}

// The text with a line break in place of the space at each of `at`.
AttributedText withLineBreaks(const AttributedText& text, const QList<qsizetype>& at)
{
    AttributedText out;
    out.lineSpacing = text.lineSpacing;
    qsizetype offset = 0;
    for (TextRun run : text.runs) {
        for (const qsizetype index : at) {
            if (index >= offset && index < offset + run.text.size() && run.text[index - offset].isSpace())
                run.text[index - offset] = QLatin1Char('\n');
        }
        offset += run.text.size();
        out.runs.append(run);
    }
    return out;
}

PatchLayout fitPatch(const AttributedText& text, double width, double maxWidth)
{
    PatchLayout layout;
    layout.document = makePatchDocument(text, width);
    // The editor measured the lines on screen; on the page a line it showed
    // whole may come out a little wider and would wrap, unless that would
    // take it onto text beside it.
    layout.document->setTextWidth(1e6);
    if (const double wider = wrapWidthFor(layout.document->idealWidth(), width); wider <= maxWidth)
        width = wider;
    layout.document->setTextWidth(width);
    layout.width = width;
    layout.document->documentLayout()->documentSize(); // lays the text out
    const QTextBlock first = layout.document->firstBlock();
    if (const QTextLayout* lines = first.layout(); lines && lines->lineCount() > 0)
        layout.firstBaseline = lines->position().y() + lines->lineAt(0).y() + lines->lineAt(0).ascent();
    return layout;
}

// True when the layout breaks lines only where the text does.
bool wrapsNowhere(const QTextDocument& document, const AttributedText& text)
{
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout() ? block.layout()->lineCount() : 0;
    return lines == text.string().count(QLatin1Char('\n')) + 1;
}

// The texts to lay out, in order of preference: with the page's own line
// breaks, with those before the edit only, wrapped anew.
QList<AttributedText> patchTexts(const PageTextBlock& block, const AttributedText& edited)
{
    const KeptBreaks kept = keptLineBreaks(block, edited.string());
    QList<AttributedText> texts;
    if (!kept.after.isEmpty())
        texts.append(withLineBreaks(edited, kept.before + kept.after));
    if (!kept.before.isEmpty())
        texts.append(withLineBreaks(edited, kept.before));
    texts.append(edited);
    return texts;
}

// The first of `texts` whose every line fits the box, or else the last.
PatchLayout layOutPatch(const QList<AttributedText>& texts, double width, double maxWidth)
{
    for (qsizetype i = 0;; ++i) {
        PatchLayout layout = fitPatch(texts[i], width, maxWidth);
        layout.text = i;
        if (i + 1 == texts.size() || wrapsNowhere(*layout.document, texts[i]))
            return layout;
    }
}

// Text set in its place, its top edge at `top` (page y) and `height` points
// high.
struct PlacedPatch {
    PatchLayout layout;
    double top = 0;
    double height = 0;
};

// The text no smaller than this share of its size: below it the room is
// clipped instead.
constexpr double smallestScale = 0.1;
// Halvings of the scale in the search for the largest that fits.
constexpr int scaleSteps = 8;
// The page's line breaks are kept in type up to this much smaller than the
// text wrapped anew would fit in.
constexpr double keptBreaksAllowance = 0.8;

// The text at `scale` times its size; with `keepPitch`, its lines as far
// apart as before.
AttributedText scaledText(const AttributedText& text, double scale, bool keepPitch)
{
    if (scale >= 1)
        return text;
    AttributedText scaled = scaleAttributedText(text, scale);
    if (keepPitch && text.lineSpacing && !text.runs.isEmpty())
        scaled.lineSpacing =
            naturalLineHeight(text.runs.first().font) + *text.lineSpacing - naturalLineHeight(scaled.runs.first().font);
    return scaled;
}

// The text laid out in `room` below the frame's top edge: at full size when
// it fits there, else set smaller as a whole, at the largest scale that fits.
PlacedPatch placePatch(const PageTextBlock& block, const TextEditCommitResult& result, double width,
                       const TextRoom& room)
{
    const QRectF& frame = result.pageFrame;
    const QList<AttributedText> texts = patchTexts(block, *result.attributedText);
    const auto place = [&](double scale, bool keepPitch = false) {
        QList<AttributedText> scaled;
        for (const AttributedText& text : texts)
            scaled.append(scaledText(text, scale, keepPitch));
        PlacedPatch placed{layOutPatch(scaled, width, room.maxWidth), frame.bottom(), 0};
        placed.height = std::ceil(placed.layout.document->size().height());
        // When the page said where the first line sat, its baseline stays
        // there (moved with the box), whatever the font's ascent...
        if (!block.baselines.isEmpty() && placed.layout.firstBaseline)
            placed.top =
                block.baselines.first() + (frame.bottom() - block.pageRect.bottom()) + *placed.layout.firstBaseline;
        // ...unless that is over text beside the first line.
        if (room.topLowered)
            placed.top = std::min(placed.top, room.top);
        return placed;
    };
    const auto fits = [&room](const PlacedPatch& placed) { return placed.top - placed.height >= room.bottom - 0.01; };
    PlacedPatch placed = place(1);
    if (fits(placed))
        return placed;
    double fitting = smallestScale;
    double tooLarge = 1;
    std::optional<PlacedPatch> found;
    // First the block as the page broke its lines, in type just small enough
    // for its longest line, its lines where they were if there is room;
    // wrapped anew only when that allows much larger type.
    if (texts.size() > 1) {
        const double widest = makePatchDocument(texts.first(), 1e6)->idealWidth();
        const double keptScale = widest > 0 ? std::clamp(0.999 * width / widest, smallestScale, 1.0) : 1.0;
        std::optional<PlacedPatch> kept;
        for (const bool keepPitch : {true, false}) {
            PlacedPatch tried = place(keptScale, keepPitch);
            if (tried.layout.text == 0 && fits(tried)) {
                kept = std::move(tried);
                break;
            }
        }
        if (kept) {
            const double larger = keptScale / keptBreaksAllowance;
            if (larger >= 1)
                return *kept;
            PlacedPatch rewrapped = place(larger);
            if (!fits(rewrapped))
                return *kept;
            fitting = larger;
            found = std::move(rewrapped);
        }
    }
    if (!found) {
        found = place(fitting);
        if (!fits(*found))
            return *found;
    }
    placed = std::move(*found);
    for (int i = 0; i < scaleSteps; ++i) {
        const double scale = (fitting + tooLarge) / 2;
        PlacedPatch tried = place(scale);
        if (fits(tried)) {
            fitting = scale;
            placed = std::move(tried);
        } else {
            tooLarge = scale;
        }
    }
    return placed;
}

} // namespace

PatchWrap patchWrap(const AttributedText& text, double boxWidth)
{
    const std::shared_ptr<QTextDocument> document = makePatchDocument(text, 1e6);
    const double widest = document->idealWidth();
    return PatchWrap{wrapWidthFor(widest, std::max(boxWidth, minimumPatchWidth)), widest};
}

std::optional<PDFTextEditEngine::EditRequest> makeTextEditRequest(const PageTextBlock& block,
                                                                  const TextEditCommitResult& result,
                                                                  const TextEditSurroundings& around)
{
    const bool hasText = result.attributedText && !result.attributedText->isEmpty();
    if (!block.isScanned && block.lineRects.isEmpty() && !hasText)
        return std::nullopt;
    PDFTextEditEngine::EditRequest request;
    request.pageIndex = block.pageIndex;
    if (!block.isScanned) {
        for (const QRectF& r : block.lineRects)
            request.removeRegions.append(r.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
    std::shared_ptr<QTextDocument> text;
    if (hasText) {
        const QRectF& frame = result.pageFrame;
        const double width = std::max(frame.width(), minimumPatchWidth);
        // Page space is y up: bottom() is the top edge, which stays put. Text
        // in place of page text has the room down to the next text in its
        // way; a new block's text goes where the user typed it.
        TextRoom room;
        room.top = frame.bottom();
        if (!block.lineRects.isEmpty())
            room = roomBelow(frame.left(), frame.bottom(), width, block.lineRects.first().height(), around);
        const PlacedPatch placed = placePatch(block, result, width, room);
        text = placed.layout.document;
        // The box's empty lines too stop at the room's bottom.
        const double height =
            std::min(std::max(frame.height(), placed.height + 4), std::max(1.0, placed.top - room.bottom));
        request.patchFrame = QRectF(frame.left(), placed.top - height, placed.layout.width, height);
        request.patchText = text;
    }
    if (block.isScanned) {
        PDFTextEditEngine::CoverPatch cover;
        for (const QRectF& r : block.lineRects)
            cover.rects.append(r.adjusted(-2, -2, 2, 2));
        if (text && request.patchFrame.width() > 1) {
            const double textWidth = std::min(std::ceil(text->idealWidth()), request.patchFrame.width());
            const double textHeight = std::ceil(text->size().height());
            if (textWidth > 1 && textHeight > 1)
                cover.rects.append(QRectF(request.patchFrame.left() - 2,
                                          request.patchFrame.bottom() - textHeight - 2, textWidth + 4, textHeight + 4));
        }
        cover.color = block.backgroundColor.value_or(QColor(Qt::white));
        request.cover = cover;
    }
    return request;
}

InPageEditRunner::Edit textEditJob(PDFTextEditEngine::EditRequest request, std::optional<QString> password)
{
    return [request = std::move(request), password = std::move(password)](const QByteArray& bytes) -> EditResult {
        auto failure = [](const PDFTextEditEngine::Failure& f) {
            const auto* engine = std::get_if<PDFTextEditEngine::EngineError>(&f);
            const bool font = engine && *engine == PDFTextEditEngine::EngineError::fontUnsupported;
            return EditResult::failure(Failure{font ? Failure::Kind::fontUnsupported : Failure::Kind::failed,
                                               PDFTextEditEngine::description(f)});
        };
        auto opened = PDFTextEditEngine::openNormalized(bytes, password);
        if (!opened.ok())
            return failure(opened.error());
        auto applied = PDFTextEditEngine::apply(request, opened.value().data);
        if (!applied.ok())
            return failure(applied.error());
        return EditResult(applied.value());
    };
}

InPageEditRunner::Edit imageEditJob(PageImageEditAction action, PDFImageEditEngine::LocatedImage image, int pageIndex,
                                    std::optional<QString> password)
{
    return [action = std::move(action), image = std::move(image), pageIndex,
            password = std::move(password)](const QByteArray& bytes) -> EditResult {
        // A protected document is opened with its password, never without.
        auto opened = PDFTextEditEngine::openNormalized(bytes, password);
        if (!opened.ok())
            return EditResult::failure(Failure{Failure::Kind::failed, PDFTextEditEngine::description(opened.error())});
        auto applied = PDFImageEditEngine::apply(action, image.name, image.rect, pageIndex, opened.value().data);
        if (!applied.ok())
            return EditResult::failure(Failure{Failure::Kind::failed, PDFImageEditEngine::description(applied.error())});
        return EditResult(applied.value());
    };
}

} // namespace davu
