/*
 * Runs the sheet around one working copy of a chart description: it builds the preview, the tabs
 * and the footer, and decides how the sheet ends. An edit changes the copy and then calls
 * edited(), which restarts the preview timer and rewrites the header; when the timer fires, the
 * chart is drawn again from the copy. Switching tabs throws the current panel away and builds
 * another. Confirming and cancelling take separate paths, and both do nothing once the sheet has a
 * response.
 */
#include "charts/ChartBuilderSheetController.h"

#include "charts/ChartColors.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartScrollArea.h"
#include "charts/ChartTexts.h"
#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "design/ViewLayer.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QKeySequence>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace davu {

namespace {
constexpr qreal sheetWidthPoints = 1000;
// The width goes to the tab column alone; the preview card stretches over what the row has left.
// The height is shared by both, so their edges line up.
constexpr int columnWidth = 340;
constexpr int columnHeight = 440;
} // namespace

ChartBuilderSheetController::ChartBuilderSheetController(const ChartSpec& spec, ChartBuilderMode mode)
    : DSSheetController(mode.isCreate() ? Strings::chartNewTitle() : Strings::chartEditTitle(), std::nullopt,
                        QStringLiteral("chart"), sheetWidthPoints, true),
      m_mode(mode), m_spec(spec), m_previewTimer(new QTimer(this))
{
    // One pending render at a time: a new edit restarts the wait.
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(previewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, [this] { renderPreview(); });
    refreshHeaderSubtitle();
}

ChartBuilderSheetController::~ChartBuilderSheetController() = default;

// The position in this list is the index that setLegendPosition() takes: 0 hides the legend and 2
// puts it at the bottom. Reordering the list changes what an index means.
const std::vector<ChartLegendPosition>& ChartBuilderSheetController::legendOrder()
{
    static const std::vector<ChartLegendPosition> order{ChartLegendPosition::hidden, ChartLegendPosition::top,
                                                        ChartLegendPosition::bottom, ChartLegendPosition::left,
                                                        ChartLegendPosition::right};
    return order;
}

// Read by index in setNumberFormat(), so index 3 means percent; an index outside the list selects
// nothing.
const std::vector<ChartNumberFormat>& ChartBuilderSheetController::formatOrder()
{
    static const std::vector<ChartNumberFormat> order{ChartNumberFormat::plain, ChartNumberFormat::grouped,
                                                      ChartNumberFormat::decimal1, ChartNumberFormat::percent,
                                                      ChartNumberFormat::currencyVND};
    return order;
}

// Shows the kind's name alone while the title is empty, otherwise the name, a middle dot and the
// title.
void ChartBuilderSheetController::refreshHeaderSubtitle()
{
    QString text = chartKindDisplayName(m_spec.chartType);
    if (!m_spec.title.isEmpty())
        text += QStringLiteral(" \u00B7 ") + m_spec.title;
    setSubtitle(text);
}

// Creates the tabs and the panel host before it calls showPanel(), which needs the host to put a
// panel in. The first preview is drawn directly, so the sheet does not open with an empty card for
// the length of the timer.
void ChartBuilderSheetController::buildBody(DSStackView* body)
{
    // Preview card: always white, its border follows the appearance.
    auto* card = new DSLayerView;
    card->layer().setCornerRadius(12);
    card->layer().setBorderWidth(1);
    card->layer().setBackgroundColor(Qt::white);
    ThemeCenter::shared().registerView(card, QStringLiteral("border"), [](QWidget* v) {
        static_cast<DSLayerView*>(v)->layer().setBorderColor(resolvedCGColor(v, DSPalette::border()));
    });
    m_previewView = new VexaIconView;
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(18, 18, 18, 18);
    cardLayout->addWidget(m_previewView);
    card->setFixedHeight(columnHeight);

    m_tabs = new DSSegmentedView({{Strings::chartTabType(), std::nullopt, std::nullopt},
                                  {Strings::chartTabData(), std::nullopt, std::nullopt},
                                  {Strings::chartTabStyle(), std::nullopt, std::nullopt},
                                  {Strings::chartTabLabel(), std::nullopt, std::nullopt}},
                                 true, false);
    m_tabs->onSelect = weakly([](ChartBuilderSheetController* self, int i) { self->showPanel(i); });

    m_panelHost = new DSFlippedView;
    auto* hostLayout = new QVBoxLayout(m_panelHost);
    hostLayout->setContentsMargins(0, 0, 0, 8);
    hostLayout->setSpacing(0);
    // The stretch stays last in the layout. Panels are inserted before it at index 0, so a short
    // panel keeps to the top of the host.
    hostLayout->addStretch(1);
    QScrollArea* scroll = makeChartScrollArea(m_panelHost, Qt::ScrollBarAsNeeded);

    auto* column = new DSStackView(DSStackView::Orientation::vertical);
    column->setSpacing(14);
    column->setAlignment(DSStackView::Alignment::fill);
    column->addArrangedSubview(m_tabs);
    column->addArrangedSubview(scroll);
    column->boxLayout()->setStretchFactor(scroll, 1);
    column->setFixedSize(columnWidth, columnHeight);

    auto* row = new DSStackView(DSStackView::Orientation::horizontal);
    row->setSpacing(18);
    row->setAlignment(DSStackView::Alignment::leading);
    row->addArrangedSubview(card);
    row->addArrangedSubview(column);
    row->boxLayout()->setStretchFactor(card, 1);
    addFullWidthArrangedSubview(row, body);

    showPanel(0);
    renderPreview();
}

// The two buttons end the sheet by different routes: cancel through finish(), which calls
// onCancel, and confirm through commit(), since finish() with responseOK would end the sheet
// without calling onFinish.
void ChartBuilderSheetController::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    auto* hint = new DSLabel(Strings::chartBuilderHint());
    hint->setFont(DSFont::system(12));
    hint->setTextColor(DSPalette::textTertiary());
    hint->setLineBreak(DSLabel::LineBreak::truncateTail);
    footerLeft->addArrangedSubview(hint);

    m_cancelButton = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
                                  weakly([](ChartBuilderSheetController* self) { self->finish(responseCancel); }), 32);
    m_cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    m_confirmButton = new DSButton(m_mode.isCreate() ? Strings::chartAdd() : Strings::chartUpdate(), std::nullopt,
                                   DSButton::Style::primary, false,
                                   weakly([](ChartBuilderSheetController* self) { self->commit(); }), 32);
    m_confirmButton->setDefault(true);
    m_confirmButton->setAutoDefault(true);
    footerRight->addArrangedSubview(m_cancelButton);
    footerRight->addArrangedSubview(m_confirmButton);
}

void ChartBuilderSheetController::commit()
{
    if (finishedResponse())
        return; // a second press must not hand the chart over twice
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus(); // ends any field editing first
    // Copied only after the focus is cleared, so text that a field hands over when it loses focus
    // is still included.
    const ChartSpec result = m_spec;
    const ChartBuilderMode mode = m_mode;
    DSSheetController::finish(responseOK);
    if (onFinish)
        onFinish(result, mode);
}

// Cancelling calls onCancel while the sheet has no response yet, then ends it. Other responses go
// straight to the base class.
void ChartBuilderSheetController::finish(int response)
{
    if (finishedResponse())
        return;
    if (response == responseCancel && onCancel)
        onCancel();
    DSSheetController::finish(response);
}

// Replaces the panel even when the tab stays the same, which is how adding or deleting a row or
// series refreshes the controls. Before buildBody() there is no host, so only the tab number is
// kept and the editing operations still work.
void ChartBuilderSheetController::showPanel(int tab)
{
    m_currentTab = tab;
    if (m_tabs)
        m_tabs->setSelectedIndex(tab);
    // Forgets the fields recorded for the outgoing panel, so a lookup cannot return a pointer to
    // one that is about to be deleted.
    m_valueFields.clear();
    if (m_panel) {
        // The old panel may be the sender of the current click: let it go later.
        m_panel->hide();
        // Takes the old panel out of the host's layout at once. Deletion waits for the event loop,
        // and until then both panels would share the space.
        m_panel->setParent(nullptr);
        m_panel->deleteLater();
    }
    if (!m_panelHost)
        return;
    // Tabs 0, 1 and 2 are type, data and style; any other number gives the labels panel.
    QWidget* panel = tab == 0 ? buildTypePanel() : tab == 1 ? buildDataPanel() : tab == 2 ? buildStylePanel()
                                                                                           : buildLabelsPanel();
    // The cast relies on buildBody() having given the host a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(m_panelHost->layout());
    layout->insertWidget(0, panel, 0, Qt::AlignLeft | Qt::AlignTop);
    m_panel = panel;
}

// Starting a running timer begins its 120 ms again: edits at 0 and 100 ms give one render, at
// about 220 ms.
void ChartBuilderSheetController::schedulePreview()
{
    m_previewTimer->start();
}

bool ChartBuilderSheetController::isPreviewPending() const
{
    return m_previewTimer->isActive();
}

// The counter rises even when there is no view yet, so it counts calls rather than images shown.
void ChartBuilderSheetController::renderPreview()
{
    ++m_previewRenders;
    if (!m_previewView)
        return;
    m_previewView->setImage(IconImage::fromImage(renderChartImage(m_spec, 540, 360, 2)));
    m_previewView->update();
}

// The header is updated at once because it is only text; drawing the chart waits for the timer.
void ChartBuilderSheetController::edited()
{
    schedulePreview();
    refreshHeaderSubtitle();
}

} // namespace davu
