// The four panels of the builder, built from the working copy whenever
// their tab is shown and after every structural edit.
#include "charts/ChartBuilderSheetController.h"

#include "charts/ChartColorDot.h"
#include "charts/ChartColors.h"
#include "charts/ChartKindCard.h"
#include "charts/ChartTexts.h"
#include "design/ChromeIconButton.h"
#include "design/ClosureSlider.h"
#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSMenuButton.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggleRow.h"
#include "design/DSValuePill.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <cmath>

namespace davu {

namespace {

// Width of a text block on the labels panel. The style cards derive their own width from it, 340 -
// 8 = 332, so a change here moves both panels.
constexpr int blockWidth = 340;
// Style cards leave room for the vertical scroll bar, so no sideways scrolling appears.
constexpr int sectionWidth = blockWidth - 8;

// The new stack has no parent, so it is owned only once the caller adds it to another stack or
// returns it as a panel.
DSStackView* stack(DSStackView::Orientation orientation, int spacing, DSStackView::Alignment alignment)
{
    auto* s = new DSStackView(orientation);
    s->setSpacing(spacing);
    s->setAlignment(alignment);
    return s;
}

DSStackView* row(int spacing)
{
    return stack(DSStackView::Orientation::horizontal, spacing, DSStackView::Alignment::center);
}

DSStackView* column(int spacing)
{
    return stack(DSStackView::Orientation::vertical, spacing, DSStackView::Alignment::leading);
}

// The text goes in through the constructor and callers attach onChange afterwards, so filling a
// field while a panel is being built is not reported as an edit.
DSInputField* field(const QString& text, qreal size, QFont::Weight weight, qreal height, int width,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* f = new DSInputField({.text = text, .alignment = alignment, .font = DSFont::system(size, weight), .height = height});
    f->setFixedWidth(width);
    return f;
}

// A small square of a fixed colour (pie slice colours, the table's series chips).
QWidget* chip(const QColor& color, int side, qreal radius)
{
    auto* c = new DSLayerView;
    c->layer().setBackgroundColor(color);
    c->layer().setCornerRadius(radius);
    c->setFixedSize(side, side);
    return c;
}

// Cuts a long text at its end, which matters for series names of free length and for the slider
// titles, which get a fixed width.
DSLabel* rowLabel(const QString& text)
{
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(12.5, QFont::Medium));
    label->setTextColor(DSPalette::textPrimary());
    label->setLineBreak(DSLabel::LineBreak::truncateTail);
    return label;
}

// Halves away from zero; values beyond the integer range are clamped.
qint64 roundedInteger(double v)
{
    // NaN and the infinities have to leave here: std::clamp does not bring NaN into range, and
    // converting it to an integer is undefined.
    if (!std::isfinite(v))
        return 0;
    // The bound 9.0e18 lies just below the qint64 limit of about 9.22e18, so the cast stays
    // defined. Examples: 12.5 gives 13 and -2.5 gives -3.
    return qint64(std::clamp(std::round(v), -9.0e18, 9.0e18));
}

// Drops the fraction instead of rounding, so 12.9 gives 12 and -2.9 gives -2. It makes the first
// text of a slider's value pill; later texts come from roundedInteger.
qint64 truncatedInteger(double v)
{
    if (!std::isfinite(v))
        return 0;
    return qint64(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}

} // namespace

QWidget* ChartBuilderSheetController::buildTypePanel()
{
    // Entries left from an earlier build belong to cards of the old panel, so the map is emptied
    // before this build registers its own cards.
    m_typeCards.clear();
    DSStackView* panel = column(8);
    DSStackView* current = nullptr;
    const std::vector<ChartKind> kinds = allCases<ChartKind>();
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Opens a new row at i = 0, 3, 6 and so on, so seven kinds would give rows of 3, 3 and 1.
        // The first pass always enters here, which is why current is not null below.
        if (i % 3 == 0) {
            current = stack(DSStackView::Orientation::horizontal, 8, DSStackView::Alignment::leading);
            panel->addArrangedSubview(current);
        }
        const ChartKind kind = kinds[i];
        auto* card = new ChartKindCard(kind, weakly([kind](ChartBuilderSheetController* self) { self->selectKind(kind); }));
        // Three cards and two gaps fill the panel exactly: 3 * 108 + 2 * 8 = 340, the value of
        // blockWidth.
        card->setFixedSize(108, 84);
        current->addArrangedSubview(card);
        m_typeCards[kind] = card;
    }
    // Comes after the loop because the cards must be in m_typeCards before their look can be
    // brought in line with the working copy.
    refreshTypeCards();
    return panel;
}

// Lays out a table with one header cell per series and one line per category. The handlers hold
// series and row numbers by value, so after a row or series is added or deleted the old widgets
// may point at the wrong entry; the panel has to be rebuilt rather than patched.
QWidget* ChartBuilderSheetController::buildDataPanel()
{
    const bool pieKind = isPie(m_spec.chartType);
    const size_t seriesCount = m_spec.series.size();
    // Value columns are 180 wide for a pie or a single series and 82 otherwise. The || binds
    // tighter than the conditional, so a pie with three series also gets 180.
    const int w = pieKind || seriesCount == 1 ? 180 : 82;
    DSStackView* panel = column(6);

    DSStackView* header = row(6);
    DSLabel* caption = makeCaptionLabel(Strings::chartLabelColumn());
    caption->setFixedWidth(92);
    header->addArrangedSubview(caption);
    for (size_t i = 0; i < seriesCount; ++i) {
        DSStackView* cell = row(4);
        // A colour that does not parse shows as system blue, the same fallback that ChartColorDot
        // uses on the style panel.
        cell->addArrangedSubview(chip(colorFromHex(m_spec.series[i].colorHex).value_or(systemBlue()), 9, 3));
        DSInputField* name = field(seriesDisplayName(m_spec.series[i], i), 12, QFont::DemiBold, 26, w - 15);
        name->onChange = weakly([i](ChartBuilderSheetController* self, const QString& text) { self->renameSeries(i, text); });
        cell->addArrangedSubview(name);
        // Offered only while at least two series exist, so the last one cannot be deleted from
        // here. A pie gets no delete buttons however many series the working copy holds.
        if (seriesCount >= 2 && !pieKind)
            cell->addArrangedSubview(makeRemoveButton(
                Strings::commonDelete(), weakly([i](ChartBuilderSheetController* self) { self->deleteSeries(i); })));
        header->addArrangedSubview(cell);
    }
    panel->addArrangedSubview(header);
    // The column already puts 6 between its items; the extra 4 brings the gap below the header to
    // 10.
    panel->boxLayout()->addSpacing(10 - 6);

    const size_t rows = m_spec.categories.size();
    for (size_t r = 0; r < rows; ++r) {
        DSStackView* line = row(6);
        DSInputField* category = field(m_spec.categories[r], 13, QFont::Normal, 30, 92);
        category->onChange = weakly([r](ChartBuilderSheetController* self, const QString& text) { self->renameCategory(r, text); });
        line->addArrangedSubview(category);
        for (size_t s = 0; s < seriesCount; ++s) {
            const std::vector<double>& values = m_spec.series[s].values;
            // A series may hold fewer values than there are categories. The missing ones are shown
            // as 0 without reading past the end, and the working copy is not filled up here.
            DSInputField* value = field(valueText(r < values.size() ? values[r] : 0.0), 13, QFont::Normal, 30, w,
                                        Qt::AlignRight | Qt::AlignVCenter);
            value->onChange = weakly([s, r](ChartBuilderSheetController* self, const QString& text) { self->setValue(s, r, text); });
            // The key is series, comma, row, so the fourth row of the second series is "1,3". The
            // comma keeps pairs such as 1,12 and 11,2 apart. Code that looks a field up must build
            // the key in the same order.
            m_valueFields[QString::number(s) + QLatin1Char(',') + QString::number(r)] = value;
            line->addArrangedSubview(value);
        }
        // With a single category the button is left out, so the table keeps at least one row.
        if (rows >= 2)
            line->addArrangedSubview(makeRemoveButton(
                Strings::chartDeleteRow(), weakly([r](ChartBuilderSheetController* self) { self->deleteRow(r); })));
        panel->addArrangedSubview(line);
    }
    // Adds 6 to the column's own 6, which sets the buttons 12 below the last row.
    panel->boxLayout()->addSpacing(12 - 6);

    DSStackView* buttons = row(4);
    auto* addRowButton = new DSButton(Strings::chartAddRowFull(), QStringLiteral("ui-plus"), DSButton::Style::ghost, false,
                                      weakly([](ChartBuilderSheetController* self) { self->addRow(); }), 28);
    auto* addSeriesButton = new DSButton(Strings::chartAddSeriesFull(), QStringLiteral("ui-plus"), DSButton::Style::ghost,
                                         false, weakly([](ChartBuilderSheetController* self) { self->addSeries(); }), 28);
    // For a pie the button stays visible but disabled, so no series can be added from this panel;
    // rows can still be added.
    addSeriesButton->setEnabled(!pieKind);
    addRowButton->setObjectName(QStringLiteral("addRow"));
    addSeriesButton->setObjectName(QStringLiteral("addSeries"));
    buttons->addArrangedSubview(addRowButton);
    buttons->addArrangedSubview(addSeriesButton);
    panel->addArrangedSubview(buttons);
    return panel;
}

// Makes the small cross used for both rows and series. It shows no text of its own, so the given
// text serves as tooltip and as the name read by assistive tools.
ChromeIconButton* ChartBuilderSheetController::makeRemoveButton(const QString& text, std::function<void()> action)
{
    auto* button = new ChromeIconButton(QString(), std::move(action));
    const IconImage image = iconImageForID(QStringLiteral("ui-close"));
    // When the icon is not found the button is still returned, with its action, tooltip and
    // accessible name but no image.
    if (image)
        button->setImage(image.withSize(QSizeF(18, 18)).withTemplate(true));
    button->setContentTintColor(DSPalette::textTertiary());
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->layer().setCornerRadius(6);
    button->setFixedSize(22, 22);
    button->refreshLook();
    return button;
}

// Builds three cards: legend and display switches, export sliders, and series colours. Each
// control takes its start value from m_spec and sends changes to a setter of the controller;
// nothing is written to the working copy while building.
QWidget* ChartBuilderSheetController::buildStylePanel()
{
    DSStackView* panel = column(12);
    const auto section = [](const QString& title) {
        auto* card = new DSSectionCard({.title = title, .spacing = 10});
        card->setFixedWidth(sectionWidth);
        return card;
    };

    DSSectionCard* legend = section(Strings::chartLegend());
    // The segments must stand in the order of legendOrder(), because the selected index below is a
    // position in that list. Reordering one without the other would highlight the wrong segment.
    auto* positions = new DSSegmentedView({{Strings::chartLegHidden(), std::nullopt, std::nullopt},
                                           {Strings::chartLegTop(), std::nullopt, std::nullopt},
                                           {Strings::chartLegBottom(), std::nullopt, std::nullopt},
                                           {Strings::chartLegLeft(), std::nullopt, std::nullopt},
                                           {Strings::chartLegRight(), std::nullopt, std::nullopt}},
                                          true, true);
    const auto& order = legendOrder();
    const auto at = std::find(order.begin(), order.end(), m_spec.style.legendPosition);
    // A legend position absent from legendOrder() selects the first segment. The handler is
    // attached only after this line, so showing the stored position does not count as a choice by
    // the user.
    positions->setSelectedIndex(at == order.end() ? 0 : int(at - order.begin()));
    positions->onSelect = weakly([](ChartBuilderSheetController* self, int i) { self->setLegendPosition(i); });
    addFullWidthArrangedSubview(positions, legend->stack());
    addFullWidthArrangedSubview(new DSToggleRow(Strings::chartGrid(), std::nullopt, m_spec.style.showGrid, false,
                                                weakly([](ChartBuilderSheetController* self, bool on) { self->setShowGrid(on); })),
                                legend->stack());
    addFullWidthArrangedSubview(
        new DSToggleRow(Strings::chartValueLabels(), std::nullopt, m_spec.style.showValueLabels, false,
                        weakly([](ChartBuilderSheetController* self, bool on) { self->setShowValueLabels(on); })),
        legend->stack());
    panel->addArrangedSubview(legend);

    DSSectionCard* exported = section(Strings::chartExport());
    // Padding is optional: unset or negative shows as 0, while 12 shows as 12. Only the displayed
    // start value is adjusted, not the one stored in the working copy.
    const double padding = m_spec.style.padding && *m_spec.style.padding >= 0 ? *m_spec.style.padding : 0.0;
    addFullWidthArrangedSubview(makeSliderRow(Strings::chartPadding(), padding,
                                              weakly([](ChartBuilderSheetController* self, double v) { self->setPadding(v); })),
                                exported->stack());
    addFullWidthArrangedSubview(makeSliderRow(Strings::chartCorner(), m_spec.style.cornerRadius,
                                              weakly([](ChartBuilderSheetController* self, double v) { self->setCornerRadius(v); })),
                                exported->stack());
    panel->addArrangedSubview(exported);

    DSSectionCard* colors = section(Strings::chartSeriesColors());
    if (isPie(m_spec.chartType)) {
        // The colours the first six slices get; fixed, not editable.
        DSStackView* chips = row(6);
        const std::vector<QColor> palette = seriesPaletteColors();
        // The palette has eight entries, so six chips stay within it; a shorter palette would need
        // a smaller bound here.
        for (size_t i = 0; i < 6; ++i)
            chips->addArrangedSubview(chip(palette[i], 18, 4));
        colors->stack()->addArrangedSubview(chips);
    } else {
        // The same index i names the series in the label and in the colour handler, so the lines
        // must follow the order of m_spec.series.
        for (size_t i = 0; i < m_spec.series.size(); ++i) {
            DSStackView* line = row(10);
            line->addArrangedSubview(new ChartColorDot(
                m_spec.series[i].colorHex,
                weakly([i](ChartBuilderSheetController* self, const QString& hex) { self->setSeriesColor(i, hex); })));
            line->addArrangedSubview(rowLabel(seriesDisplayName(m_spec.series[i], i)));
            addFullWidthArrangedSubview(line, colors->stack());
        }
    }
    panel->addArrangedSubview(colors);
    return panel;
}

// Lays out title, slider and value pill. The fixed widths of title and pill make the sliders of
// successive rows start and end at the same places, while the slider takes the remaining width.
QWidget* ChartBuilderSheetController::makeSliderRow(const QString& title, double value,
                                                    std::function<void(double)> onChange)
{
    DSStackView* line = row(8);
    DSLabel* label = rowLabel(title);
    label->setFixedWidth(76);
    line->addArrangedSubview(label);
    auto* pill = new DSValuePill(QString::number(truncatedInteger(value)));
    pill->setFixedWidth(40);
    // The slider's callback keeps no ownership of the pill. The guarded pointer turns null if the
    // pill is destroyed first, and the check in the callback then skips the text.
    QPointer<DSValuePill> weakPill(pill);
    auto* slider = new ClosureSlider([weakPill, onChange](double v) {
        // The pill and the receiver get the same whole number: a slider value of 12.4 shows "12"
        // and passes on 12.0, and 12.5 gives 13 for both.
        const qint64 whole = roundedInteger(v);
        if (weakPill)
            weakPill->setText(QString::number(whole));
        onChange(double(whole));
    });
    // The range is set before the value, so the start value is placed on the 0 to 40 scale.
    slider->setRange(0, 40);
    slider->setDoubleValue(value);
    slider->setContinuous(true);
    line->addArrangedSubview(slider);
    line->boxLayout()->setStretchFactor(slider, 1);
    line->addArrangedSubview(pill);
    return line;
}

QWidget* ChartBuilderSheetController::buildLabelsPanel()
{
    DSStackView* panel = column(14);
    // Adds one captioned field to the panel. The lambda may capture panel by reference because it
    // runs only inside this method; the edit handler outlives the method and therefore holds which
    // by value.
    const auto textBlock = [&](const QString& caption, const QString& value, TextField which) {
        DSStackView* block = column(6);
        block->setFixedWidth(blockWidth);
        block->addArrangedSubview(makeCaptionLabel(caption));
        DSInputField* input = field(value, 13, QFont::Normal, 32, blockWidth);
        input->onChange = weakly([which](ChartBuilderSheetController* self, const QString& text) { self->applyTextEdit(which, text); });
        block->addArrangedSubview(input);
        panel->addArrangedSubview(block);
    };
    textBlock(Strings::chartTitleField(), m_spec.title, TextField::title);
    textBlock(Strings::chartSubtitle(), m_spec.subtitle, TextField::subtitle);
    // Pie and radar get no axis title fields. The titles in the working copy are not touched here,
    // so they show again when the panel is built for a kind with axes.
    const bool axisFree = isPie(m_spec.chartType) || m_spec.chartType == ChartKind::radar;
    if (!axisFree) {
        textBlock(Strings::chartXAxis(), m_spec.xAxisTitle, TextField::xAxisTitle);
        textBlock(Strings::chartYAxis(), m_spec.yAxisTitle, TextField::yAxisTitle);
    }
    DSStackView* block = column(6);
    block->addArrangedSubview(makeCaptionLabel(Strings::chartNumberFormat()));
    const auto& order = formatOrder();
    const auto at = std::find(order.begin(), order.end(), m_spec.numberFormat);
    // The entries must stand in the order of formatOrder(), since the start index is a position in
    // that list. A format missing from it selects the first entry.
    auto* menu = new DSMenuButton({Strings::chartFmtPlain(), Strings::chartFmtGrouped(), Strings::chartFmtDecimal(),
                                   Strings::chartFmtPercent(), Strings::chartFmtCurrency()},
                                  at == order.end() ? 0 : int(at - order.begin()),
                                  weakly([](ChartBuilderSheetController* self, int i) { self->setNumberFormat(i); }));
    menu->setFixedWidth(160);
    block->addArrangedSubview(menu);
    panel->addArrangedSubview(block);
    return panel;
}

} // namespace davu
