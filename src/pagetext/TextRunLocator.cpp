/*
 * Walks a content stream and the forms it draws, and records each text-showing operator it can
 * read together with its glyphs and their boxes. locate starts a ShowWalk, whose
 * ContentStreamReader holds the graphics and text state and calls the handlers. The handlers get
 * glyphs from decodeShowString, which also moves the text matrix on, and record appends to one
 * list shared with nested walks. Records therefore come in drawing order, a form's standing where
 * its Do is.
 */
#include "pagetext/TextRunLocator.h"

namespace davu {

namespace {

using GState = TextRunLocator::GState;

// Null when no font has been set or the stream's fonts lack the name. The pointer leads into the
// map and is valid only while that entry exists.
const PDFFontMetrics* fontOf(const GState& gs, const std::map<QString, PDFFontMetrics>& fonts)
{
    if (!gs.text.fontName)
        return nullptr;
    auto it = fonts.find(QString::fromStdString(*gs.text.fontName));
    return it != fonts.end() ? &it->second : nullptr;
}

// Tests the same conditions under which decodeShowString returns a placeholder, so the two must be
// changed together.
bool fontSupported(const GState& gs, const std::map<QString, PDFFontMetrics>& fonts)
{
    const PDFFontMetrics* font = fontOf(gs, fonts);
    return font && gs.text.fontSize != 0 && font->kind != PDFFontMetrics::Kind::unsupported;
}

// The show operators of one stream, placed through the reader's state.
class ShowWalk {
public:
    ShowWalk(const LocatableStream& stream, const QTransform& base, std::vector<LocatedRecord>& out)
        : m_stream(stream), m_reader(base), m_out(out)
    {
        // The handlers capture this, so a ShowWalk must not be copied or moved after construction;
        // it is created and run on the spot.
        m_reader.on({"Do"}, [this](const ContentOperation& op) { drawForm(op); });
        m_reader.on({"Tj"}, [this](const ContentOperation& op) { showString(op, ShowOpKind{}); });
        m_reader.on({"'"}, [this](const ContentOperation& op) {
            showString(op, ShowOpKind{ShowOpKindTag::nextLine, 0, 0});
        });
        m_reader.on({"\""}, [this](const ContentOperation& op) { showWithSpacing(op); });
        m_reader.on({"TJ"}, [this](const ContentOperation& op) { showArray(op); });
    }

    void run() { m_reader.read(m_stream.operations); }

private:
    void drawForm(const ContentOperation& op)
    {
        if (op.operands.empty() || !op.operands.back().isName())
            return;
        auto it = m_stream.children.find(QString::fromStdString(op.operands.back().name()));
        // Names without a child stream are passed over. The form's matrix applies first and the
        // current matrix after it, hence the order of the product. The nested walk has its own
        // reader, so state set inside the form does not reach this one.
        if (it != m_stream.children.end() && it->second)
            ShowWalk(*it->second, it->second->matrix * m_reader.ctm(), m_out).run();
    }

    std::vector<ShowItem> glyphs(const QByteArray& bytes)
    {
        QTransform tm = m_reader.textMatrix();
        std::vector<ShowItem> items = TextRunLocator::decodeShowString(bytes, m_reader.state(), m_stream.fonts, tm);
        // Without storing the moved matrix, the next string would be placed on top of this one.
        m_reader.setTextMatrix(tm);
        return items;
    }

    void showString(const ContentOperation& op, const ShowOpKind& kind)
    {
        if (!op.operands.empty() && op.operands[0].isString())
            record(op, kind, glyphs(op.operands[0].string()));
    }

    void showWithSpacing(const ContentOperation& op)
    {
        if (op.operands.size() < 3 || !op.operands[2].isString())
            return;
        const GState& gs = m_reader.state();
        // The string is the third operand; the spacings recorded are those in the reader's state,
        // not the operands themselves.
        record(op, ShowOpKind{ShowOpKindTag::nextLineWithSpacing, gs.text.wordSpacing, gs.text.charSpacing},
               glyphs(op.operands[2].string()));
    }

    // Numbers in the array move the text back by thousandths of the font size.
    void showArray(const ContentOperation& op)
    {
        if (op.operands.empty() || !op.operands[0].isArray())
            return;
        const TextState& text = m_reader.state().text;
        std::vector<ShowItem> items;
        for (const PDFRawObject& element : op.operands[0].array()) {
            if (auto n = element.numberValue(); n && (element.isInteger() || element.isReal())) {
                items.emplace_back(*n);
                // With size 12 and scale 100, the number -250 moves the text 3 units forward and
                // 120 moves it 1.44 back.
                const double tx = -*n / 1000 * text.fontSize * text.horizontalScale / 100;
                m_reader.setTextMatrix(QTransform::fromTranslate(tx, 0) * m_reader.textMatrix());
            } else if (element.isString()) {
                auto shown = glyphs(element.string());
                items.insert(items.end(), shown.begin(), shown.end());
            }
        }
        record(op, ShowOpKind{}, std::move(items));
    }

    // Called after the glyphs are decoded. That moves only the text matrix, so the size and
    // spacings read here are the ones the glyphs were placed with. The path names the stream,
    // while index and range find the operator within it.
    void record(const ContentOperation& op, const ShowOpKind& kind, std::vector<ShowItem> items)
    {
        const GState& gs = m_reader.state();
        LocatedShowOp rec;
        rec.opIndex = int(m_reader.operationIndex());
        rec.range = op.range;
        rec.kind = kind;
        rec.items = std::move(items);
        rec.fontSize = gs.text.fontSize;
        rec.charSpacing = gs.text.charSpacing;
        rec.wordSpacing = gs.text.wordSpacing;
        rec.fontSupported = fontSupported(gs, m_stream.fonts);
        // Modes 3 (invisible) and 7 (clip only) paint no glyphs.
        rec.invisible = gs.text.renderMode == 3 || gs.text.renderMode == 7;
        m_out.push_back({m_stream.path, std::move(rec)});
    }

    using TextState = ContentStreamReader::TextState;

    const LocatableStream& m_stream;
    ContentStreamReader m_reader;
    std::vector<LocatedRecord>& m_out;
};

} // namespace

std::vector<LocatedRecord> TextRunLocator::locate(const LocatableStream& stream, const QTransform& base)
{
    std::vector<LocatedRecord> out;
    ShowWalk(stream, base, out).run();
    return out;
}

// tm is both input and output: it comes in at the first glyph's origin and leaves just past the
// last one.
std::vector<ShowItem> TextRunLocator::decodeShowString(const QByteArray& bytes, const GState& gs,
                                                       const std::map<QString, PDFFontMetrics>& fonts,
                                                       QTransform& tm)
{
    std::vector<ShowItem> items;
    const PDFFontMetrics* font = fontOf(gs, fonts);
    if (!font || font->kind == PDFFontMetrics::Kind::unsupported || gs.text.fontSize == 0) {
        // Without usable metrics the whole string becomes one item with code -1, its bytes kept
        // and tm left where it was.
        LocatedGlyph placeholder;
        placeholder.bytes = bytes;
        placeholder.code = -1;
        items.emplace_back(std::move(placeholder));
        return items;
    }
    // A cmap decides the code length, raised to at least 1 because a step of 0 would keep the loop
    // below from ending. Without a cmap, cid fonts use two bytes and others one.
    const int bpc = font->cmap ? std::max(1, font->cmap->bytesPerCode)
                               : (font->kind == PDFFontMetrics::Kind::cid ? 2 : 1);
    const qsizetype length = bytes.size();
    if (length < bpc)
        return items;
    const double th = gs.text.horizontalScale / 100;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i + bpc <= length; i += bpc) {
        LocatedGlyph g;
        g.bytes = bytes.mid(i, bpc);
        // Longer codes are composed big-endian like the two-byte ones.
        int64_t code = 0;
        // Bytes 1 and 65 give 1 * 256 + 65 = 321. Stopping at seven bytes keeps the value within a
        // signed 64-bit integer.
        for (int k = 0; k < bpc && k < 7; ++k)
            code = code * 256 + b[i + k];
        g.code = code;
        const int64_t cid = font->cmap ? font->cmap->lookup(code) : code;
        auto w = font->widths.find(cid);
        const double width = w != font->widths.end() ? w->second : font->defaultWidth;
        g.widthGlyphSpace = width;
        // Word spacing applies to the single-byte code 32 only; a two-byte code with the value 32
        // does not get it.
        g.isSpaceForTw = bpc == 1 && code == 32;
        // Applied from left to right: font size, horizontal scale and rise, then the text matrix,
        // then the current matrix. tm must not yet include this glyph's advance.
        const QTransform m = QTransform(gs.text.fontSize * th, 0, 0, gs.text.fontSize, 0, gs.text.rise) * tm * gs.ctm;
        const double x1 = width / 1000;
        const double y0 = font->descent / 1000;
        const double y1 = font->ascent / 1000;
        const QPointF p[4] = {m.map(QPointF(0, y0)), m.map(QPointF(x1, y0)), m.map(QPointF(0, y1)),
                              m.map(QPointF(x1, y1))};
        // Rotation or skew can make any corner the outermost, so all four are compared to get an
        // upright box.
        double minX = p[0].x(), maxX = p[0].x(), minY = p[0].y(), maxY = p[0].y();
        for (const QPointF& q : p) {
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
        g.rect = QRectF(minX, minY, maxX - minX, maxY - minY);
        const double spacing = gs.text.charSpacing + (g.isSpaceForTw ? gs.text.wordSpacing : 0);
        // Width 500 at size 12 with character spacing 1 and scale 100 advances (6 + 1) * 1 = 7.
        // The scale covers the spacing as well as the width.
        const double tx = (width / 1000 * gs.text.fontSize + spacing) * th;
        // Multiplying from the left moves along the text's own direction, so rotated text advances
        // along its baseline.
        tm = QTransform::fromTranslate(tx, 0) * tm;
        items.emplace_back(std::move(g));
    }
    return items;
}

} // namespace davu
