#include "inspector/SwatchInspectorView.h"

#include "design/DSSliderCell.h"
#include "inspector/InspectorSliderRows.h"
#include "inspector/SharedColorPanel.h"
#include "inspector/SwatchCustomButton.h"
#include "model/ModelHelpers.h"
#include "tools/state/EditorToolState.h"

#include <cmath>

namespace davu {

namespace {

void refit(FreeTextAnnotation& t)
{
    if (t.autoSize)
        t.bounds = t.fittedBounds();
}

} // namespace

template <typename K>
void SwatchInspectorView::applyEdit(const std::function<void(K&)>& change)
{
    if (isSubjectLocked())
        return;
    if (textDraft && textDraft()) {
        // The box being typed changes through its editor; the store sees it when typing ends.
        if (applyToTextDraft)
            applyToTextDraft([change](FreeTextAnnotation& draft) {
                if constexpr (std::is_same_v<K, FreeTextAnnotation>) {
                    FreeTextAnnotation copy = draft;
                    change(copy);
                    draft = copy;
                }
            });
        return;
    }
    const auto store = m_store.lock();
    if (store && store->selectedAnnotationID())
        store->modifyAnnotation<K>(*store->selectedAnnotationID(), change);
}

void SwatchInspectorView::finishDiscreteEdit()
{
    applySelectionState(resolvedValues());
    if (onChange)
        onChange();
}

void SwatchInspectorView::finishContinuousEdit()
{
    refreshValuePills(resolvedValues());
    if (onChange)
        onChange();
}

// ---- colours -----------------------------------------------------------------------------

void SwatchInspectorView::swatchPicked(int kind, const std::optional<QString>& color)
{
    const QString black = QStringLiteral("#000000");
    if (kind == 1)
        setStrokeColor(color.value_or(black));
    else if (kind == 2)
        setFillColor(color);
    else
        setTextColor(color.value_or(black));
}

void SwatchInspectorView::setFillColor(const std::optional<QString>& c)
{
    const auto store = m_store.lock();
    if (!store)
        return;
    if (const auto tools = m_toolState.lock())
        tools->setDefaultFillColor(c);
    if (m_isText) {
        applyEdit<FreeTextAnnotation>([c](FreeTextAnnotation& a) { a.backgroundColor = c; });
    } else {
        applyEdit<ShapeAnnotation>([c](ShapeAnnotation& a) { a.fillColor = c; });
        applyEdit<PolyShapeAnnotation>([c](PolyShapeAnnotation& a) { a.fillColor = c; });
        // Only areas are filled; the other measurements keep what they have.
        applyEdit<MeasureAnnotation>([c](MeasureAnnotation& a) {
            if (a.kind == MeasureKind::area)
                a.fillColor = c;
        });
    }
    finishDiscreteEdit();
}

void SwatchInspectorView::setStrokeColor(const QString& c)
{
    const auto store = m_store.lock();
    if (!store)
        return;
    if (m_isText) {
        if (const auto tools = m_toolState.lock())
            tools->setDefaultTextBorderColor(c);
        applyEdit<FreeTextAnnotation>([c](FreeTextAnnotation& a) { a.borderColor = c; });
    } else {
        if (const auto tools = m_toolState.lock())
            tools->setDefaultColor(c);
        auto colour = [c](auto& a) { a.color = c; };
        applyEdit<InkAnnotation>(colour);
        applyEdit<ShapeAnnotation>(colour);
        applyEdit<PolyShapeAnnotation>(colour);
        applyEdit<TextMarkupAnnotation>(colour);
        applyEdit<StickyNoteAnnotation>(colour);
        applyEdit<SignatureAnnotation>(colour);
        applyEdit<MeasureAnnotation>(colour);
    }
    finishDiscreteEdit();
}

void SwatchInspectorView::setTextColor(const QString& c)
{
    const auto store = m_store.lock();
    if (!store)
        return;
    if (const auto tools = m_toolState.lock())
        tools->setDefaultColor(c);
    applyEdit<FreeTextAnnotation>([c](FreeTextAnnotation& a) { a.color = c; });
    finishDiscreteEdit();
}

void SwatchInspectorView::openColorPanel(SwatchCustomButton* button, int kind)
{
    m_colorPanelTarget = button;
    if (button)
        button->kind = kind == 0 ? 0 : kind == 1 ? 1 : 2;
    const Resolved r = resolvedValues();
    const std::optional<QString>& shownHex = kind == 0 ? r.textColor : kind == 1 ? r.color : r.fill;
    const std::optional<QColor> shown = shownHex ? colorFromHex(*shownHex) : std::nullopt;
    QPointer<SwatchInspectorView> self(this);
    SharedColorPanel::serve(this, [self](const QColor& c) { if (self) self->colorPanelChanged(c); }, shown);
}

void SwatchInspectorView::colorPanelChanged(const QColor& color)
{
    if (m_suppress || !m_colorPanelTarget)
        return;
    const auto hex = hexString(color);
    if (!hex)
        return;
    switch (m_colorPanelTarget->kind) {
    case 0:
        if (m_store.lock())
            setTextColor(*hex);
        break;
    case 1: setStrokeColor(*hex); break;
    default: setFillColor(*hex); break;
    }
}

// ---- tiles -------------------------------------------------------------------------------

void SwatchInspectorView::pickBorderStyle(int index)
{
    const auto store = m_store.lock();
    if (!store || index < 0 || index > 4)
        return;
    const auto v = BorderStyle(index);
    if (const auto tools = m_toolState.lock())
        tools->setDefaultBorderStyle(v);
    auto border = [v](auto& a) { a.borderStyle = v; };
    applyEdit<ShapeAnnotation>(border);
    applyEdit<PolyShapeAnnotation>(border);
    applyEdit<FreeTextAnnotation>(border);
    applyEdit<MeasureAnnotation>(border);
    finishDiscreteEdit();
}

void SwatchInspectorView::pickHatchPattern(int index)
{
    const auto store = m_store.lock();
    if (!store || index < 0 || index > 5)
        return;
    const auto v = HatchPattern(index);
    if (const auto tools = m_toolState.lock())
        tools->setDefaultHatchPattern(v);
    applyEdit<ShapeAnnotation>([v](ShapeAnnotation& a) { a.hatchPattern = v; });
    finishDiscreteEdit();
}

void SwatchInspectorView::pickArrowEnd(int index)
{
    const auto store = m_store.lock();
    if (!store || index < 0 || index > 2)
        return;
    const auto v = ArrowEndStyle(index);
    if (const auto tools = m_toolState.lock())
        tools->setDefaultArrowEndStyle(v);
    applyEdit<ShapeAnnotation>([v](ShapeAnnotation& a) { a.arrowEndStyle = v; });
    finishDiscreteEdit();
}

void SwatchInspectorView::pickNoteIcon(int index)
{
    const auto store = m_store.lock();
    if (!store || index < 0 || index > 15)
        return;
    const auto v = NoteIconType(index);
    if (const auto tools = m_toolState.lock())
        tools->setDefaultNoteIcon(v);
    applyEdit<StickyNoteAnnotation>([v](StickyNoteAnnotation& a) { a.iconType = v; });
    finishDiscreteEdit();
}

void SwatchInspectorView::pickFont(int index)
{
    const auto store = m_store.lock();
    if (!store || index < 0 || size_t(index) >= inspectorFonts().size())
        return;
    const QString v = inspectorFonts()[size_t(index)];
    if (const auto tools = m_toolState.lock())
        tools->setDefaultFontName(v);
    applyEdit<FreeTextAnnotation>([v](FreeTextAnnotation& a) {
        a.fontName = v;
        refit(a);
    });
    finishDiscreteEdit();
}

void SwatchInspectorView::pickTextAlignment(int index)
{
    const auto store = m_store.lock();
    if (!store || index < 0 || index > 2)
        return;
    const TextAlignment v = index == 0   ? TextAlignmentCode::left
                            : index == 1 ? TextAlignmentCode::center
                                         : TextAlignmentCode::right;
    if (const auto tools = m_toolState.lock())
        tools->setDefaultTextAlignment(v);
    applyEdit<FreeTextAnnotation>([v](FreeTextAnnotation& a) { a.textAlignment = v; });
    finishDiscreteEdit();
}

void SwatchInspectorView::pickVerticalAlignment(int index)
{
    const auto store = m_store.lock();
    if (!store || index < 0 || index > 2)
        return;
    const auto v = TextVerticalAlignment(index);
    if (const auto tools = m_toolState.lock())
        tools->setDefaultVerticalAlignment(v);
    applyEdit<FreeTextAnnotation>([v](FreeTextAnnotation& a) {
        a.verticalAlignment = v == TextVerticalAlignment::middle ? std::nullopt : std::optional(v);
    });
    finishDiscreteEdit();
}

void SwatchInspectorView::toggleBold()
{
    const auto store = m_store.lock();
    if (!store)
        return;
    const FontWeight w = resolvedValues().weight == FontWeight::bold ? FontWeight::regular : FontWeight::bold;
    if (const auto tools = m_toolState.lock())
        tools->setDefaultFontWeight(w);
    applyEdit<FreeTextAnnotation>([w](FreeTextAnnotation& a) {
        a.fontWeight = w;
        refit(a);
    });
    finishDiscreteEdit();
}

void SwatchInspectorView::toggleItalic()
{
    const auto store = m_store.lock();
    if (!store)
        return;
    const bool italic = !resolvedValues().italic;
    if (const auto tools = m_toolState.lock())
        tools->setDefaultItalic(italic);
    applyEdit<FreeTextAnnotation>([italic](FreeTextAnnotation& a) {
        a.isItalic = italic;
        refit(a);
    });
    finishDiscreteEdit();
}

// ---- sliders -----------------------------------------------------------------------------

void SwatchInspectorView::beginSliderGesture()
{
    const auto store = m_store.lock();
    if (!store || !store->selectedAnnotationID() || isSubjectLocked())
        return;
    // A knob being dragged: the first change of the drag opens one continuous change
    // (the store ignores later begins); keyboard and track clicks make steps of their own.
    if (m_sliders->isDragging())
        store->beginContinuousChange({*store->selectedAnnotationID()}, false);
}

void SwatchInspectorView::endSliderGesture()
{
    if (const auto store = m_store.lock())
        store->endContinuousChange();
}

void SwatchInspectorView::applyFontSize(double v)
{
    if (const auto tools = m_toolState.lock())
        tools->setDefaultFontSize(v);
    applyEdit<FreeTextAnnotation>([v](FreeTextAnnotation& a) {
        a.fontSize = v;
        refit(a);
    });
    applyEdit<MeasureAnnotation>([v](MeasureAnnotation& a) {
        a.labelFontSize = v;
        a.bounds = a.computedBounds();
    });
}

void SwatchInspectorView::stepFontSize(int step)
{
    DSSliderCell* fontSize = m_sliders->fontSizeSlider();
    const double v = std::clamp(std::round(fontSize->doubleValue()) + step, 8.0, 72.0);
    fontSize->setDoubleValue(v);
    if (!m_store.lock())
        return;
    applyFontSize(v);
    finishContinuousEdit();
}

void SwatchInspectorView::thicknessChanged()
{
    const auto store = m_store.lock();
    if (m_suppress || !store)
        return;
    beginSliderGesture();
    const double v = m_sliders->thicknessSlider()->doubleValue();
    if (const auto tools = m_toolState.lock())
        tools->setDefaultLineWidth(v);
    auto width = [v](auto& a) { a.lineWidth = v; };
    applyEdit<InkAnnotation>(width);
    applyEdit<ShapeAnnotation>(width);
    applyEdit<PolyShapeAnnotation>(width);
    applyEdit<SignatureAnnotation>(width);
    applyEdit<MeasureAnnotation>([v](MeasureAnnotation& a) {
        a.lineWidth = v;
        a.bounds = a.computedBounds();
    });
    finishContinuousEdit();
}

void SwatchInspectorView::opacityChanged()
{
    const auto store = m_store.lock();
    if (m_suppress || !store || isSubjectLocked())
        return;
    beginSliderGesture();
    const double v = m_sliders->opacitySlider()->doubleValue();
    if (const auto tools = m_toolState.lock())
        tools->setDefaultOpacity(v);
    auto opacity = [v](auto& a) { a.opacity = v; };
    if (textDraft && textDraft()) {
        applyEdit<FreeTextAnnotation>(opacity);
    } else {
        applyEdit<InkAnnotation>(opacity);
        applyEdit<ShapeAnnotation>(opacity);
        applyEdit<FreeTextAnnotation>(opacity);
        applyEdit<PolyShapeAnnotation>(opacity);
        applyEdit<TextMarkupAnnotation>(opacity);
        applyEdit<StickyNoteAnnotation>(opacity);
        applyEdit<SignatureAnnotation>(opacity);
        applyEdit<ImageAnnotation>(opacity);
        applyEdit<StampAnnotation>(opacity);
        applyEdit<StickerAnnotation>(opacity);
        applyEdit<MeasureAnnotation>(opacity);
        applyEdit<ChartAnnotation>(opacity);
    }
    finishContinuousEdit();
}

void SwatchInspectorView::fontSizeChanged()
{
    if (m_suppress)
        return;
    beginSliderGesture();
    if (!m_store.lock())
        return;
    applyFontSize(m_sliders->fontSizeSlider()->doubleValue());
    finishContinuousEdit();
}

// ---- requests ----------------------------------------------------------------------------

void SwatchInspectorView::requestChartEdit()
{
    const auto store = m_store.lock();
    if (!store || !store->selectedAnnotationID() || !onRequestChartEdit)
        return;
    const auto a = store->annotationWithID(*store->selectedAnnotationID());
    if (a && a->is<ChartAnnotation>())
        onRequestChartEdit(*a->as<ChartAnnotation>());
}

void SwatchInspectorView::requestMeasureScale()
{
    if (!onRequestMeasureScale)
        return;
    const auto store = m_store.lock();
    std::optional<AnyAnnotation> a;
    if (store && store->selectedAnnotationID())
        a = store->annotationWithID(*store->selectedAnnotationID());
    onRequestMeasureScale(a && a->is<MeasureAnnotation>());
}

} // namespace davu
