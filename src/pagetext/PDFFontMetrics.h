#pragma once

#include "pagetext/CMapRanges.h"

#include <QString>
#include <map>
#include <optional>

namespace davu {

class PdfObject;
class PdfPage;

// What the text locator needs of one font: code widths, the vertical reach
// of its glyphs and whether it can be edited at all. Widths, ascent and
// descent are in thousandths of text space.
struct PDFFontMetrics {
    enum class Kind { simple, cid, unsupported };

    Kind kind = Kind::unsupported;
    double defaultWidth = 500;
    std::map<int64_t, double> widths; // per code (simple) or per CID (composite)
    double ascent = 800;
    double descent = -200;
    bool isApproximate = true; // no /Widths: every code measured with the default
    std::optional<CMapRanges> cmap;

    bool operator==(const PDFFontMetrics&) const = default;

    // The fallback for fonts that cannot be measured.
    static const PDFFontMetrics& unsupported();

    // Metrics of every font dictionary in a resources dictionary's /Font,
    // keyed by resource name.
    static std::map<QString, PDFFontMetrics> fonts(const PdfObject& resources);
    // The same, with font objects already measured kept in `measured` by
    // object number, so a font listed by many resources is read once.
    static std::map<QString, PDFFontMetrics> fonts(const PdfObject& resources, std::map<int, PDFFontMetrics>& measured);
    static PDFFontMetrics forFontDictionary(const PdfObject& font);

    static PDFFontMetrics readSimple(const PdfObject& font);
    static PDFFontMetrics readType3(const PdfObject& font);
    static PDFFontMetrics readType0(const PdfObject& font);

    struct AscentDescent {
        double ascent = 800;
        double descent = -200;
        std::optional<double> missingWidth;
    };
    static AscentDescent ascentDescent(const PdfObject& dict);

    static QString kindName(Kind kind);
};

// The page's /Resources, inherited through /Parent; null when none.
PdfObject pageResources(const PdfPage& page);

} // namespace davu
