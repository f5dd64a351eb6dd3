/*
 * Puts a live SwatchInspectorView on screen over a given store and offers helpers to read and
 * drive it. A test calls open() first; visibleCards() and stored() then look at the result, and
 * drag() acts on a slider of the view. The view, store and tool state are shared through the
 * members, and m_changes counts the changed signals.
 */
#pragma once

#include "inspector/SwatchInspectorView.h"

#include "design/DSButton.h"
#include "design/DSLabel.h"
#include "design/DSSectionCard.h"
#include "design/DSSliderCell.h"
#include "design/DSValuePill.h"
#include "design/LayerHelpers.h"
#include "design/ViewLayer.h"
#include "inspector/InspectorColorRows.h"
#include "inspector/InspectorEmptyState.h"
#include "inspector/InspectorGlyphTile.h"
#include "inspector/InspectorSliderRows.h"
#include "inspector/InspectorStyleEdits.h"
#include "inspector/InspectorTileRows.h"
#include "inspector/InspectorToolChip.h"
#include "inspector/SelectionLayoutCard.h"
#include "inspector/SharedColorPanel.h"
#include "inspector/StrokePreviewView.h"
#include "inspector/SwatchButton.h"
#include "inspector/SwatchCustomButton.h"
#include "tools/state/EditorToolState.h"
#include "InspectorFixtures.h"

#include <QColorDialog>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace davu::test {

using S = ToolOptionSection;

class InspectorTest : public ::testing::Test {
protected:
    // An inspector in its own window over the store, as the editor wires it.
    void open(std::shared_ptr<AnnotationStore> store)
    {
        m_store = std::move(store);
        m_view = std::make_unique<SwatchInspectorView>();
        m_view->setStore(m_store);
        m_view->setToolState(m_toolState);
        // Connected before reload(), so a changed signal sent while loading is counted too.
        QObject::connect(m_view.get(), &SwatchInspectorView::changed, [this] { ++m_changes; });
        m_view->resize(300, 900);
        m_view->show();
        m_view->reload();
    }

    std::vector<S> visibleCards() const
    {
        // isHidden() asks for the card's own flag, so a card scrolled out of sight still counts.
        // The result follows this fixed list, not the layout.
        std::vector<S> out;
        for (S s : {S::textColor, S::color, S::fillColor, S::borderStyle, S::hatchPattern, S::arrowEnd, S::thickness,
                    S::noteIcon, S::fontName, S::fontSize, S::fontWeight, S::textAlignment, S::measureScale,
                    S::chartEdit, S::opacity})
            if (!m_view->card(s)->isHidden())
                out.push_back(s);
        return out;
    }

    AnyAnnotation stored() const { return m_store->annotations().front(); }

    // One knob drag over the given values, as the slider reports it.
    static void drag(DSSliderCell* slider, std::initializer_list<double> values)
    {
        // The down state brackets the values so they belong to one drag. Positions run to 10000: a
        // fill fraction of 0.25 becomes position 2500.
        slider->setSliderDown(true);
        for (double v : values)
            slider->setValue(int(std::lround(DSSliderCell::fillFraction(slider->minValue(), slider->maxValue(), v) * 10000)));
        slider->setSliderDown(false);
    }

    static int undoSteps(AnnotationStore& store)
    {
        // An open group is closed first so that its edits count as a step. Counting undoes the
        // steps, so read stored() before calling this.
        store.undoManager().closeGroup();
        int n = 0;
        while (store.undoManager().canUndo()) {
            store.undoManager().undo();
            ++n;
        }
        return n;
    }

    // Declared first and so destroyed last: the English formats outlive the view.
    EnglishLocale m_english;
    std::shared_ptr<AnnotationStore> m_store;
    std::shared_ptr<EditorToolState> m_toolState = std::make_shared<EditorToolState>();
    std::unique_ptr<SwatchInspectorView> m_view;
    int m_changes = 0;
};

} // namespace davu::test
