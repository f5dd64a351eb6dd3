#pragma once

#include "design/DSStackView.h"
#include "design/ViewLayer.h"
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
class InspectorTileRows;
class InspectorToolChip;
class SelectionLayoutCard;
class SwatchCustomButton;

// The editor's right-hand style panel: a fixed header, one card per option section of
// its subject (the text box being typed, else the selected annotation, else the current
// tool), the selection layout card, a card of keyboard hints and an empty state. The
// cards' controls live in InspectorColorRows, InspectorTileRows and InspectorSliderRows;
// this panel turns what they report into edits. Edits
// write the current tool's defaults and then the subject, one undo step per click or
// slider drag. The owner sets the store and the closures, then calls reload after every
// change of document, selection, current tool or tool defaults, and
// refreshSelectionCards after other store changes. Main thread only.
class SwatchInspectorView : public DSLayerView {
public:
    using Resolved = InspectorResolved;
    using TextDraftChange = std::function<void(FreeTextAnnotation&)>;

    explicit SwatchInspectorView(QWidget* parent = nullptr);

    // Held weakly: once the document's store is gone, reload changes nothing.
    void setStore(const std::shared_ptr<AnnotationStore>& store);
    std::shared_ptr<AnnotationStore> store() const { return m_store.lock(); }
    // The editor's tool state, held weakly: the current tool and the defaults edits write.
    void setToolState(const std::shared_ptr<EditorToolState>& toolState) { m_toolState = toolState; }

    std::function<void()> onChange;
    std::function<void(const ChartAnnotation&)> onRequestChartEdit;
    std::function<void(bool forSelection)> onRequestMeasureScale;
    std::function<std::optional<FreeTextAnnotation>()> textDraft;
    std::function<void(const TextDraftChange&)> applyToTextDraft;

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
    std::optional<AnyAnnotation> subjectAnnotation() const;
    bool isSubjectLocked() const;

    // ---- edits -------------------------------------------------------------------------
    void swatchPicked(int kind, const std::optional<QString>& color);
    void setFillColor(const std::optional<QString>& color);
    void setStrokeColor(const QString& color);
    void setTextColor(const QString& color);
    void openColorPanel(SwatchCustomButton* button, int kind);
    void colorPanelChanged(const QColor& color);
    void pickBorderStyle(int index);
    void pickHatchPattern(int index);
    void pickArrowEnd(int index);
    void pickNoteIcon(int index);
    void pickFont(int index);
    void pickTextAlignment(int index);
    void pickVerticalAlignment(int index);
    void toggleBold();
    void toggleItalic();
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
    bool isText() const { return m_isText; }

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tool state's current tool and its defaults; the select tool's without one.
    EditorTool currentTool() const;
    ToolDefaults currentToolDefaults() const;
    void build();
    // The scroll bar takes the place of the content's right margin.
    void fitContentBesideScrollBar();
    void layoutCardChanged();
    // Turns what the cards' controls report into edits.
    void connectRows();
    void tilePicked(int row, int index);
    void refreshValuePills(const Resolved& r);
    void finishDiscreteEdit();
    void finishContinuousEdit();
    void beginSliderGesture();
    void endSliderGesture();
    template <typename K>
    void applyEdit(const std::function<void(K&)>& change);
    void applyFontSize(double value);

    QWidget* makeContent(ToolOptionSection section);

    std::weak_ptr<AnnotationStore> m_store;
    std::weak_ptr<EditorToolState> m_toolState;
    SelectionLayoutCard* m_layoutCard;
    DSSectionCard* m_keysCard;
    bool m_lockDimmed = false;
    QScrollArea* m_scrollView = nullptr;
    QLayout* m_contentMargins = nullptr;
    DSLabel* m_titleLabel;
    InspectorToolChip* m_toolChip;
    InspectorColorRows* m_colors;
    InspectorTileRows* m_tiles;
    InspectorSliderRows* m_sliders;
    DSButton* m_measureScaleButton = nullptr;
    InspectorEmptyState* m_emptyState;
    QHash<int, DSSectionCard*> m_cards;
    bool m_suppress = false;
    bool m_isText = false;
    QPointer<SwatchCustomButton> m_colorPanelTarget;
    bool m_forwardingScroll = false;
};

} // namespace davu
