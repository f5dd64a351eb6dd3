/*
 * Takes the look of one annotation and writes it onto another, which may be of a different kind.
 * capture fills only the fields the source kind has, and apply walks a matching chain of kinds and
 * writes only what the target can hold. A line width taken from an ink drawing thus reaches a
 * polygon, while a text box ignores it. Both sides ask takesColor, so a kind that gives no colour
 * takes none either. The hasFill, hasBackground and hasBorder flags tell a source without such a
 * property from one whose property is empty.
 */
#include "model/AnnotationStyle.h"

namespace davu {

namespace {

// Writes value into field when it differs; reports whether it wrote.
template <typename T, typename V>
bool assign(T& field, const V& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// An absent value leaves the field alone and counts as no change. Fields that are optional
// themselves, such as fillColor, go through assign instead, so that an empty value is written and
// clears them.
template <typename T>
bool assignIf(T& field, const std::optional<T>& value)
{
    return value && assign(field, *value);
}

} // namespace

bool AnnotationStyle::takesColor(const AnyAnnotation& annotation)
{
    if (annotation.is<ImageAnnotation>() || annotation.is<StampAnnotation>() || annotation.is<StickerAnnotation>()
        || annotation.is<ChartAnnotation>())
        return false;
    // Signatures are decided one by one, by how they were made, not by their type as a whole.
    if (const auto* s = annotation.as<SignatureAnnotation>())
        return s->kind != SignatureKind::image;
    return true;
}

// With no annotation the result has no value and no flag set, so applying it changes nothing.
AnnotationStyle AnnotationStyle::capture(const std::optional<AnyAnnotation>& annotation)
{
    AnnotationStyle style;
    if (!annotation)
        return style;
    const AnyAnnotation& a = *annotation;
    style.sourceType = a.annotationType();
    if (takesColor(a))
        style.color = a.color();
    // Redactions neither give nor take opacity, though their colour does take part; apply holds
    // the same exception.
    if (!a.is<RedactAnnotation>())
        style.opacity = a.opacity();

    if (const auto* ink = a.as<InkAnnotation>()) {
        style.lineWidth = ink->lineWidth;
    } else if (const auto* sig = a.as<SignatureAnnotation>()) {
        style.lineWidth = sig->lineWidth;
    } else if (const auto* shape = a.as<ShapeAnnotation>()) {
        style.lineWidth = shape->lineWidth;
        style.borderStyle = shape->borderStyle;
        switch (shape->shapeType) {
        // hasFill stays false here, so pasting a line's style onto a rectangle keeps the
        // rectangle's fill.
        case ShapeType::line:
            break;
        case ShapeType::arrow:
            style.arrowEndStyle = shape->arrowEndStyle;
            break;
        case ShapeType::rectangle:
        case ShapeType::circle:
            // Only rectangles and circles carry a hatch; they share the fill step below with
            // clouds and callouts.
            style.hatchPattern = shape->hatchPattern;
            [[fallthrough]];
        case ShapeType::cloud:
        case ShapeType::callout:
            style.hasFill = true;
            style.fillColor = shape->fillColor;
            break;
        }
    } else if (const auto* poly = a.as<PolyShapeAnnotation>()) {
        style.lineWidth = poly->lineWidth;
        style.borderStyle = poly->borderStyle;
        if (poly->isClosed) {
            style.hasFill = true;
            style.fillColor = poly->fillColor;
        }
    } else if (const auto* m = a.as<MeasureAnnotation>()) {
        style.lineWidth = m->lineWidth;
        style.borderStyle = m->borderStyle;
        style.labelFontSize = m->labelFontSize;
        if (m->kind == MeasureKind::area) {
            style.hasFill = true;
            style.fillColor = m->fillColor;
        }
    } else if (const auto* box = a.as<FreeTextAnnotation>()) {
        style.fontName = box->fontName;
        style.fontSize = box->fontSize;
        style.fontWeight = box->fontWeight;
        style.isItalic = box->isItalic;
        style.textAlignment = box->textAlignment;
        // An absent alignment is captured as middle, so pasting it can bring another box back to
        // middle instead of leaving that box as it was.
        style.verticalAlignment = box->verticalAlignment.value_or(TextVerticalAlignment::middle);
        style.hasBackground = true;
        style.backgroundColor = box->backgroundColor;
        style.hasBorder = true;
        style.borderColor = box->borderColor;
        style.borderWidth = box->borderWidth;
        // The dash shares one field with shapes, so a text box can pass it to a shape. The width
        // has its own field, borderWidth, and never becomes a lineWidth.
        style.borderStyle = box->borderStyle;
    }
    return style;
}

// The results are gathered with |= because it evaluates its right side each time; a
// short-circuiting || would skip the remaining writes after the first change.
bool AnnotationStyle::apply(AnyAnnotation& target) const
{
    bool changed = false;
    if (color && takesColor(target))
        changed |= assign(target.base().color, *color);
    if (opacity && !target.is<RedactAnnotation>())
        changed |= assign(target.base().opacity, *opacity);

    if (auto* ink = target.as<InkAnnotation>()) {
        changed |= assignIf(ink->lineWidth, lineWidth);
    } else if (auto* sig = target.as<SignatureAnnotation>()) {
        changed |= assignIf(sig->lineWidth, lineWidth);
    } else if (auto* shape = target.as<ShapeAnnotation>()) {
        changed |= assignIf(shape->lineWidth, lineWidth);
        changed |= assignIf(shape->borderStyle, borderStyle);
        if (hasFill && !shape->isLineLike())
            changed |= assign(shape->fillColor, fillColor);
        if (shape->shapeType == ShapeType::rectangle || shape->shapeType == ShapeType::circle)
            changed |= assignIf(shape->hatchPattern, hatchPattern);
        if (shape->shapeType == ShapeType::arrow)
            changed |= assignIf(shape->arrowEndStyle, arrowEndStyle);
    } else if (auto* poly = target.as<PolyShapeAnnotation>()) {
        changed |= assignIf(poly->lineWidth, lineWidth);
        changed |= assignIf(poly->borderStyle, borderStyle);
        if (hasFill && poly->isClosed)
            changed |= assign(poly->fillColor, fillColor);
    } else if (auto* m = target.as<MeasureAnnotation>()) {
        // Kept apart from changed so that the bounds are recomputed only for these two fields.
        bool geometry = assignIf(m->lineWidth, lineWidth);
        geometry |= assignIf(m->labelFontSize, labelFontSize);
        changed |= geometry;
        changed |= assignIf(m->borderStyle, borderStyle);
        if (hasFill && m->kind == MeasureKind::area)
            changed |= assign(m->fillColor, fillColor);
        // Width and label size change the drawn extent; dash and fill do not.
        if (geometry)
            m->bounds = m->computedBounds();
    } else if (auto* box = target.as<FreeTextAnnotation>()) {
        // Gathers only the font fields, which decide below whether an autoSize box is fitted
        // again. Alignment, background and border changes leave the bounds alone.
        bool font = assignIf(box->fontName, fontName);
        font |= assignIf(box->fontSize, fontSize);
        font |= assignIf(box->fontWeight, fontWeight);
        font |= assignIf(box->isItalic, isItalic);
        changed |= font;
        changed |= assignIf(box->textAlignment, textAlignment);
        // Compares effective values: an absent alignment equals a middle style, so that pair
        // counts as no change and the annotation is not marked as edited.
        if (verticalAlignment
            && box->verticalAlignment.value_or(TextVerticalAlignment::middle) != *verticalAlignment) {
            // Middle is the default and is stored as absent.
            box->verticalAlignment = *verticalAlignment == TextVerticalAlignment::middle
                                         ? std::nullopt
                                         : std::optional<TextVerticalAlignment>(*verticalAlignment);
            changed = true;
        }
        if (hasBackground)
            changed |= assign(box->backgroundColor, backgroundColor);
        // The dash is written only when the style came from a text box, so a shape's dash does not
        // alter a box's border.
        if (hasBorder) {
            changed |= assign(box->borderColor, borderColor);
            changed |= assignIf(box->borderWidth, borderWidth);
            changed |= assignIf(box->borderStyle, borderStyle);
        }
        if (font && box->autoSize)
            box->bounds = box->fittedBounds();
    }
    return changed;
}

} // namespace davu
