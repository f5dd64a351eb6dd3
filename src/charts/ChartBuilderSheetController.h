#pragma once

#include "design/DSSheetController.h"
#include "model/ChartSpec.h"

#include <QPointer>
#include <QUuid>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QTimer;

namespace davu {

class ChartKindCard;
class DSButton;
class DSFlippedView;
class DSInputField;
class DSSegmentedView;
class ChromeIconButton;
class VexaIconView;

// What the builder is opened for, handed back unchanged: editing the chart
// annotation with this identity, or making a new chart.
struct ChartBuilderMode {
    std::optional<QUuid> editedChart;

    static ChartBuilderMode create() { return {}; }
    static ChartBuilderMode edit(const QUuid& id) { return {id}; }
    bool isCreate() const { return !editedChart; }
    bool operator==(const ChartBuilderMode&) const = default;
};

// The modal sheet in which one chart description is edited: a live preview
// on the left and four tabs (kind, data, style, labels) on the right. Every
// control edits the working copy `spec` at once; the preview follows 0.12 s
// after the last edit. Confirming ends the sheet and then calls onFinish with
// the working copy; cancelling calls onCancel and then ends the sheet.
class ChartBuilderSheetController : public DSSheetController {
public:
    enum class TextField { title, subtitle, xAxisTitle, yAxisTitle };
    static constexpr int previewDelayMs = 120;

    ChartBuilderSheetController(const ChartSpec& spec, ChartBuilderMode mode);
    ~ChartBuilderSheetController() override;

    std::function<void(const ChartSpec&, const ChartBuilderMode&)> onFinish;
    std::function<void()> onCancel;

    const ChartBuilderMode& mode() const { return m_mode; }
    const ChartSpec& spec() const { return m_spec; }

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void finish(int response) override;

    // The editing operations; indices out of range change nothing.
    void selectKind(ChartKind kind);
    void renameSeries(size_t i, const QString& text);
    void renameCategory(size_t r, const QString& text);
    void setValue(size_t s, size_t r, const QString& text);
    void addRow();
    void deleteRow(size_t r);
    void addSeries();
    void deleteSeries(size_t i);
    void setLegendPosition(int i);
    void setShowGrid(bool on);
    void setShowValueLabels(bool on);
    void setPadding(double v);
    void setCornerRadius(double v);
    void setSeriesColor(size_t i, const QString& hex);
    void applyTextEdit(TextField field, const QString& text);
    void setNumberFormat(int i);

    void commit();
    void showPanel(int tab);
    void schedulePreview();
    void renderPreview();
    void refreshHeaderSubtitle();
    void refreshTypeCards();

    // The text a value cell shows: whole numbers without a fraction, others
    // as the shortest text that reads back as the same number.
    static QString valueText(double value);

    static const std::vector<ChartLegendPosition>& legendOrder();
    static const std::vector<ChartNumberFormat>& formatOrder();

    int currentTab() const { return m_currentTab; }
    QWidget* currentPanel() const { return m_panel; }
    DSSegmentedView* tabs() const { return m_tabs; }
    VexaIconView* previewView() const { return m_previewView; }
    DSFlippedView* panelHost() const { return m_panelHost; }
    const std::map<QString, DSInputField*>& valueFields() const { return m_valueFields; }
    const std::map<ChartKind, ChartKindCard*>& typeCards() const { return m_typeCards; }
    DSButton* confirmButton() const { return m_confirmButton; }
    DSButton* cancelButton() const { return m_cancelButton; }
    bool isPreviewPending() const;
    int previewRenderCount() const { return m_previewRenders; }

private:
    QWidget* buildTypePanel();
    QWidget* buildDataPanel();
    QWidget* buildStylePanel();
    QWidget* buildLabelsPanel();
    ChromeIconButton* makeRemoveButton(const QString& text, std::function<void()> action);
    QWidget* makeSliderRow(const QString& title, double value, std::function<void(double)> onChange);
    void edited();
    // Runs fn on the sheet while it lives (for control callbacks).
    template <typename Fn>
    auto weakly(Fn fn)
    {
        return [weak = QPointer<ChartBuilderSheetController>(this), fn](auto&&... args) {
            if (weak)
                fn(weak.data(), std::forward<decltype(args)>(args)...);
        };
    }

    ChartBuilderMode m_mode;
    ChartSpec m_spec;
    VexaIconView* m_previewView = nullptr;
    DSSegmentedView* m_tabs = nullptr;
    DSFlippedView* m_panelHost = nullptr;
    QPointer<QWidget> m_panel;
    int m_currentTab = 0;
    std::map<QString, DSInputField*> m_valueFields;
    std::map<ChartKind, ChartKindCard*> m_typeCards;
    QTimer* m_previewTimer;
    DSButton* m_confirmButton = nullptr;
    DSButton* m_cancelButton = nullptr;
    int m_previewRenders = 0;
};

} // namespace davu
