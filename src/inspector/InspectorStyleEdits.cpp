/*
 * Carries out the inspector's edits. An edit method does nothing without a store; otherwise it
 * stores the value as the tool's default for new annotations, passes a change to apply for each
 * annotation type that has the property, and emits a signal. apply decides where the change lands:
 * nowhere when the subject is locked, in the text being typed, or in the selected annotation.
 * Colours, tiles and toggles emit edited, the slider values valueEdited. With nothing selected,
 * only the default changes.
 */
#include "inspector/InspectorStyleEdits.h"

#include "inspector/InspectorSubject.h"
#include "inspector/InspectorValues.h"
#include "tools/state/EditorToolState.h"

#include <type_traits>

namespace davu {

namespace {

// Call this after the change, since the fit depends on the new font values. Boxes without
// automatic size keep their bounds.
void refit(FreeTextAnnotation& t)
{
    if (t.autoSize)
        t.bounds = t.fittedBounds();
}

} // namespace

InspectorStyleEdits::InspectorStyleEdits(InspectorSubject& subject, QObject* parent)
    : QObject(parent)
    , m_subject(subject)
{
}

// Applies one change to annotations of type K. Callers run it for several types in a row and rely
// on modifyAnnotation<K> to leave an annotation of another type alone.
template <typename K, typename Change>
void InspectorStyleEdits::apply(const Change& changeOf)
{
    // Fixing the parameter type here lets callers pass one generic lambda for many annotation
    // types.
    const std::function<void(K&)> change = changeOf;
    if (m_subject.isLocked())
        return;
    // While a text is being typed the store is not touched, even when no draft callback is set.
    if (m_subject.hasTextDraft()) {
        // The box being typed changes through its editor; the store sees it when typing ends.
        if (m_subject.applyToTextDraft)
            m_subject.applyToTextDraft([change](FreeTextAnnotation& draft) {
                // A draft is a free text, so a change for another type has no effect on it. The
                // test must be made at compile time, because change(copy) would not compile for
                // those types.
                if constexpr (std::is_same_v<K, FreeTextAnnotation>) {
                    FreeTextAnnotation copy = draft;
                    change(copy);
                    draft = copy;
                }
            });
        return;
    }
    const auto store = m_subject.store();
    if (store && store->selectedAnnotationID())
        store->modifyAnnotation<K>(*store->selectedAnnotationID(), change);
}

// ---- colours -----------------------------------------------------------------------------

void InspectorStyleEdits::swatchPicked(int kind, const std::optional<QString>& color)
{
    // A pick without a colour stays empty for the fill, which clears it, but becomes black for
    // stroke and text, whose setters need a colour.
    const QString black = QStringLiteral("#000000");
    if (kind == 1)
        setStrokeColor(color.value_or(black));
    else if (kind == 2)
        setFillColor(color);
    else
        setTextColor(color.value_or(black));
}

void InspectorStyleEdits::setFillColor(const std::optional<QString>& c)
{
    const auto store = m_subject.store();
    if (!store)
        return;
    if (const auto tools = m_subject.toolState())
        tools->setDefaultFillColor(c);
    // A text box keeps its fill in backgroundColor, the other types in fillColor.
    if (m_text) {
        apply<FreeTextAnnotation>([c](FreeTextAnnotation& a) { a.backgroundColor = c; });
    } else {
        apply<ShapeAnnotation>([c](ShapeAnnotation& a) { a.fillColor = c; });
        apply<PolyShapeAnnotation>([c](PolyShapeAnnotation& a) { a.fillColor = c; });
        // Only areas are filled; the other measurements keep what they have.
        apply<MeasureAnnotation>([c](MeasureAnnotation& a) {
            if (a.kind == MeasureKind::area)
                a.fillColor = c;
        });
    }
    emit edited();
}

// For a text box the stroke is its border, with a default of its own. For the other types it is
// the annotation's main colour.
void InspectorStyleEdits::setStrokeColor(const QString& c)
{
    const auto store = m_subject.store();
    if (!store)
        return;
    if (m_text) {
        if (const auto tools = m_subject.toolState())
            tools->setDefaultTextBorderColor(c);
        apply<FreeTextAnnotation>([c](FreeTextAnnotation& a) { a.borderColor = c; });
    } else {
        if (const auto tools = m_subject.toolState())
            tools->setDefaultColor(c);
        auto colour = [c](auto& a) { a.color = c; };
        apply<InkAnnotation>(colour);
        apply<ShapeAnnotation>(colour);
        apply<PolyShapeAnnotation>(colour);
        apply<TextMarkupAnnotation>(colour);
        apply<StickyNoteAnnotation>(colour);
        apply<SignatureAnnotation>(colour);
        apply<MeasureAnnotation>(colour);
    }
    emit edited();
}

// Writes the same tool default as the stroke colour of annotations that are not text, so the last
// of the two picks is what new annotations start from.
void InspectorStyleEdits::setTextColor(const QString& c)
{
    const auto store = m_subject.store();
    if (!store)
        return;
    if (const auto tools = m_subject.toolState())
        tools->setDefaultColor(c);
    apply<FreeTextAnnotation>([c](FreeTextAnnotation& a) { a.color = c; });
    emit edited();
}

// ---- tiles -------------------------------------------------------------------------------

void InspectorStyleEdits::pickBorderStyle(int index)
{
    // The index is cast straight to the enum, so the tiles must stand in the enum's order and the
    // check must be widened when a style is added. The same holds for the hatch, arrow, note icon
    // and vertical alignment tiles below.
    const auto store = m_subject.store();
    if (!store || index < 0 || index > 4)
        return;
    const auto v = BorderStyle(index);
    if (const auto tools = m_subject.toolState())
        tools->setDefaultBorderStyle(v);
    auto border = [v](auto& a) { a.borderStyle = v; };
    apply<ShapeAnnotation>(border);
    apply<PolyShapeAnnotation>(border);
    apply<FreeTextAnnotation>(border);
    apply<MeasureAnnotation>(border);
    emit edited();
}

void InspectorStyleEdits::pickHatchPattern(int index)
{
    const auto store = m_subject.store();
    if (!store || index < 0 || index > 5)
        return;
    const auto v = HatchPattern(index);
    if (const auto tools = m_subject.toolState())
        tools->setDefaultHatchPattern(v);
    // Only shapes carry a hatch pattern here; other annotations stay as they are and just the
    // default changes.
    apply<ShapeAnnotation>([v](ShapeAnnotation& a) { a.hatchPattern = v; });
    emit edited();
}

void InspectorStyleEdits::pickArrowEnd(int index)
{
    const auto store = m_subject.store();
    if (!store || index < 0 || index > 2)
        return;
    const auto v = ArrowEndStyle(index);
    if (const auto tools = m_subject.toolState())
        tools->setDefaultArrowEndStyle(v);
    apply<ShapeAnnotation>([v](ShapeAnnotation& a) { a.arrowEndStyle = v; });
    emit edited();
}

void InspectorStyleEdits::pickNoteIcon(int index)
{
    const auto store = m_subject.store();
    if (!store || index < 0 || index > 15)
        return;
    const auto v = NoteIconType(index);
    if (const auto tools = m_subject.toolState())
        tools->setDefaultNoteIcon(v);
    apply<StickyNoteAnnotation>([v](StickyNoteAnnotation& a) { a.iconType = v; });
    emit edited();
}

void InspectorStyleEdits::pickFont(int index)
{
    const auto store = m_subject.store();
    // The upper bound follows the font list itself, so adding a font needs no change here.
    if (!store || index < 0 || size_t(index) >= inspectorFonts().size())
        return;
    const QString v = inspectorFonts()[size_t(index)];
    if (const auto tools = m_subject.toolState())
        tools->setDefaultFontName(v);
    // Another font changes the text's extent, so a box with automatic size is fitted again in the
    // same change. Size, weight and italic do the same.
    apply<FreeTextAnnotation>([v](FreeTextAnnotation& a) {
        a.fontName = v;
        refit(a);
    });
    emit edited();
}

void InspectorStyleEdits::pickTextAlignment(int index)
{
    const auto store = m_subject.store();
    if (!store || index < 0 || index > 2)
        return;
    // Mapped by hand, not cast, because the stored type is built from TextAlignmentCode values.
    // The bounds are left alone, unlike after a font change.
    const TextAlignment v = index == 0   ? TextAlignmentCode::left
                            : index == 1 ? TextAlignmentCode::center
                                         : TextAlignmentCode::right;
    if (const auto tools = m_subject.toolState())
        tools->setDefaultTextAlignment(v);
    apply<FreeTextAnnotation>([v](FreeTextAnnotation& a) { a.textAlignment = v; });
    emit edited();
}

void InspectorStyleEdits::pickVerticalAlignment(int index)
{
    const auto store = m_subject.store();
    if (!store || index < 0 || index > 2)
        return;
    const auto v = TextVerticalAlignment(index);
    if (const auto tools = m_subject.toolState())
        tools->setDefaultVerticalAlignment(v);
    apply<FreeTextAnnotation>([v](FreeTextAnnotation& a) {
        // Middle is stored as no value, so an annotation set back to middle equals one that never
        // had a vertical alignment.
        a.verticalAlignment = v == TextVerticalAlignment::middle ? std::nullopt : std::optional(v);
    });
    emit edited();
}

void InspectorStyleEdits::toggleBold()
{
    const auto store = m_subject.store();
    if (!store)
        return;
    // The toggle starts from the value the inspector shows: bold becomes regular and anything else
    // becomes bold. The new weight is worked out once, so default and annotation get the same one.
    const FontWeight w = m_subject.resolvedValues().weight == FontWeight::bold ? FontWeight::regular : FontWeight::bold;
    if (const auto tools = m_subject.toolState())
        tools->setDefaultFontWeight(w);
    apply<FreeTextAnnotation>([w](FreeTextAnnotation& a) {
        a.fontWeight = w;
        refit(a);
    });
    emit edited();
}

void InspectorStyleEdits::toggleItalic()
{
    const auto store = m_subject.store();
    if (!store)
        return;
    // Read once before anything is written, for the same reason as in toggleBold.
    const bool italic = !m_subject.resolvedValues().italic;
    if (const auto tools = m_subject.toolState())
        tools->setDefaultItalic(italic);
    apply<FreeTextAnnotation>([italic](FreeTextAnnotation& a) {
        a.isItalic = italic;
        refit(a);
    });
    emit edited();
}

// ---- sliders -----------------------------------------------------------------------------

void InspectorStyleEdits::setThickness(double v)
{
    if (!m_subject.store())
        return;
    if (const auto tools = m_subject.toolState())
        tools->setDefaultLineWidth(v);
    auto width = [v](auto& a) { a.lineWidth = v; };
    apply<InkAnnotation>(width);
    apply<ShapeAnnotation>(width);
    apply<PolyShapeAnnotation>(width);
    apply<SignatureAnnotation>(width);
    // A measurement's bounds are computed from its content, so they must be renewed after the new
    // width is in place; in the other order they would still fit the old stroke.
    apply<MeasureAnnotation>([v](MeasureAnnotation& a) {
        a.lineWidth = v;
        a.bounds = a.computedBounds();
    });
    emit valueEdited();
}

void InspectorStyleEdits::setOpacity(double v)
{
    // The lock is tested here, ahead of the default, so a locked subject leaves the tool's opacity
    // unchanged too. The value is not clamped; the slider's range of 0.1 to 1.0 bounds what it
    // sends.
    if (!m_subject.store() || m_subject.isLocked())
        return;
    if (const auto tools = m_subject.toolState())
        tools->setDefaultOpacity(v);
    auto opacity = [v](auto& a) { a.opacity = v; };
    // During typing only the free text call could have an effect, so the other eleven types are
    // skipped.
    if (m_subject.hasTextDraft()) {
        apply<FreeTextAnnotation>(opacity);
    } else {
        apply<InkAnnotation>(opacity);
        apply<ShapeAnnotation>(opacity);
        apply<FreeTextAnnotation>(opacity);
        apply<PolyShapeAnnotation>(opacity);
        apply<TextMarkupAnnotation>(opacity);
        apply<StickyNoteAnnotation>(opacity);
        apply<SignatureAnnotation>(opacity);
        apply<ImageAnnotation>(opacity);
        apply<StampAnnotation>(opacity);
        apply<StickerAnnotation>(opacity);
        apply<MeasureAnnotation>(opacity);
        apply<ChartAnnotation>(opacity);
    }
    emit valueEdited();
}

void InspectorStyleEdits::setFontSize(double v)
{
    if (!m_subject.store())
        return;
    if (const auto tools = m_subject.toolState())
        tools->setDefaultFontSize(v);
    apply<FreeTextAnnotation>([v](FreeTextAnnotation& a) {
        a.fontSize = v;
        refit(a);
    });
    // For a measurement the size is that of its label, which also takes part in the bounds, so
    // these are computed again after it is set.
    apply<MeasureAnnotation>([v](MeasureAnnotation& a) {
        a.labelFontSize = v;
        a.bounds = a.computedBounds();
    });
    emit valueEdited();
}

} // namespace davu
