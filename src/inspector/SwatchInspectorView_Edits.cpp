// What the panel's controls report: the colour panel, the slider gestures
// and the requests for other sheets. The edits themselves are
// InspectorStyleEdits'.
#include "inspector/SwatchInspectorView.h"

#include "design/DSSliderCell.h"
#include "inspector/InspectorSliderRows.h"
#include "inspector/InspectorStyleEdits.h"
#include "inspector/SharedColorPanel.h"
#include "inspector/SwatchCustomButton.h"
#include "model/ModelHelpers.h"

#include <cmath>

namespace davu {

// Resolves the values afresh, so that swatches, tiles and pills show what was really stored rather
// than what was clicked. Slider knobs are not moved here; reload does that.
void SwatchInspectorView::finishDiscreteEdit()
{
    applySelectionState(resolvedValues());
    emit changed();
}

// The lighter counterpart of finishDiscreteEdit: it updates the pills alone and leaves swatches
// and tiles as they are.
void SwatchInspectorView::finishContinuousEdit()
{
    refreshValuePills(resolvedValues());
    emit changed();
}

// ---- colour panel ------------------------------------------------------------------------

void SwatchInspectorView::openColorPanel(SwatchCustomButton* button, int kind)
{
    // Remembered because the shared panel reports a colour without saying whom it is for;
    // colorPanelChanged reads the target and its kind. With a null button, later colours are
    // dropped.
    m_colorPanelTarget = button;
    // Kind 0 is the text colour, 1 the stroke colour and anything else the fill: a kind of 5 is
    // stored as 2, matching the choice of the shown colour below.
    if (button)
        button->kind = kind == 0 ? 0 : kind == 1 ? 1 : 2;
    const Resolved r = resolvedValues();
    const std::optional<QString>& shownHex = kind == 0 ? r.textColor : kind == 1 ? r.color : r.fill;
    const std::optional<QColor> shown = shownHex ? colorFromHex(*shownHex) : std::nullopt;
    QPointer<SwatchInspectorView> self(this);
    SharedColorPanel::serve(this, [self](const QColor& c) { if (self) self->colorPanelChanged(c); }, shown);
}

// Routes a colour from the shared panel to the edit chosen by the target button's kind. It is
// ignored during a reload, after the button has been destroyed (the guarded pointer is then null),
// or when the colour has no hex form.
void SwatchInspectorView::colorPanelChanged(const QColor& color)
{
    if (m_suppress || !m_colorPanelTarget)
        return;
    const auto hex = hexString(color);
    if (!hex)
        return;
    switch (m_colorPanelTarget->kind) {
    case 0:
        if (m_subject.store())
            m_edits->setTextColor(*hex);
        break;
    case 1: m_edits->setStrokeColor(*hex); break;
    default: m_edits->setFillColor(*hex); break;
    }
}

// ---- sliders -----------------------------------------------------------------------------

void SwatchInspectorView::beginSliderGesture()
{
    // Without a selection, or with a locked one, no change is opened in the store. The callers
    // still go on to their edit, which can then concern the tool's defaults.
    const auto store = m_subject.store();
    if (!store || !store->selectedAnnotationID() || m_subject.isLocked())
        return;
    // A knob being dragged: the first change of the drag opens one continuous change
    // (the store ignores later begins); keyboard and track clicks make steps of their own.
    if (m_sliders->isDragging())
        store->beginContinuousChange({*store->selectedAnnotationID()}, false);
}

// Runs on every slider release, including those where beginSliderGesture opened nothing. Without
// it the next drag would join the change still open from this one.
void SwatchInspectorView::endSliderGesture()
{
    if (const auto store = m_subject.store())
        store->endContinuousChange();
}

void SwatchInspectorView::stepFontSize(int step)
{
    DSSliderCell* fontSize = m_sliders->fontSizeSlider();
    // Rounds before stepping, so 12.4 with a step of 1 gives 13, and keeps the result within 8 to
    // 72: a step up from 72 stays at 72.
    const double v = std::clamp(std::round(fontSize->doubleValue()) + step, 8.0, 72.0);
    // The knob is set by hand because finishContinuousEdit refreshes only the pills.
    fontSize->setDoubleValue(v);
    m_edits->setFontSize(v);
}

void SwatchInspectorView::thicknessChanged()
{
    if (m_suppress || !m_subject.store())
        return;
    // Must come before the edit, so that the first value of a drag already falls inside the
    // continuous change and is undone with the rest.
    beginSliderGesture();
    m_edits->setThickness(m_sliders->thicknessSlider()->doubleValue());
}

void SwatchInspectorView::opacityChanged()
{
    // Unlike thickness and font size, opacity is refused here outright for a locked subject,
    // before any edit is passed on.
    if (m_suppress || !m_subject.store() || m_subject.isLocked())
        return;
    beginSliderGesture();
    m_edits->setOpacity(m_sliders->opacitySlider()->doubleValue());
}

void SwatchInspectorView::fontSizeChanged()
{
    if (m_suppress)
        return;
    beginSliderGesture();
    m_edits->setFontSize(m_sliders->fontSizeSlider()->doubleValue());
}

// ---- requests ----------------------------------------------------------------------------

void SwatchInspectorView::requestChartEdit()
{
    // Does nothing unless the selected annotation still exists in the store and is a chart; the
    // signal hands over that chart's current state.
    const auto store = m_subject.store();
    if (!store || !store->selectedAnnotationID())
        return;
    const auto a = store->annotationWithID(*store->selectedAnnotationID());
    if (a && a->is<ChartAnnotation>())
        emit chartEditWanted(*a->as<ChartAnnotation>());
}

// Always emits, even without a store or a selection: true means the selected measurement, false
// the document's scale.
void SwatchInspectorView::requestMeasureScale()
{
    const auto store = m_subject.store();
    std::optional<AnyAnnotation> a;
    if (store && store->selectedAnnotationID())
        a = store->annotationWithID(*store->selectedAnnotationID());
    emit measureScaleWanted(a && a->is<MeasureAnnotation>());
}

} // namespace davu
