#include "pagetext/TextRunLocator.h"

#include <stack>

namespace davu {

namespace {

std::optional<double> num(const PDFRawObject& o)
{
    return o.numberValue();
}

// The last six operands as numbers, when there are at least six and all are.
std::optional<QTransform> lastSixMatrix(const std::vector<PDFRawObject>& ops)
{
    if (ops.size() < 6)
        return std::nullopt;
    double v[6];
    for (size_t i = 0; i < 6; ++i) {
        auto n = num(ops[ops.size() - 6 + i]);
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    return QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

double firstOr(const std::vector<PDFRawObject>& ops, double fallback)
{
    if (ops.empty())
        return fallback;
    return num(ops[0]).value_or(fallback);
}

bool fontSupported(const TextRunLocator::GState& gs, const std::map<QString, PDFFontMetrics>& fonts)
{
    if (!gs.fontName || gs.fontSize == 0)
        return false;
    auto it = fonts.find(*gs.fontName);
    return it != fonts.end() && it->second.kind != PDFFontMetrics::Kind::unsupported;
}

void walk(const LocatableStream& stream, const QTransform& base, std::vector<LocatedRecord>& out)
{
    TextRunLocator::GState gs;
    gs.ctm = base;
    std::stack<TextRunLocator::GState> saved;
    QTransform tm, tlm;

    auto nextLine = [&] {
        tlm = QTransform::fromTranslate(0, -gs.leading) * tlm;
        tm = tlm;
    };

    for (size_t index = 0; index < stream.operations.size(); ++index) {
        const ContentOperation& op = stream.operations[index];
        const auto& ops = op.operands;
        const std::string& name = op.name;
        std::optional<ShowOpKind> kind;
        std::vector<ShowItem> items;

        if (name == "q") {
            saved.push(gs);
        } else if (name == "Q") {
            if (!saved.empty()) {
                gs = saved.top();
                saved.pop();
            }
        } else if (name == "cm") {
            if (auto m = lastSixMatrix(ops))
                gs.ctm = *m * gs.ctm;
        } else if (name == "Do") {
            if (!ops.empty() && ops.back().isName()) {
                auto it = stream.children.find(QString::fromStdString(ops.back().name()));
                if (it != stream.children.end() && it->second)
                    walk(*it->second, it->second->matrix * gs.ctm, out);
            }
        } else if (name == "BT") {
            tm = tlm = QTransform();
        } else if (name == "Tf") {
            if (ops.size() >= 2) {
                const PDFRawObject& fontOp = ops[ops.size() - 2];
                gs.fontName = fontOp.isName() ? std::optional<QString>(QString::fromStdString(fontOp.name()))
                                              : std::nullopt;
                gs.fontSize = num(ops.back()).value_or(0);
            }
        } else if (name == "Td" || name == "TD") {
            if (ops.size() >= 2) {
                auto tx = num(ops[0]);
                auto ty = num(ops[1]);
                if (tx && ty) {
                    if (name == "TD")
                        gs.leading = -*ty;
                    tlm = QTransform::fromTranslate(*tx, *ty) * tlm;
                    tm = tlm;
                }
            }
        } else if (name == "Tm") {
            if (auto m = lastSixMatrix(ops))
                tm = tlm = *m;
        } else if (name == "T*") {
            nextLine();
        } else if (name == "TL") {
            gs.leading = firstOr(ops, 0);
        } else if (name == "Tc") {
            gs.charSpacing = firstOr(ops, 0);
        } else if (name == "Tw") {
            gs.wordSpacing = firstOr(ops, 0);
        } else if (name == "Tz") {
            gs.hScale = firstOr(ops, 100);
        } else if (name == "Ts") {
            gs.rise = firstOr(ops, 0);
        } else if (name == "Tr") {
            gs.renderMode = int(firstOr(ops, 0));
        } else if (name == "Tj") {
            if (!ops.empty() && ops[0].isString()) {
                items = TextRunLocator::decodeShowString(ops[0].string(), gs, stream.fonts, tm);
                kind = ShowOpKind{};
            }
        } else if (name == "TJ") {
            if (!ops.empty() && ops[0].isArray()) {
                for (const PDFRawObject& element : ops[0].array()) {
                    if (auto n = num(element); n && (element.isInteger() || element.isReal())) {
                        items.emplace_back(*n);
                        tm = QTransform::fromTranslate(-*n / 1000 * gs.fontSize * gs.hScale / 100, 0) * tm;
                    } else if (element.isString()) {
                        auto glyphs = TextRunLocator::decodeShowString(element.string(), gs, stream.fonts, tm);
                        items.insert(items.end(), glyphs.begin(), glyphs.end());
                    }
                }
                kind = ShowOpKind{};
            }
        } else if (name == "'") {
            if (!ops.empty() && ops[0].isString()) {
                nextLine();
                items = TextRunLocator::decodeShowString(ops[0].string(), gs, stream.fonts, tm);
                kind = ShowOpKind{ShowOpKindTag::nextLine, 0, 0};
            }
        } else if (name == "\"") {
            if (ops.size() >= 3 && ops[2].isString()) {
                auto aw = num(ops[0]);
                auto ac = num(ops[1]);
                if (aw && ac) {
                    gs.wordSpacing = *aw;
                    gs.charSpacing = *ac;
                    nextLine();
                    items = TextRunLocator::decodeShowString(ops[2].string(), gs, stream.fonts, tm);
                    kind = ShowOpKind{ShowOpKindTag::nextLineWithSpacing, *aw, *ac};
                }
            }
        }

        if (kind) {
            LocatedShowOp rec;
            rec.opIndex = int(index);
            rec.range = op.range;
            rec.kind = *kind;
            rec.items = std::move(items);
            rec.fontSize = gs.fontSize;
            rec.charSpacing = gs.charSpacing;
            rec.wordSpacing = gs.wordSpacing;
            rec.fontSupported = fontSupported(gs, stream.fonts);
            rec.invisible = gs.renderMode == 3 || gs.renderMode == 7;
            out.push_back({stream.path, std::move(rec)});
        }
    }
}

} // namespace

std::vector<LocatedRecord> TextRunLocator::locate(const LocatableStream& stream, const QTransform& base)
{
    std::vector<LocatedRecord> out;
    walk(stream, base, out);
    return out;
}

std::vector<ShowItem> TextRunLocator::decodeShowString(const QByteArray& bytes, const GState& gs,
                                                       const std::map<QString, PDFFontMetrics>& fonts,
                                                       QTransform& tm)
{
    std::vector<ShowItem> items;
    const PDFFontMetrics* font = nullptr;
    if (gs.fontName) {
        auto it = fonts.find(*gs.fontName);
        if (it != fonts.end())
            font = &it->second;
    }
    if (!font || font->kind == PDFFontMetrics::Kind::unsupported || gs.fontSize == 0) {
        LocatedGlyph placeholder;
        placeholder.bytes = bytes;
        placeholder.code = -1;
        items.emplace_back(std::move(placeholder));
        return items;
    }
    const int bpc = font->cmap ? std::max(1, font->cmap->bytesPerCode)
                               : (font->kind == PDFFontMetrics::Kind::cid ? 2 : 1);
    const qsizetype length = bytes.size();
    if (length < bpc)
        return items;
    const double th = gs.hScale / 100;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i + bpc <= length; i += bpc) {
        LocatedGlyph g;
        g.bytes = bytes.mid(i, bpc);
        // Longer codes are composed big-endian like the two-byte ones.
        int64_t code = 0;
        for (int k = 0; k < bpc && k < 7; ++k)
            code = code * 256 + b[i + k];
        g.code = code;
        const int64_t cid = font->cmap ? font->cmap->lookup(code) : code;
        auto w = font->widths.find(cid);
        const double width = w != font->widths.end() ? w->second : font->defaultWidth;
        g.widthGlyphSpace = width;
        g.isSpaceForTw = bpc == 1 && code == 32;
        const QTransform m = QTransform(gs.fontSize * th, 0, 0, gs.fontSize, 0, gs.rise) * tm * gs.ctm;
        const double x1 = width / 1000;
        const double y0 = font->descent / 1000;
        const double y1 = font->ascent / 1000;
        const QPointF p[4] = {m.map(QPointF(0, y0)), m.map(QPointF(x1, y0)), m.map(QPointF(0, y1)),
                              m.map(QPointF(x1, y1))};
        double minX = p[0].x(), maxX = p[0].x(), minY = p[0].y(), maxY = p[0].y();
        for (const QPointF& q : p) {
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
        g.rect = QRectF(minX, minY, maxX - minX, maxY - minY);
        const double tx = (width / 1000 * gs.fontSize + gs.charSpacing + (g.isSpaceForTw ? gs.wordSpacing : 0)) * th;
        tm = QTransform::fromTranslate(tx, 0) * tm;
        items.emplace_back(std::move(g));
    }
    return items;
}

} // namespace davu
