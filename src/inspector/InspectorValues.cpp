/*
 * Works out what the inspector's controls display: the tool defaults overlaid with an annotation's
 * own fields, the fixed colour and font lists, the swatch or tile that matches a value, and the
 * texts of the number pills. Apart from the two lists, which are built on first use and then stay
 * constant, the functions keep no state.
 */
#include "inspector/InspectorValues.h"

#include <cmath>

namespace davu {

InspectorResolved storelessResolvedValues()
{
    InspectorResolved r;
    // Only this colour is set. The struct's initialisers supply the rest, so text colour and fill
    // stay empty, thickness is 2 and opacity is 1.
    r.color = QStringLiteral("#000000");
    return r;
}

InspectorResolved resolveInspectorValues(const ToolDefaults& d, const AnyAnnotation* subject)
{
    InspectorResolved r;
    // A tool has one colour, which seeds both text and stroke; a text box separates them again
    // below.
    r.textColor = d.color;
    r.color = d.color;
    r.fill = d.fillColor;
    r.border = d.borderStyle;
    r.hatch = d.hatchPattern;
    r.arrow = d.arrowEndStyle;
    r.thickness = d.lineWidth;
    r.opacity = d.opacity;
    r.fontName = d.fontName;
    r.fontSize = d.fontSize;
    r.weight = d.fontWeight;
    r.italic = d.isItalic;
    r.alignment = d.textAlignment;
    r.noteIcon = d.noteIcon;
    r.vAlign = d.verticalAlignment;
    if (!subject)
        return r;

    // The branch is picked at compile time for each annotation type, so a branch may name fields
    // that other types lack. Whatever it leaves out keeps the tool default: with a default
    // thickness of 4, a text markup shows its own colour and opacity but still 4.
    std::visit(
        [&r](const auto& a) {
            using K = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<K, InkAnnotation> || std::is_same_v<K, SignatureAnnotation>) {
                r.color = a.color;
                r.thickness = a.lineWidth;
                r.opacity = a.opacity;
            } else if constexpr (std::is_same_v<K, ShapeAnnotation>) {
                r.color = a.color;
                r.fill = a.fillColor;
                r.border = a.borderStyle;
                r.hatch = a.hatchPattern;
                r.arrow = a.arrowEndStyle;
                r.thickness = a.lineWidth;
                r.opacity = a.opacity;
            } else if constexpr (std::is_same_v<K, PolyShapeAnnotation>) {
                // Hatch and arrow are not taken from this kind, so they stay at the tool's
                // defaults.
                r.color = a.color;
                r.fill = a.fillColor;
                r.border = a.borderStyle;
                r.thickness = a.lineWidth;
                r.opacity = a.opacity;
            } else if constexpr (std::is_same_v<K, FreeTextAnnotation>) {
                // For text the annotation's main colour is that of the letters, and the stroke
                // slot takes the border's colour.
                r.textColor = a.color;
                r.color = a.borderColor;
                r.fill = a.backgroundColor;
                r.border = a.borderStyle;
                r.fontName = a.fontName;
                r.fontSize = a.fontSize;
                r.weight = a.fontWeight;
                r.italic = a.isItalic;
                r.alignment = a.textAlignment;
                // A box with no stored vertical alignment shows middle, even when the tool's
                // default is another.
                r.vAlign = a.verticalAlignment.value_or(TextVerticalAlignment::middle);
                r.opacity = a.opacity;
            } else if constexpr (std::is_same_v<K, TextMarkupAnnotation>) {
                r.color = a.color;
                r.opacity = a.opacity;
            } else if constexpr (std::is_same_v<K, StickyNoteAnnotation>) {
                r.color = a.color;
                r.noteIcon = a.iconType;
                r.opacity = a.opacity;
            } else if constexpr (std::is_same_v<K, MeasureAnnotation>) {
                r.color = a.color;
                r.fill = a.fillColor;
                r.border = a.borderStyle;
                r.thickness = a.lineWidth;
                // The font size slot shows the size of the measurement's label.
                r.fontSize = a.labelFontSize;
                r.opacity = a.opacity;
            } else if constexpr (std::is_same_v<K, ImageAnnotation> || std::is_same_v<K, StampAnnotation>
                                 || std::is_same_v<K, StickerAnnotation> || std::is_same_v<K, ChartAnnotation>) {
                r.opacity = a.opacity;
            }
            // Links, redactions, voice notes and attachments show the tool defaults.
        },
        subject->value());
    return r;
}

const std::vector<QString>& inspectorPalette()
{
    static const std::vector<QString> palette{
        QStringLiteral("#000000"), QStringLiteral("#EF4444"), QStringLiteral("#F59E0B"),
        QStringLiteral("#22C55E"), QStringLiteral("#2D5BFF"), QStringLiteral("#7C3AED"),
        QStringLiteral("#EC4899"), QStringLiteral("#06B6D4"), QStringLiteral("#EAB308")};
    return palette;
}

const std::vector<QString>& inspectorFonts()
{
    // The order matters: a font's position here is the index its tile reports when clicked.
    static const std::vector<QString> fonts{QStringLiteral("Helvetica"), QStringLiteral("Times New Roman"),
                                            QStringLiteral("Courier"),   QStringLiteral("Arial"),
                                            QStringLiteral("Georgia"),   QStringLiteral("Verdana")};
    return fonts;
}

std::optional<size_t> matchingSwatchIndex(const std::vector<std::optional<QString>>& swatches,
                                          const std::optional<QString>& hex)
{
    for (size_t i = 0; i < swatches.size(); ++i) {
        const auto& s = swatches[i];
        // Two absent colours match, which is how "no fill" finds its swatch. An absent one never
        // equals a hex, so "#ef4444" skips it and goes on to "#EF4444".
        if (!s && !hex)
            return i;
        if (s && hex && s->toUpper() == hex->toUpper())
            return i;
    }
    return std::nullopt;
}

int alignmentTileIndex(TextAlignment alignment)
{
    if (alignment == TextAlignmentCode::center)
        return 1;
    if (alignment == TextAlignmentCode::right)
        return 2;
    // Left and every other stored value share the first tile, so the result is always a valid
    // index.
    return 0;
}

QString formatPoints(double value)
{
    QString text = formatNumber(1, 0, value);
    // Fallback for when formatting yields nothing: the fraction is dropped, and NaN or infinity
    // becomes 0 because converting those to an integer is undefined.
    if (text.isEmpty())
        text = QString::number(std::isfinite(value) ? qint64(value) : 0);
    return text + QStringLiteral(" pt");
}

QString opacityPillText(double opacity)
{
    const double percent = opacity * 100;
    // Rounds to the nearest whole percent, halves away from zero: 0.125 gives 12.5 and shows
    // "13%". NaN and infinity show "0%".
    return QString::number(std::isfinite(percent) ? std::llround(percent) : 0) + QLatin1Char('%');
}

QString measureScaleButtonText(const MeasureScale& scale)
{
    const double f = scale.factor();
    // Small factors get the finer format: 2.5 passes 3 as the first argument, while 10 and above
    // pass 1.
    return QStringLiteral("1:") + formatNumber(f >= 10 ? 1 : 3, 0, f) + QStringLiteral(" · ")
           + scale.displayText();
}

} // namespace davu
