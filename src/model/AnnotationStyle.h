#pragma once

#include "model/AnyAnnotation.h"

#include <QString>
#include <optional>

namespace davu {

// The look of one annotation, as copied by copy-style and given to others by paste-style,
// also across kinds. Every field is optional: a style carries only what its source had and
// a target takes only what it understands. Held in memory only, never stored.
struct AnnotationStyle {
    std::optional<AnnotationType> sourceType;
    std::optional<QString> color;
    std::optional<double> opacity;
    std::optional<double> lineWidth;
    std::optional<BorderStyle> borderStyle;
    // With fillColor absent, a fill that is removed.
    bool hasFill = false;
    std::optional<QString> fillColor;
    std::optional<HatchPattern> hatchPattern;
    std::optional<ArrowEndStyle> arrowEndStyle;
    std::optional<QString> fontName;
    std::optional<double> fontSize;
    std::optional<FontWeight> fontWeight;
    std::optional<bool> isItalic;
    std::optional<TextAlignment> textAlignment;
    std::optional<TextVerticalAlignment> verticalAlignment;
    // With backgroundColor absent, a background that is removed.
    bool hasBackground = false;
    std::optional<QString> backgroundColor;
    // Border colour, width and dash of a text box are part of the style.
    bool hasBorder = false;
    std::optional<QString> borderColor;
    std::optional<double> borderWidth;
    std::optional<double> labelFontSize;

    bool operator==(const AnnotationStyle&) const = default;

    // Whether an annotation's colour takes part in copying and pasting styles: pictures
    // (images, stamps, stickers, charts, picture signatures) keep their own colour.
    static bool takesColor(const AnyAnnotation& annotation);
    // The style of the annotation; the empty style for none.
    static AnnotationStyle capture(const std::optional<AnyAnnotation>& annotation);
    // Gives the style to the annotation in place; true when any field changed. Does not look
    // at the lock and does not stamp modifiedAt: the store does both.
    bool apply(AnyAnnotation& target) const;
};

} // namespace davu
