#pragma once

#include "design/DSStackView.h"
#include "design/ViewLayer.h"
#include "inspector/InspectorSubject.h"
#include "inspector/InspectorValues.h"
#include "model/AnnotationStore.h"
#include "model/EditorTool.h"
#include "model/ToolDefaults.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLayout;
class QScrollArea;

namespace davu {

class DSButton;
class EditorToolState;
class DSLabel;
class DSSectionCard;
class InspectorColorRows;
class InspectorEmptyState;
class InspectorSliderRows;
class InspectorStyleEdits;
class InspectorTileRows;
class InspectorToolChip;
class SelectionLayoutCard;
class SwatchCustomButton;

// The editor's right-hand style panel: a fixed header, one card per option section of
// its subject (the text box being typed, else the selected annotation, else the current
// tool), the selection layout card, a card of keyboard hints and an empty state. The
// cards' controls live in InspectorColorRows, InspectorTileRows and InspectorSliderRows;
// this panel hands what they report to InspectorStyleEdits, which writes the current
// tool's defaults and then the subject (InspectorSubject), one undo step per click or
// slider drag. The owner sets the store and the closures, then calls reload after every
// change of document, selection, current tool or tool defaults, and
// refreshSelectionCards after other store changes. Main thread only.
class SwatchInspectorView : public DSLayerView {
    Q_OBJECT
public:
    using Resolved = InspectorResolved;
    using TextDraftChange = InspectorSubject::TextDraftChange;

    explicit SwatchInspectorView(QWidget* parent = nullptr);

    // Held weakly: once the document's store is gone, reload changes nothing.
    void setStore(const std::shared_ptr<AnnotationStore>& store);
    std::shared_ptr<AnnotationStore> store() const { return m_subject.store(); }
    // The editor's tool state, held weakly: the current tool and the defaults edits write.
    void setToolState(const std::shared_ptr<EditorToolState>& toolState) { m_subject.setToolState(toolState); }
    // What is shown and edited; the editor sets its text draft closures.
    InspectorSubject& subject() { return m_subject; }
    InspectorStyleEdits& edits() const { return *m_edits; }

    // ---- panel -------------------------------------------------------------------------
    void reload();
    void refreshSelectionCards();
    Resolved resolvedValues() const;
    void applySelectionState(const Resolved& r);
    void showSections(const std::vector<ToolOptionSection>& sections);
    void setLockDimmed(bool locked);
    // The view a click at point (inspector coordinates) reaches: never a control of a
    // dimmed card.
    QWidget* hitTest(const QPoint& point) const;

    // ---- what the controls report --------------------------------------------------------
    void openColorPanel(SwatchCustomButton* button, int kind);
    void colorPanelChanged(const QColor& color);
    void stepFontSize(int step);
    void thicknessChanged();
    void opacityChanged();
    void fontSizeChanged();
    void requestChartEdit();
    void requestMeasureScale();

    // ---- parts, for the editor and for tests --------------------------------------------
    SelectionLayoutCard* layoutCard() const { return m_layoutCard; }
    DSSectionCard* keysCard() const { return m_keysCard; }
    DSSectionCard* card(ToolOptionSection section) const { return m_cards.value(int(section)); }
    QScrollArea* scrollView() const { return m_scrollView; }
    DSLabel* titleLabel() const { return m_titleLabel; }
    InspectorToolChip* toolChip() const { return m_toolChip; }
    InspectorEmptyState* emptyState() const { return m_emptyState; }
    InspectorColorRows& colorRows() const { return *m_colors; }
    InspectorTileRows& tileRows() const { return *m_tiles; }
    InspectorSliderRows& sliderRows() const { return *m_sliders; }
    DSButton* measureScaleButton() const { return m_measureScaleButton; }
    bool isLockDimmed() const { return m_lockDimmed; }
    bool isText() const;
    // The cards sit closer together while only that spares scrolling them.
    bool isCompact() const { return m_compact; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // An edit changed the selection or the tool's defaults: the canvas redraws.
    void changed();
    void chartEditWanted(const ChartAnnotation& chart);
    // The scale sheet, for the selected measurement or for the document.
    void measureScaleWanted(bool forSelection);

private:
    void build();
    // The scroll bar takes the place of the content's right margin.
    void fitContentBesideScrollBar();
    // Tightens the spacing when the visible cards fit the panel's height
    // only that way, so that a measurement's cards need no scrolling at the
    // window's first size.
    void fitCardsToHeight();
    void setCompact(bool compact);
    int contentHeight() const;
    void layoutCardChanged();
    // Turns what the cards' controls report into edits.
    void connectRows();
    void tilePicked(int row, int index);
    void refreshValuePills(const Resolved& r);
    void finishDiscreteEdit();
    void finishContinuousEdit();
    void beginSliderGesture();
    void endSliderGesture();

    QWidget* makeContent(ToolOptionSection section);

    InspectorSubject m_subject;
    InspectorStyleEdits* m_edits;
    SelectionLayoutCard* m_layoutCard;
    DSSectionCard* m_keysCard;
    bool m_lockDimmed = false;
    QScrollArea* m_scrollView = nullptr;
    QLayout* m_contentMargins = nullptr;
    DSStackView* m_content = nullptr;
    bool m_compact = false;
    bool m_fitting = false;
    DSLabel* m_titleLabel;
    InspectorToolChip* m_toolChip;
    InspectorColorRows* m_colors;
    InspectorTileRows* m_tiles;
    InspectorSliderRows* m_sliders;
    DSButton* m_measureScaleButton = nullptr;
    InspectorEmptyState* m_emptyState;
    QHash<int, DSSectionCard*> m_cards;
    bool m_suppress = false;
    QPointer<SwatchCustomButton> m_colorPanelTarget;
    bool m_forwardingScroll = false;
};

} // namespace davu
