/*
 * Runs the sheet in which a chart template or a blank chart is chosen. A change of family or
 * search text leads to rebuildGrid, which asks visibleCardIDs what to show, adjusts the selection
 * and creates new cards. Id 0 is the blank chart and id n is template n - 1; the card map, the
 * selection and pick all rely on this numbering. Both pick and finish return early once the sheet
 * has a response.
 */
#include "charts/ChartGallerySheetController.h"

#include "charts/ChartScrollArea.h"
#include "charts/ChartTemplateCard.h"
#include "charts/ChartTexts.h"
#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/ViewLayer.h"
#include "strings/Strings.h"

#include <QKeySequence>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {
constexpr qreal sheetWidthPoints = 800;
// Used only for the subtitle. It is not counted from the enum, so adding a chart kind means
// raising it by hand.
constexpr int kindCount = 10;
} // namespace

ChartGallerySheetController::ChartGallerySheetController()
    : DSSheetController(Strings::chartNewTitle(), std::nullopt, QStringLiteral("chart"), sheetWidthPoints, true),
      m_templates(ChartTemplate::builtIn()),
      m_searchField(new DSInputField({.placeholder = Strings::chartSearchTemplates(),
                                      .iconID = QStringLiteral("ui-search")})),
      m_emptyLabel(new DSLabel(Strings::pickerNoResults()))
{
    m_emptyLabel->setFont(DSFont::system(13));
    m_emptyLabel->setTextColor(DSPalette::textSecondary());
    m_emptyLabel->setLineBreak(DSLabel::LineBreak::truncateTail);
    setSubtitle(Strings::format(Strings::chartGallerySubtitleFormat(), qint64(m_templates.size()), qint64(kindCount)));
}

// Once buildBody has placed the two widgets they have a Qt parent that deletes them, so deleting
// them here as well would free them twice.
ChartGallerySheetController::~ChartGallerySheetController()
{
    // Before the body is built the field and label still belong to us.
    if (!m_searchField->parent())
        delete m_searchField;
    if (!m_emptyLabel->parent())
        delete m_emptyLabel;
}

void ChartGallerySheetController::buildBody(DSStackView* body)
{
    QPointer<ChartGallerySheetController> weak(this);
    std::vector<DSSegmentedView::Item> items;
    // The segments follow the enum's order, which makes a segment's index equal to the family's
    // raw value. The selection handler depends on that when it converts the index back.
    for (ChartFamily f : allChartFamilies)
        items.push_back({chartFamilyTitle(f), std::nullopt, std::nullopt});
    m_filter = new DSSegmentedView(items, false, false);
    m_filter->onSelect = [weak](int i) {
        if (weak)
            weak->setFamily(chartFamilyFromRawValue(i).value_or(ChartFamily::all));
    };
    // The new text is not passed on, because visibleCardIDs reads it from the field itself.
    m_searchField->onChange = [weak](const QString&) {
        if (weak)
            weak->rebuildGrid();
    };
    m_searchField->enableClearButton(Strings::commonClear(), [weak] {
        if (weak)
            weak->rebuildGrid();
    });
    m_searchField->setFixedWidth(220);

    auto* top = new DSStackView(DSStackView::Orientation::horizontal);
    top->setSpacing(8);
    top->addArrangedSubview(m_filter);
    top->addArrangedSubview(makeSpacer());
    top->addArrangedSubview(m_searchField);
    addFullWidthArrangedSubview(top, body);

    auto* document = new DSFlippedView;
    auto* documentLayout = new QVBoxLayout(document);
    documentLayout->setContentsMargins(0, 2, 0, 4);
    documentLayout->setSpacing(0);
    m_grid = new DSStackView(DSStackView::Orientation::vertical);
    m_grid->setSpacing(10);
    m_grid->setAlignment(DSStackView::Alignment::leading);
    documentLayout->addWidget(m_grid);
    documentLayout->addStretch(1);
    QScrollArea* scroll = makeChartScrollArea(document, Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(470);
    addFullWidthArrangedSubview(scroll, body);

    // The "no results" note floats over the empty grid.
    m_emptyLabel->setParent(scroll);
    // The label must have its final size before it is centred, as the next line uses its width: a
    // label 160 wide lands at (800 - 40 - 160) / 2 = 300.
    m_emptyLabel->adjustSize();
    m_emptyLabel->move((int(sheetWidthPoints) - 40 - m_emptyLabel->width()) / 2, 80);

    // Comes last because it needs both the grid and the placed label.
    rebuildGrid();
}

void ChartGallerySheetController::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    QPointer<ChartGallerySheetController> weak(this);
    auto* hint = new DSLabel(Strings::chartGalleryHint());
    hint->setFont(DSFont::system(12));
    hint->setTextColor(DSPalette::textTertiary());
    hint->setLineBreak(DSLabel::LineBreak::truncateTail);
    footerLeft->addArrangedSubview(hint);
    m_cancelButton = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
                                  [weak] {
                                      if (weak)
                                          weak->finish(responseCancel);
                                  },
                                  32);
    m_cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    // The handler reads m_selected at the moment of the click, so it picks the current selection
    // and not the one from when the footer was built.
    m_continueButton = new DSButton(Strings::chartContinue(), std::nullopt, DSButton::Style::primary, false,
                                    [weak] {
                                        if (weak)
                                            weak->pick(weak->m_selected);
                                    },
                                    32);
    m_continueButton->setDefault(true);
    m_continueButton->setAutoDefault(true);
    footerRight->addArrangedSubview(m_cancelButton);
    footerRight->addArrangedSubview(m_continueButton);
}

void ChartGallerySheetController::setFamily(ChartFamily family)
{
    m_family = family;
    rebuildGrid();
}

std::vector<int> ChartGallerySheetController::visibleCardIDs() const
{
    // The query is folded in the same way as the names it is compared with, and blanks around it
    // are dropped. A query of blanks alone therefore counts as no search.
    const QString query = chartSearchKey(m_searchField->text().trimmed());
    std::vector<int> ids;
    for (size_t i = 0; i < m_templates.size(); ++i) {
        const ChartTemplate& t = m_templates[i];
        const bool inFamily = m_family == ChartFamily::all || chartFamilyOf(t.spec.chartType) == m_family;
        const bool matches = query.isEmpty() || chartSearchKey(t.name).contains(query) ||
                             chartSearchKey(chartKindDisplayName(t.spec.chartType)).contains(query);
        if (inFamily && matches)
            ids.push_back(int(i) + 1);
    }
    // The blank chart belongs to no family and matches no search, so it appears only in the
    // unfiltered list, in first place.
    if (m_family == ChartFamily::all && query.isEmpty())
        ids.insert(ids.begin(), 0);
    return ids;
}

void ChartGallerySheetController::rebuildGrid()
{
    // Before buildBody there is no grid; setFamily then only stores the family, and the first
    // build uses it.
    if (!m_grid)
        return;
    for (QWidget* row : m_grid->arrangedSubviews()) {
        m_grid->removeArrangedSubview(row);
        row->hide();
        row->deleteLater(); // a card of it may be the sender of this rebuild
    }
    m_cards.clear();

    const std::vector<int> ids = visibleCardIDs();
    // A selection that is still visible is kept. Otherwise the first template takes over, ahead of
    // the blank card: with ids 4 and 7 and a selection of 2, card 4 is selected. An empty result
    // leaves the selection as it is.
    if (!ids.empty() && std::find(ids.begin(), ids.end(), m_selected) == ids.end()) {
        const auto firstTemplate = std::find_if(ids.begin(), ids.end(), [](int id) { return id >= 1; });
        m_selected = firstTemplate != ids.end() ? *firstTemplate : ids.front();
    }

    // Four cards and three gaps of 10 share the 760 left of the sheet: (800 - 40 - 30) / 4 =
    // 182.5, rounded down to 182 so that a row (4 * 182 + 30 = 758) still fits.
    const int cardWidth = int(std::floor((sheetWidthPoints - 40 - 30) * 0.25));
    QPointer<ChartGallerySheetController> weak(this);
    DSStackView* row = nullptr;
    for (size_t k = 0; k < ids.size(); ++k) {
        // Starts a row at every fourth card, so nine ids give rows of 4, 4 and 1.
        if (k % 4 == 0) {
            row = new DSStackView(DSStackView::Orientation::horizontal);
            row->setSpacing(10);
            row->setAlignment(DSStackView::Alignment::leading);
            m_grid->addArrangedSubview(row);
        }
        const int id = ids[k];
        const auto click = [weak, id] {
            if (weak)
                weak->selectCard(id);
        };
        auto* card = id == 0 ? new ChartTemplateCard(Strings::chartStartBlank(), click)
                             : new ChartTemplateCard(m_templates[size_t(id - 1)], click);
        card->onDoubleClick = [weak, id] {
            if (weak)
                weak->pick(id);
        };
        card->setFixedSize(cardWidth, 150);
        row->addArrangedSubview(card);
        m_cards[id] = card;
    }
    m_emptyLabel->setHidden(!ids.empty());
    for (const auto& [id, card] : m_cards) {
        card->setSelectedCard(id == m_selected);
        card->refreshLook();
    }
}

// Only restyles the existing cards. Rebuilding the grid here would replace the card just clicked
// before it could receive a double click.
void ChartGallerySheetController::selectCard(int id)
{
    m_selected = id;
    for (const auto& [cardID, card] : m_cards) {
        card->setSelectedCard(cardID == m_selected);
        card->refreshLook();
    }
}

void ChartGallerySheetController::pick(int id)
{
    if (finishedResponse())
        return; // the sheet has already handed over its choice
    // The default spec stays in place for id 0 and for an id beyond the templates; id 3 takes
    // m_templates[2].
    ChartSpec spec = ChartSpec::defaultSpec();
    if (id >= 1 && size_t(id) <= m_templates.size())
        spec = m_templates[size_t(id - 1)].spec;
    // The sheet is finished before onPick runs, so another pick or a cancel arriving during the
    // callback meets the check for an existing response.
    DSSheetController::finish(responseOK);
    if (onPick)
        onPick(spec);
}

void ChartGallerySheetController::finish(int response)
{
    if (finishedResponse())
        return;
    // Unlike in pick, the callback runs before the sheet is finished. Other responses pass
    // straight through without calling onCancel.
    if (response == responseCancel && onCancel)
        onCancel();
    DSSheetController::finish(response);
}

} // namespace davu
