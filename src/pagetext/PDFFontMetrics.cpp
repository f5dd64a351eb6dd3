/*
 * Turns PDF font dictionaries into width tables and vertical extents. fonts() walks a /Font
 * dictionary and passes its entries to forFontDictionary(), which picks a reader by /Subtype.
 * Simple and composite fonts take their vertical reach from the descriptor through
 * ascentDescent(), while Type 3 fonts use their own box and matrix. A composite font whose
 * encoding or descendant cannot be read yields unsupported() rather than an estimate.
 */
#include "pagetext/PDFFontMetrics.h"

#include "pagetext/CMapParser.h"
#include "platform/pdf/PdfFontWidths.h"
#include "platform/pdf/PdfObject.h"

#include <cmath>

namespace davu {

namespace {

std::optional<int64_t> firstChar(const PdfObject& font)
{
    return font.get(u"FirstChar").toInteger();
}

// A /W code as an integer, refusing values no 64-bit integer holds.
std::optional<int64_t> truncatedCode(double v)
{
    // Casting NaN or an out-of-range double to an integer is undefined behaviour; these limits lie
    // just inside the 64-bit range of about 9.22e18.
    if (!std::isfinite(v) || v <= -9.2e18 || v >= 9.2e18)
        return std::nullopt;
    return int64_t(std::trunc(v));
}

} // namespace

const PDFFontMetrics& PDFFontMetrics::unsupported()
{
    // Built once, on the first call, with initialisation that is thread-safe in C++; the returned
    // reference stays valid afterwards.
    static const PDFFontMetrics value = [] {
        PDFFontMetrics m;
        m.kind = Kind::unsupported;
        m.defaultWidth = 500;
        m.ascent = 800;
        m.descent = -200;
        m.isApproximate = true;
        return m;
    }();
    return value;
}

QString PDFFontMetrics::kindName(Kind kind)
{
    switch (kind) {
    case Kind::simple: return QStringLiteral("simple");
    case Kind::cid: return QStringLiteral("cid");
    case Kind::unsupported: break;
    }
    return QStringLiteral("unsupported");
}

PDFFontMetrics::AscentDescent PDFFontMetrics::ascentDescent(const PdfObject& dict)
{
    AscentDescent out;
    const PdfObject descriptor = dict.get(u"FontDescriptor");
    if (!descriptor.isDictionary())
        return out;
    const double a = descriptor.get(u"Ascent").toNumber().value_or(0);
    const double d = descriptor.get(u"Descent").toNumber().value_or(0);
    // A stated 0 is treated like a missing value, so glyph boxes do not lose their height.
    // missingWidth stays optional instead, because readSimple() tells an explicit 0 from an absent
    // entry.
    out.ascent = a == 0 ? 800 : a;
    out.descent = d == 0 ? -200 : d;
    out.missingWidth = descriptor.get(u"MissingWidth").toNumber();
    return out;
}

PDFFontMetrics PDFFontMetrics::readSimple(const PdfObject& font)
{
    PDFFontMetrics m;
    m.kind = Kind::simple;
    const int64_t first = firstChar(font).value_or(0);
    const PdfObject widths = font.get(u"Widths");
    const bool hasWidths = widths.isArray();
    if (hasWidths) {
        // The code comes from the position in the array, so a non-numeric entry leaves a gap
        // without shifting the rest: with FirstChar 32, entry 2 is code 34 whatever entry 1 holds.
        for (int i = 0; i < widths.size(); ++i) {
            if (auto w = widths.at(i).toNumber())
                m.widths[first + i] = *w;
        }
    }
    m.isApproximate = !hasWidths;
    const AscentDescent ad = ascentDescent(font);
    m.ascent = ad.ascent;
    m.descent = ad.descent;
    // This applies to codes that have no entry in the table. An explicit MissingWidth wins;
    // otherwise it is 0 beside a /Widths array and 500 without one.
    m.defaultWidth = ad.missingWidth ? *ad.missingWidth : (hasWidths ? 0 : 500);
    // Without /Widths (a standard font left out, as Ghostscript writes
    // Helvetica) the glyphs are as wide as the face that draws them: one
    // default for all of them places a line's later glyphs off their marks,
    // out of the region an edit removes.
    if (!hasWidths) {
        if (const std::optional<QList<double>> measured = PdfFontWidths::simpleFont(font)) {
            // The measured list is indexed by the code itself, so FirstChar plays no part here.
            // Codes beyond its end still use defaultWidth.
            for (int code = 0; code < measured->size(); ++code)
                m.widths[code] = measured->at(code);
            m.isApproximate = false;
        }
    }
    return m;
}

PDFFontMetrics PDFFontMetrics::readType3(const PdfObject& font)
{
    PDFFontMetrics m;
    m.kind = Kind::simple;
    // Type 3 widths and boxes are in the font's own glyph space, and FontMatrix scales them to
    // text space. Entries 0 and 3 are the horizontal and vertical scale; 0.001 is the usual
    // thousandth-unit scale.
    double sx = 0.001, sy = 0.001;
    const PdfObject matrix = font.get(u"FontMatrix");
    if (matrix.isArray() && matrix.size() >= 6) {
        sx = matrix.at(0).toNumber().value_or(0.001);
        sy = matrix.at(3).toNumber().value_or(0.001);
    }
    const int64_t first = firstChar(font).value_or(0);
    const PdfObject widths = font.get(u"Widths");
    if (widths.isArray()) {
        for (int i = 0; i < widths.size(); ++i) {
            // Multiplying by 1000 brings the width to the unit the other readers use: a scale of
            // 0.01 and a width of 50 give 500.
            if (auto w = widths.at(i).toNumber())
                m.widths[first + i] = sx * *w * 1000;
        }
        m.defaultWidth = 0;
        m.isApproximate = false;
    } else {
        m.defaultWidth = 500;
        m.isApproximate = true;
    }
    const PdfObject bbox = font.get(u"FontBBox");
    std::optional<double> lly, ury;
    if (bbox.isArray() && bbox.size() >= 4) {
        lly = bbox.at(1).toNumber();
        ury = bbox.at(3).toNumber();
    }
    if (lly && ury) {
        // Keeps at least one unit above and below the baseline, so a box of [0 0 0 0] gives 1 and
        // -1 instead of a glyph box without height.
        m.ascent = std::max(1.0, sy * *ury * 1000);
        m.descent = std::min(-1.0, sy * *lly * 1000);
    } else {
        m.ascent = 800;
        m.descent = -200;
    }
    return m;
}

PDFFontMetrics PDFFontMetrics::readType0(const PdfObject& font)
{
    std::optional<CMapRanges> cmap;
    const PdfObject encoding = font.get(u"Encoding");
    if (encoding.isName()) {
        // Identity-H is the one predefined CMap accepted. It uses the code as the CID, so cmap
        // stays empty for it; an embedded CMap stream fills cmap instead.
        if (encoding.toName() != QStringLiteral("Identity-H"))
            return unsupported();
    } else if (encoding.isStream()) {
        auto data = encoding.streamData();
        if (!data.ok() || data.value().imageEncoded)
            return unsupported();
        cmap = CMapParser::parse(data.value().data);
        if (!cmap)
            return unsupported();
    } else {
        return unsupported();
    }

    const PdfObject descendants = font.get(u"DescendantFonts");
    if (!descendants.isArray() || descendants.size() < 1)
        return unsupported();
    const PdfObject descendant = descendants.at(0);
    if (!descendant.isDictionary())
        return unsupported();

    PDFFontMetrics m;
    m.kind = Kind::cid;
    // 1000 is the PDF default when DW is absent.
    m.defaultWidth = descendant.get(u"DW").toNumber().value_or(1000);
    const PdfObject w = descendant.get(u"W");
    if (w.isArray()) {
        const int count = w.size();
        int i = 0;
        // /W mixes two forms, "first [w w ...]" and "first last w". For example, [1 [500 600] 10
        // 12 250] gives CID 1 width 500, CID 2 width 600 and CIDs 10 to 12 width 250. The loop
        // stops at the first entry that fits neither form and keeps the widths read so far.
        while (i < count) {
            const auto c = w.at(i).toNumber();
            if (!c)
                break;
            if (i + 1 < count && w.at(i + 1).isArray()) {
                const PdfObject list = w.at(i + 1);
                if (const auto first = truncatedCode(*c)) {
                    for (int j = 0; j < list.size(); ++j) {
                        if (auto width = list.at(j).toNumber())
                            m.widths[*first + j] = *width;
                    }
                }
                i += 2;
                continue;
            }
            if (i + 2 >= count)
                break;
            const auto last = w.at(i + 1).toNumber();
            const auto width = w.at(i + 2).toNumber();
            if (!last || !width)
                break;
            // Bounds the fill loop, so a damaged range cannot add an enormous number of entries.
            // The span is compared as doubles, before any integer conversion. A reversed or
            // overlong range is skipped, but the index still moves past its three items.
            if (*c <= *last && *last - *c < 65536) {
                const auto lo = truncatedCode(*c);
                const auto hi = truncatedCode(*last);
                if (lo && hi) {
                    for (int64_t code = *lo; code <= *hi; ++code)
                        m.widths[code] = *width;
                }
            }
            i += 3;
        }
    }
    // In a composite font the descriptor belongs to the descendant, not to the Type0 dictionary.
    const AscentDescent ad = ascentDescent(descendant);
    m.ascent = ad.ascent;
    m.descent = ad.descent;
    m.isApproximate = false;
    m.cmap = std::move(cmap);
    return m;
}

PDFFontMetrics PDFFontMetrics::forFontDictionary(const PdfObject& font)
{
    const QString subtype = font.get(u"Subtype").toName().value_or(QString());
    if (subtype == QLatin1String("Type0"))
        return readType0(font);
    // These subtypes share the FirstChar, Widths and FontDescriptor layout that readSimple()
    // expects.
    if (subtype == QLatin1String("Type1") || subtype == QLatin1String("TrueType") || subtype == QLatin1String("MMType1"))
        return readSimple(font);
    if (subtype == QLatin1String("Type3"))
        return readType3(font);
    return unsupported();
}

std::map<QString, PDFFontMetrics> PDFFontMetrics::fonts(const PdfObject& resources)
{
    // This cache lasts for one call; pass a map to the other overload to reuse measurements across
    // several resource dictionaries.
    std::map<int, PDFFontMetrics> measured;
    return fonts(resources, measured);
}

std::map<QString, PDFFontMetrics> PDFFontMetrics::fonts(const PdfObject& resources,
                                                        std::map<int, PDFFontMetrics>& measured)
{
    std::map<QString, PDFFontMetrics> out;
    if (!resources.isDictionary())
        return out;
    const PdfObject fontDict = resources.get(u"Font");
    if (!fontDict.isDictionary())
        return out;
    for (const QString& key : fontDict.keys()) {
        const PdfObject font = fontDict.get(key);
        if (!font.isDictionary())
            continue;
        const int number = font.objectNumber();
        // Zero marks a font without an object number of its own. Caching it would give every such
        // font the metrics of the first one.
        if (number == 0) {
            out[key] = forFontDictionary(font);
            continue;
        }
        auto known = measured.find(number);
        // Unsupported results are cached too. The key is the object number alone, so one map must
        // serve one document: another document can use the same number for a different font.
        if (known == measured.end())
            known = measured.emplace(number, forFontDictionary(font)).first;
        out[key] = known->second;
    }
    return out;
}

PdfObject pageResources(const PdfPage& page)
{
    return PdfObject::pageResources(page);
}

} // namespace davu
