/*
 * Builds the display options panel and keeps its marks in step with four values: direction, page
 * theme, fit and zoom. buildContent lays out the sections once, and each control gets a closure
 * that writes the chosen value here, calls refreshSelection to redraw the marks from the stored
 * values, and then reports the choice through the matching on... callback if one is set. The
 * callback runs last, so the owner may write a new zoom back through showZoomPercent, which
 * reports nothing. Any zoom choice also sets the fit to zoom, which takes the mark off both fit
 * pills.
 */
#include "editor/EditorDisplayOptionsPopover.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSliderCell.h"
#include "design/OptionCardButton.h"
#include "design/PagePreviewView.h"
#include "design/RoundIconButton.h"
#include "design/SelectablePillButton.h"
#include "design/Theme.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace davu {
namespace {

// Stacks a caption row over the content, with the optional accessory pushed to the right end by
// the stretch. The result has no parent yet: the caller's layout adopts it, and the widgets passed
// in become its children.
QWidget* makeSection(const QString& caption, QWidget* content, QWidget* accessory = nullptr)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* label = new DSLabel(caption);
    label->setFont(DSFont::system(11.5, QFont::DemiBold));
    label->setTextColor(DSPalette::textTertiary());
    header->addWidget(label);
    header->addStretch(1);
    if (accessory)
        header->addWidget(accessory);
    layout->addLayout(header);
    layout->addWidget(content);
    return section;
}

// Each item gets the same stretch, so the items share what the spacing leaves. In the panel's 300
// px of content, three cards 8 px apart get about 94 px each and four chips 6 px apart about 70,
// as long as their minimum sizes allow it.
QWidget* equalRow(const std::vector<QWidget*>& items, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items)
        layout->addWidget(item, 1);
    return row;
}

QWidget* themedBox(const DSColor& colour, int radius)
{
    auto* box = new QWidget;
    box->setAttribute(Qt::WA_StyledBackground);
    // The closure keeps the DSColor, not a resolved QColor, so each run takes the colour that is
    // current then. HexArgb writes the alpha too, which a plain name() would drop from a
    // translucent tint.
    ThemeCenter::shared().registerView(box, QStringLiteral("bg"), [colour, radius](QWidget* view) {
        view->setStyleSheet(QStringLiteral("background-color: %1; border-radius: %2px;")
                                .arg(colour.current().name(QColor::HexArgb))
                                .arg(radius));
    });
    return box;
}

QWidget* makeTitle()
{
    auto* title = new DSLabel(Strings::readerDisplayOptions());
    title->setFont(DSFont::system(15, QFont::Bold));
    title->setTextColor(DSPalette::textPrimary());
    return title;
}

// The hairline between the page look and the sizing sections.
QWidget* makeDivider()
{
    QWidget* divider = themedBox(DSPalette::border(), 0);
    divider->setFixedHeight(1);
    return divider;
}

} // namespace

// Only stores the starting values; no control exists until buildContent runs.
EditorDisplayOptionsPopover::EditorDisplayOptionsPopover(EditorDisplayDirection direction, EditorPageTheme theme,
                                                         double zoomPercent, EditorFit fit)
    : direction(direction)
    , theme(theme)
    , fit(fit)
    , zoomPercent(zoomPercent)
{
}

void EditorDisplayOptionsPopover::buildContent(QWidget* container)
{
    auto* main = new QVBoxLayout(container);
    main->setContentsMargins(20, 18, 20, 20);
    main->setSpacing(16);
    // 300 for the content plus the 20 px margins at the left and right.
    container->setFixedWidth(300 + 40);

    main->addWidget(makeTitle());
    main->addWidget(buildDirectionSection());
    main->addWidget(buildThemeSection());
    main->addWidget(makeDivider());
    main->addWidget(buildFitSection());
    main->addWidget(buildZoomSection());

    // Set only after every section is built: refreshSelection indexes the fit pills and writes to
    // the zoom label without checking them, so it must do nothing before this point.
    m_loaded = true;
    refreshSelection();
}

QWidget* EditorDisplayOptionsPopover::buildDirectionSection()
{
    QPointer<EditorDisplayOptionsPopover> self(this);
    struct DirectionRow {
        EditorDisplayDirection value;
        const QString& title;
        const char* icon;
    };
    // The order must follow the enum's raw values, because refreshSelection compares a card's
    // index with int(direction).
    const DirectionRow directions[] = {
        {EditorDisplayDirection::vertical, Strings::readerModeVertical(), "ui-scroll-vertical"},
        {EditorDisplayDirection::horizontal, Strings::readerModeHorizontal(), "ui-scroll-horizontal"},
        {EditorDisplayDirection::book, Strings::readerModeBook(), "ui-book"},
    };
    std::vector<QWidget*> cards;
    for (const DirectionRow& row : directions) {
        // Copied out of the row because the closure is called long after this local table is gone.
        const EditorDisplayDirection value = row.value;
        auto* card = new OptionCardButton(row.title, QString::fromLatin1(row.icon), nullptr, [self, value] {
            if (!self)
                return;
            // The mark moves before the owner is told, so the panel already shows the new choice
            // while the callback runs.
            self->direction = value;
            self->refreshSelection();
            if (self->onDirection)
                self->onDirection(value);
        });
        m_directionCards.push_back(card);
        cards.push_back(card);
    }
    return makeSection(Strings::editorScrollDirectionCaption(), equalRow(cards, 8));
}

QWidget* EditorDisplayOptionsPopover::buildThemeSection()
{
    QPointer<EditorDisplayOptionsPopover> self(this);
    struct ThemeRow {
        EditorPageTheme value;
        const QString& title;
        QColor page;
        QColor line;
    };
    // As with the directions, the row order must match the raw values of EditorPageTheme.
    const ThemeRow themes[] = {
        {EditorPageTheme::light, Strings::themeWhite(), Qt::white, QColor::fromRgbF(0.79f, 0.81f, 0.84f)},
        {EditorPageTheme::sepia, Strings::themeSepia(), QColor::fromRgbF(0.965f, 0.918f, 0.816f),
         QColor::fromRgbF(0.761f, 0.647f, 0.463f)},
        {EditorPageTheme::dark, Strings::themeBlack(), QColor::fromRgbF(0.11f, 0.11f, 0.118f),
         QColor::fromRgbF(0.43f, 0.43f, 0.45f)},
    };
    std::vector<QWidget*> cards;
    for (const ThemeRow& row : themes) {
        const EditorPageTheme value = row.value;
        // The page and line colours are those of the theme on offer, given as fixed values; only
        // the border comes from the palette.
        auto* preview = new PagePreviewView(DSColor::fixed(row.page), DSColor::fixed(row.line));
        preview->setBorderColor(DSPalette::border());
        auto* card = new OptionCardButton(row.title, std::nullopt, preview, [self, value] {
            if (!self)
                return;
            self->theme = value;
            self->refreshSelection();
            if (self->onTheme)
                self->onTheme(value);
        });
        m_themeCards.push_back(card);
        cards.push_back(card);
    }
    return makeSection(Strings::editorBackgroundCaption(), equalRow(cards, 8));
}

QWidget* EditorDisplayOptionsPopover::buildFitSection()
{
    QPointer<EditorDisplayOptionsPopover> self(this);
    std::vector<QWidget*> cards;
    // Width first, page second: refreshSelection addresses the pills as 0 and 1. The zoom case has
    // no pill, since it is reached through the slider, the step buttons and the presets.
    const std::pair<EditorFit, std::pair<const QString*, const char*>> fits[] = {
        {EditorFit::width, {&Strings::editorFitWidth(), "ui-fit-width"}},
        {EditorFit::page, {&Strings::editorFitPage(), "ui-fit-page"}},
    };
    for (const auto& [value, text] : fits) {
        const EditorFit fitValue = value;
        auto* pill = new SelectablePillButton(*text.first, QString::fromLatin1(text.second),
                                              SelectablePillButton::Kind::pill, [self, fitValue] {
                                                  if (!self)
                                                      return;
                                                  // zoomPercent stays as it was, because the
                                                  // percentage a fit gives is not known here; the
                                                  // owner supplies it through showZoomPercent, which
                                                  // leaves the fit alone.
                                                  self->fit = fitValue;
                                                  self->refreshSelection();
                                                  if (self->onFit)
                                                      self->onFit(fitValue);
                                              });
        m_fitPills.push_back(pill);
        cards.push_back(pill);
    }
    return makeSection(Strings::editorFitCaption(), equalRow(cards, 8));
}

// Zoom: the slider between its steps, the presets under it, the value badge.
QWidget* EditorDisplayOptionsPopover::buildZoomSection()
{
    QWidget* zoomRow = buildZoomRow();
    const std::vector<QWidget*> chips = buildPresetChips();
    auto* zoomContent = new QWidget;
    auto* zoomContentLayout = new QVBoxLayout(zoomContent);
    zoomContentLayout->setContentsMargins(0, 0, 0, 0);
    zoomContentLayout->setSpacing(10);
    zoomContentLayout->addWidget(zoomRow);
    zoomContentLayout->addWidget(equalRow(chips, 6));
    QWidget* badge = buildZoomBadge();
    return makeSection(Strings::editorZoomCaption(), zoomContent, badge);
}

// The slider with a minus button before it and a plus button after.
QWidget* EditorDisplayOptionsPopover::buildZoomRow()
{
    QPointer<EditorDisplayOptionsPopover> self(this);
    m_zoomSlider = new DSSliderCell;
    // The same limits as the clamp in stepZoom; the two must change together, or the buttons could
    // reach a zoom the slider can't show.
    m_zoomSlider->setRange(50, 300);
    // Set before the signal is connected, so the starting value isn't taken for a user's choice,
    // which would set the fit to zoom and call onZoom.
    m_zoomSlider->setDoubleValue(zoomPercent);
    connect(m_zoomSlider, &DSSliderCell::doubleValueChanged, this, [self](double value) {
        if (self)
            self->zoomSliderChanged(value);
    });
    auto* minus = new RoundIconButton(QStringLiteral("minus"), Strings::editorZoomOutTip(), [self] {
        if (self)
            self->stepZoom(-10);
    }, 28);
    minus->setToolTip(Strings::editorZoomOutTip());
    auto* plus = new RoundIconButton(QStringLiteral("plus"), Strings::editorZoomInTip(), [self] {
        if (self)
            self->stepZoom(10);
    }, 28);
    plus->setToolTip(Strings::editorZoomInTip());
    auto* zoomRow = new QWidget;
    auto* zoomLayout = new QHBoxLayout(zoomRow);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->setSpacing(10);
    zoomLayout->addWidget(minus);
    zoomLayout->addWidget(m_zoomSlider, 1);
    zoomLayout->addWidget(plus);
    return zoomRow;
}

std::vector<QWidget*> EditorDisplayOptionsPopover::buildPresetChips()
{
    QPointer<EditorDisplayOptionsPopover> self(this);
    std::vector<QWidget*> chips;
    for (const int preset : zoomPresets) {
        // arg replaces %1 only and the last percent sign stays as text, so 150 gives "150%".
        auto* chip = new SelectablePillButton(QStringLiteral("%1%").arg(preset), std::nullopt,
                                              SelectablePillButton::Kind::chip, [self, preset] {
                                                  if (self)
                                                      self->selectPreset(preset);
                                              });
        // Kept in the order of zoomPresets, as refreshSelection pairs chip i with preset i.
        m_presetChips.push_back(chip);
        chips.push_back(chip);
    }
    return chips;
}

// The current zoom, shown in a tinted badge beside the caption.
QWidget* EditorDisplayOptionsPopover::buildZoomBadge()
{
    QWidget* badge = themedBox(DSPalette::accentSoft(), 7);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(8, 3, 8, 3);
    auto* value = new DSLabel;
    value->setFont(DSFont::system(12, QFont::Bold));
    value->setTextColor(DSPalette::accent());
    value->setAlignment(Qt::AlignCenter);
    // The box's style sheet has no selector and so reaches its children too; without this the
    // label would paint a tinted box of its own over the badge.
    value->setStyleSheet(QStringLiteral("background: transparent;"));
    badgeLayout->addWidget(value);
    m_zoomValue = value;
    return badge;
}

// Derives every mark from the stored values and reports nothing, so it can be called after any
// change. It leaves the slider alone: showZoomPercent moves that.
void EditorDisplayOptionsPopover::refreshSelection()
{
    if (!m_loaded)
        return;
    for (size_t i = 0; i < m_directionCards.size(); ++i) {
        m_directionCards[i]->setSelectedOption(int(i) == int(direction));
        m_directionCards[i]->refreshLook();
    }
    for (size_t i = 0; i < m_themeCards.size(); ++i) {
        m_themeCards[i]->setSelectedOption(int(i) == int(theme));
        m_themeCards[i]->refreshLook();
    }
    m_fitPills[0]->setSelectedPill(fit == EditorFit::width);
    m_fitPills[1]->setSelectedPill(fit == EditorFit::page);
    for (SelectablePillButton* pill : m_fitPills)
        pill->refreshLook();
    const long rounded = std::lround(zoomPercent);
    for (size_t i = 0; i < m_presetChips.size(); ++i) {
        // A chip lights only for a zoom chosen as such: 100 % reached by fit width leaves the 100
        // chip off. The comparison uses the rounded value, so 149.6 lights the 150 chip, in
        // agreement with the badge.
        m_presetChips[i]->setSelectedPill(fit == EditorFit::zoom && rounded == zoomPresets[i]);
        m_presetChips[i]->refreshLook();
    }
    m_zoomValue->setText(QStringLiteral("%1%").arg(rounded));
}

// Takes a zoom without reporting it or changing the fit. Before the panel is built the value is
// just stored, and buildZoomRow gives it to the slider later.
void EditorDisplayOptionsPopover::showZoomPercent(double percent)
{
    zoomPercent = percent;
    if (!m_loaded)
        return;
    // Without the block, moving the slider would call zoomSliderChanged, which would turn a fit
    // into a plain zoom and send the value back through onZoom.
    const QSignalBlocker block(m_zoomSlider);
    m_zoomSlider->setDoubleValue(percent);
    refreshSelection();
}

void EditorDisplayOptionsPopover::stepZoom(int delta)
{
    // Adds to the exact value and doesn't snap to tens: 104 goes to 114, while 295 stops at 300
    // and 55 less 10 stops at 50. At a limit the value stays, yet onZoom is still called.
    zoomPercent = std::clamp(zoomPercent + delta, 50.0, 300.0);
    fit = EditorFit::zoom;
    showZoomPercent(zoomPercent);
    if (onZoom)
        onZoom(zoomPercent);
}

void EditorDisplayOptionsPopover::selectPreset(int preset)
{
    // Set before showZoomPercent, whose refresh lights the chip only when the fit is zoom.
    fit = EditorFit::zoom;
    showZoomPercent(preset);
    if (onZoom)
        onZoom(zoomPercent);
}

void EditorDisplayOptionsPopover::zoomSliderChanged(double value)
{
    fit = EditorFit::zoom;
    // Whole percents are stored and reported, so 137.4 becomes 137. The rounded value isn't
    // written back to the slider, which keeps the position the user gave it.
    zoomPercent = std::round(value);
    refreshSelection();
    if (onZoom)
        onZoom(zoomPercent);
}

} // namespace davu
