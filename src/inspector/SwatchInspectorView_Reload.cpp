/*
 * Brings the whole panel in line with its subject, or with the current tool when there is none. A
 * reload first decides which cards are visible, then fills in the tool chip, sliders, scale
 * button, swatches, tiles and pills, and last fits the spacing to the height. The order matters,
 * because the pills depend on which cards are hidden. While values are being filled in, m_suppress
 * keeps the slider and colour handlers from taking them for edits. The smaller refresh methods are
 * also used alone, after an edit or a change in the store.
 */
#include "inspector/SwatchInspectorView.h"

#include "design/DSButton.h"
#include "design/DSLabel.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "design/Theme.h"
#include "inspector/AnnotationKindNames.h"
#include "inspector/InspectorColorRows.h"
#include "inspector/InspectorEmptyState.h"
#include "inspector/InspectorSliderRows.h"
#include "inspector/InspectorStyleEdits.h"
#include "inspector/InspectorTileRows.h"
#include "inspector/InspectorSections.h"
#include "inspector/InspectorToolChip.h"
#include "inspector/SelectionLayoutCard.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"
#include "tools/state/EditorToolState.h"
#include "tools/state/ToolIconID.h"

#include <algorithm>

namespace davu {

SwatchInspectorView::Resolved SwatchInspectorView::resolvedValues() const
{
    return m_subject.resolvedValues();
}

bool SwatchInspectorView::isText() const
{
    return m_edits->editsText();
}

void SwatchInspectorView::reload()
{
    const auto store = m_subject.store();
    if (!store)
        return;
    // Setting a slider may report a move; with this flag up the handlers return at once, so
    // showing a value does not write it back as an edit.
    m_suppress = true;
    const auto subject = m_subject.annotation();
    const EditorTool tool = m_subject.currentTool();
    showSections(subject ? annotationOptionSections(*subject) : tool.optionSections());
    refreshSelectionCards();

    if (subject) {
        m_toolChip->configure(annotationIconID(*subject), annotationDisplayTitle(*subject));
    } else {
        const auto title = toolChipTitle(tool);
        // A tool without a title gets no icon either.
        m_toolChip->configure(title ? std::optional<QString>(iconID(tool)) : std::nullopt, title);
    }

    const Resolved r = resolvedValues();
    m_sliders->showValues(r);

    // A selected measurement shows its own scale; any other selection, or none, shows the
    // document's. The button is filled even while its card is hidden, so makeContent must have
    // created it before the first reload.
    MeasureScale scale = store->documentMeasureScale();
    if (store->selectedAnnotationID())
        if (const auto selected = store->annotationWithID(*store->selectedAnnotationID()))
            if (const auto* m = selected->as<MeasureAnnotation>())
                scale = m->scale;
    const QString scaleText = measureScaleButtonText(scale);
    m_measureScaleButton->setTitle(scaleText);
    m_measureScaleButton->setToolTip(scaleText);
    m_measureScaleButton->setAccessibleName(scaleText);

    applySelectionState(r);
    m_suppress = false;
    // refreshSelectionCards has already fitted the cards once, but the texts set since then can
    // change their height.
    fitCardsToHeight();
}

// Shows exactly the cards whose section is listed: for color and thickness those two stay and the
// others hide. An empty list brings up the empty state instead.
void SwatchInspectorView::showSections(const std::vector<ToolOptionSection>& sections)
{
    auto has = [&sections](ToolOptionSection s) { return std::find(sections.begin(), sections.end(), s) != sections.end(); };
    // The textColor section marks a subject as text; isText later answers from this flag.
    m_edits->setEditsText(has(ToolOptionSection::textColor));
    for (auto it = m_cards.constBegin(); it != m_cards.constEnd(); ++it)
        it.value()->setHidden(!has(ToolOptionSection(it.key())));
    m_emptyState->setHidden(!sections.empty());

    const bool editImage = m_subject.store() && m_subject.currentTool().kind == EditorTool::Kind::editImage
                           && !m_subject.annotation();
    m_emptyState->showFor(editImage);
}

void SwatchInspectorView::refreshSelectionCards()
{
    const auto store = m_subject.store();
    m_layoutCard->setStore(m_subject.weakStore());
    bool locked = false;
    // While text is being typed, both selection cards are hidden and locked stays false, so the
    // typing never meets dimmed controls.
    if (m_subject.hasTextDraft()) {
        m_layoutCard->setVisible(false);
        m_keysCard->setVisible(false);
    } else {
        m_layoutCard->reload();
        std::optional<AnyAnnotation> selected;
        if (store && store->selectedAnnotationID())
            selected = store->annotationWithID(*store->selectedAnnotationID());
        m_keysCard->setVisible(selected.has_value());
        locked = selected && selected->isLocked();
    }
    setLockDimmed(locked);
    fitCardsToHeight();
}

void SwatchInspectorView::applySelectionState(const Resolved& r)
{
    m_colors->showColors(r);
    m_tiles->showChoices(r);
    refreshValuePills(r);
}

void SwatchInspectorView::refreshValuePills(const Resolved& r)
{
    // The pills are told whether the border card is showing, so showSections must have run for the
    // present subject first.
    const DSSectionCard* borderCard = card(ToolOptionSection::borderStyle);
    m_sliders->showPills(r, borderCard && !borderCard->isHidden());
}

} // namespace davu
