#pragma once

#include "model/AnyAnnotation.h"
#include "model/MeasureScale.h"
#include "model/ToolDefaults.h"

#include <QString>
#include <optional>
#include <vector>

namespace davu {

// The values the inspector shows for its subject: the tool's defaults, overwritten by
// the fields the subject's kind carries.
struct InspectorResolved {
    std::optional<QString> textColor;
    std::optional<QString> color;
    std::optional<QString> fill; // none: no fill
    BorderStyle border = BorderStyle::solid;
    HatchPattern hatch = HatchPattern::none;
    ArrowEndStyle arrow = ArrowEndStyle::none;
    double thickness = 2;
    double opacity = 1;
    QString fontName = QStringLiteral("Helvetica");
    double fontSize = 16;
    FontWeight weight = FontWeight::regular;
    bool italic = false;
    TextAlignment alignment = TextAlignmentCode::center;
    NoteIconType noteIcon = NoteIconType::comment;
    TextVerticalAlignment vAlign = TextVerticalAlignment::middle;

    bool operator==(const InspectorResolved&) const = default;
};

// What the panel shows once its store is gone.
InspectorResolved storelessResolvedValues();
// The tool defaults D, then the fields of the subject's kind (when there is a subject).
InspectorResolved resolveInspectorValues(const ToolDefaults& defaults, const AnyAnnotation* subject);

// The palette of every colour row, in order.
const std::vector<QString>& inspectorPalette();
// The fonts of the font tiles, in order.
const std::vector<QString>& inspectorFonts();

// The swatch a colour marks: the first whose hex equals it ignoring case; a swatch
// without colour matches only "no colour". None when nothing matches.
std::optional<size_t> matchingSwatchIndex(const std::vector<std::optional<QString>>& swatches,
                                          const std::optional<QString>& hex);
// The horizontal alignment tile (0 left, 1 centre, 2 right) of any stored alignment.
int alignmentTileIndex(TextAlignment alignment);

// Pill texts: "2 pt", "2.5 pt" (locale decimal sign); "40%".
QString formatPoints(double value);
QString opacityPillText(double opacity);
// The measuring-scale button: "1:" and the scale's factor, " · ", the scale's text.
QString measureScaleButtonText(const MeasureScale& scale);

} // namespace davu
