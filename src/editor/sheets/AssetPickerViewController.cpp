/*
 * Runs the sheet in which the user searches, browses and picks a stamp or a sticker. The full
 * groups stay untouched in m_groups; applyFilter derives m_visibleGroups, the count and the empty
 * state from the search text and the chosen style, and reloadGrid builds headers and cards from
 * that. Stamps show one style at a time, chosen by tabs, while stickers show their groups in one
 * long grid with a chip for each. Chips and grid follow each other: a chip scrolls the grid, and
 * scrolling by the user marks a chip. A click on a card ends in pickAsset, which reports the asset
 * and finishes the sheet.
 */
#include "editor/sheets/AssetPickerViewController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSegmentedView.h"
#include "design/Theme.h"
#include "editor/sheets/AssetCardButton.h"
#include "editor/sheets/AssetGroupChip.h"
#include "editor/sheets/SheetButtons.h"
#include "editor/sheets/SlimScrollBarStyle.h"
#include "model/StampRegistry.h"
#include "model/StickerRegistry.h"
#include "strings/SearchFolding.h"
#include "strings/Strings.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace davu {

namespace {
constexpr qreal pickerWidth = 580;

// A sticker section's header, 30 pt high: the title and, beside it, the
// number of its shown stickers, standing 8 pt above the first row of cards.
QWidget* makeSectionHeader(const QString& title, int count)
{
    auto* header = new QWidget;
    header->setFixedHeight(30);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(2, 0, 0, 8);
    column->setSpacing(0);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(makeTextLabel(title, 12.5, QFont::DemiBold, DSPalette::textPrimary()), 0, Qt::AlignVCenter);
    row->addWidget(makeTextLabel(QString::number(count), 11.5, QFont::Medium, DSPalette::textTertiary()), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    return header;
}
} // namespace

AssetPickerViewController::AssetPickerViewController(Kind kind, const QString& title, std::vector<Group> groups,
                                                     std::function<QString(const QString&)> displayName,
                                                     QObject* parent)
    : DSSheetController(title, std::nullopt,
                        kind == Kind::stamp ? QStringLiteral("stamp") : QStringLiteral("sticker"), pickerWidth,
                        true, parent),
      m_kind(kind), m_groups(std::move(groups)), m_displayName(std::move(displayName))
{
    // No widgets exist yet, so this prepares just the visible groups, the count text and the empty
    // state; buildBody filters again once there is a grid to fill.
    applyFilter(false);
}

std::vector<AssetPickerViewController::Group> AssetPickerViewController::stampGroups()
{
    std::vector<Group> out;
    for (const auto& group : StampRegistry::groups())
        out.push_back({group.title(), group.assetNames});
    return out;
}

std::vector<AssetPickerViewController::Group> AssetPickerViewController::stickerGroups()
{
    std::vector<Group> out;
    for (const auto& group : StickerRegistry::groups())
        out.push_back({group.title(), group.assetNames});
    return out;
}

QString AssetPickerViewController::stickerDisplayName(const QString& assetName)
{
    // Everything up to the first underscore is dropped as a prefix, and the rest is put in title
    // case: "a_big_CAT" becomes "Big Cat". A name without an underscore is kept whole, as one
    // word.
    const qsizetype cut = assetName.indexOf(QLatin1Char('_'));
    const QString rest = cut < 0 ? assetName : assetName.mid(cut + 1);
    QStringList words = rest.split(QLatin1Char('_'));
    for (QString& word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

AssetPickerViewController* AssetPickerViewController::makeStampPicker(QObject* parent)
{
    return new AssetPickerViewController(Kind::stamp, Strings::stampPickerTitle(), stampGroups(),
                                         [](const QString& name) { return StampRegistry::displayName(name); },
                                         parent);
}

AssetPickerViewController* AssetPickerViewController::makeStickerPicker(QObject* parent)
{
    return new AssetPickerViewController(Kind::sticker, Strings::stickerPickerTitle(), stickerGroups(),
                                         &AssetPickerViewController::stickerDisplayName, parent);
}

QSizeF AssetPickerViewController::itemSize(Kind kind, qreal gridWidth, qreal sheetWidth)
{
    // Until a real grid width is known, the sheet's width less 40 stands in for it: 580 gives 540.
    const qreal w = gridWidth > 100 ? gridWidth : sheetWidth - 40;
    // Three columns have two gaps of 10, and one more point is kept spare: 540 gives cards 173
    // wide, and 3 × 173 + 20 = 539 fits. The gaps must match the grid spacing in reloadGrid.
    if (kind == Kind::stamp)
        return QSizeF(std::floor((w - 21) / 3), 88);
    // Six columns have five gaps of 8, again with a point spare: 540 gives cards 83 wide, and 6 ×
    // 83 + 40 = 538 fits.
    return QSizeF(std::floor((w - 41) / 6), 72);
}

int AssetPickerViewController::visibleAssetCount() const
{
    int count = 0;
    for (const Group& group : m_visibleGroups)
        count += int(group.assets.size());
    return count;
}

// Tells whether a sticker group has matches under the current search. It is false for stamps and
// for an index out of range, so callers may pass an unchecked index.
bool AssetPickerViewController::isGroupShown(int index) const
{
    return m_kind == Kind::sticker && index >= 0 && index < int(m_visibleGroups.size())
           && !m_visibleGroups[size_t(index)].assets.empty();
}

// Expects a query that is already folded, as applyFilter passes it. An asset matches by its
// display name or by its raw name, and an empty key matches everything.
bool AssetPickerViewController::matches(const QString& asset, const QString& queryKey) const
{
    return queryKey.isEmpty() || foldForSearch(m_displayName(asset)).contains(queryKey)
           || foldForSearch(asset).contains(queryKey);
}

void AssetPickerViewController::setSearchText(const QString& text)
{
    m_searchText = text;
    // The field is written only when its text differs, so a value that came from the field is not
    // set on it again.
    if (m_searchField && m_searchField->text() != text)
        m_searchField->setText(text);
    applyFilter(true);
}

void AssetPickerViewController::selectStyle(int index)
{
    m_styleIndex = index;
    // Chosen in code as well as by a click: the tabs show it either way.
    if (m_styleTabs && index >= 0 && index < int(m_groups.size()) && m_styleTabs->selectedIndex() != index)
        m_styleTabs->setSelectedIndex(index);
    applyFilter(true);
}

// Recomputes what is shown from m_searchText, m_styleIndex and m_groups, and updates those widgets
// that exist. With reload false the grid's cards are left as they are.
void AssetPickerViewController::applyFilter(bool reload)
{
    const QString query = foldForSearch(m_searchText.trimmed());
    auto filtered = [&](const Group& group) {
        Group kept{group.title, {}};
        for (const QString& asset : group.assets) {
            if (matches(asset, query))
                kept.assets.push_back(asset);
        }
        return kept;
    };
    m_visibleGroups.clear();
    if (m_kind == Kind::sticker) {
        // A group without matches is still added, empty, so that an index means the same group in
        // m_groups, m_visibleGroups, m_headers and m_chips.
        for (const Group& group : m_groups)
            m_visibleGroups.push_back(filtered(group));
    } else if (m_styleIndex >= 0 && m_styleIndex < int(m_groups.size())) {
        m_visibleGroups.push_back(filtered(m_groups[size_t(m_styleIndex)]));
    } else {
        // A style index out of range leaves one empty group, so the count is 0 and the empty label
        // shows.
        m_visibleGroups.push_back(Group{});
    }
    const int count = visibleAssetCount();
    m_countText = Strings::format(Strings::pickerStampCountFormat(), count);
    m_showsEmpty = count == 0;
    if (m_countLabel)
        m_countLabel->setText(m_countText);
    if (m_emptyLabel)
        m_emptyLabel->setVisible(m_showsEmpty);
    // Chips are shown or hidden before the grid is reloaded, because reloadGrid ends in markChip,
    // which scrolls the strip only to a chip that is not hidden.
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setVisible(isGroupShown(int(i)));
    if (reload)
        reloadGrid();
}

void AssetPickerViewController::pickAsset(const QString& asset)
{
    // The owner hears of the asset before the sheet finishes; with no handler set the sheet still
    // finishes.
    if (onPick)
        onPick(asset);
    finish(responseOK);
}

// Throws away the old rows and builds new ones from m_visibleGroups, then returns to the top. It
// does nothing until buildBody has made the grid.
void AssetPickerViewController::reloadGrid()
{
    if (!m_gridRows)
        return;
    while (QLayoutItem* item = m_gridRows->takeAt(0)) {
        // The stretch at the end has no widget, and deleting the null pointer is harmless.
        // Deleting a section also deletes the cards in it, so the pointers in m_cards must be
        // dropped before they are used again.
        delete item->widget();
        delete item;
    }
    const bool stamps = m_kind == Kind::stamp;
    const int columns = stamps ? 3 : 6;
    m_cards.clear();
    // One slot per visible group, null where no header is made. If the second of three sticker
    // groups has no match, the slots are header, null, header.
    m_headers.assign(m_visibleGroups.size(), nullptr);
    size_t groupIndex = 0;
    const QSizeF size = itemSize(m_kind, m_lastGridWidth, pickerWidth);
    // The card handlers hold a guarded pointer, so a click after this controller is gone does
    // nothing.
    QPointer<AssetPickerViewController> self(this);
    for (const Group& group : m_visibleGroups) {
        // The index advances before empty groups are skipped, which keeps headers in the slot of
        // their own group.
        const size_t index = groupIndex++;
        if (group.assets.empty())
            continue;
        if (!stamps) {
            QWidget* header = makeSectionHeader(group.title, int(group.assets.size()));
            m_gridRows->addWidget(header);
            m_headers[index] = header;
        }
        auto* section = new QWidget;
        auto* grid = new QGridLayout(section);
        grid->setContentsMargins(0, 0, 0, stamps ? 4 : 14);
        grid->setSpacing(stamps ? 10 : 8);
        int i = 0;
        for (const QString& asset : group.assets) {
            auto* card = new AssetCardButton(asset, m_displayName(asset), stamps, [self, asset] {
                if (self)
                    self->pickAsset(asset);
            });
            card->setFixedSize(size.toSize());
            m_cards.push_back(card);
            // Cards fill row by row: with six columns, the ninth sticker has i = 8 and lands in
            // row 1, column 2, counted from 0.
            grid->addWidget(card, i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
            ++i;
        }
        m_gridRows->addWidget(section);
    }
    m_gridRows->addStretch(1);
    scrollGridTo(0);
    // Back at the top, the first section with a match is the current group;
    // the new sections have no place yet to find it by.
    if (!stamps) {
        int first = 0;
        while (first < int(m_visibleGroups.size()) && !isGroupShown(first))
            ++first;
        // When nothing matches, the first chip is marked although it is hidden.
        markChip(first < int(m_visibleGroups.size()) ? first : 0);
    }
}

void AssetPickerViewController::scrollGridTo(int y)
{
    if (!m_scroll)
        return;
    // Moved in code, the grid keeps the chip chosen here rather than the one
    // its scroll position would give (the last sections cannot reach the top).
    m_scrollingInCode = true;
    // Setting the value emits valueChanged at once, so the flag needs to be up only for this call.
    // The scroll bar clamps y to its range.
    m_scroll->verticalScrollBar()->setValue(y);
    m_scrollingInCode = false;
}

void AssetPickerViewController::markChip(int index)
{
    m_selectedGroup = index;
    for (size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(int(i) == index);
    // The strip is wider than the sheet and has no scroll bar: bring the chip in.
    if (m_chipStrip && index >= 0 && size_t(index) < m_chips.size() && m_chips[size_t(index)]->isVisibleTo(m_chipStrip)) {
        // Chips may just have been shown or hidden; the layout is brought up to date first, or the
        // strip would scroll to an old position. The chip gets 24 of room at its sides.
        m_chipStrip->widget()->layout()->activate();
        m_chipStrip->ensureWidgetVisible(m_chips[size_t(index)], 24, 0);
    }
}

// Jumps to a sticker group. Groups without matches are ignored, and the chip is marked even if
// there is no header to scroll to yet.
void AssetPickerViewController::selectGroup(int index)
{
    if (m_kind != Kind::sticker || !isGroupShown(index))
        return;
    markChip(index);
    if (!m_scroll || size_t(index) >= m_headers.size() || !m_headers[size_t(index)])
        return;
    // Rows that were just rebuilt have no place until the layout runs, and the header's y is read
    // right after. That y is relative to the scrolled widget, so it serves directly as the scroll
    // value.
    m_grid->layout()->activate();
    scrollGridTo(m_headers[size_t(index)]->y());
}

// Marks the group being read: the last one whose header is at or above the top edge, with 8 of
// tolerance. With headers at 0, 300 and 620 and the grid scrolled to 295, the limit is 303 and the
// second group is marked. Groups without a header are passed over.
void AssetPickerViewController::syncChipsToScroll()
{
    if (m_kind != Kind::sticker || !m_scroll)
        return;
    const int top = m_scroll->verticalScrollBar()->value();
    int current = 0;
    for (size_t i = 0; i < m_headers.size(); ++i) {
        if (m_headers[i] && m_headers[i]->y() <= top + 8)
            current = int(i);
    }
    markChip(current);
}

// Fits the existing cards to a new width without rebuilding them, so the scroll position and the
// marked chip are not reset.
void AssetPickerViewController::resizeCards()
{
    const QSize size = itemSize(m_kind, m_lastGridWidth, pickerWidth).toSize();
    for (QWidget* card : m_cards)
        card->setFixedSize(size);
}

bool AssetPickerViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        const qreal width = m_scroll->viewport()->width();
        // Changes of half a point or less, and resizes of height alone, leave the cards as they
        // are.
        if (std::abs(width - m_lastGridWidth) > 0.5) {
            m_lastGridWidth = width;
            resizeCards();
        }
    }
    // The resize is only observed here; the base class decides what happens to the event.
    return DSSheetController::eventFilter(watched, event);
}

// Builds the search field, then tabs with a count or the strip of chips, then the grid and the
// empty label. The grid is filled last, by applyFilter, once the widgets it updates exist.
void AssetPickerViewController::buildBody(DSStackView* body)
{
    QPointer<AssetPickerViewController> self(this);
    const bool stamps = m_kind == Kind::stamp;
    m_searchField = new DSInputField({.text = m_searchText,
                                      .placeholder = stamps ? Strings::pickerSearchStamps()
                                                            : Strings::pickerSearchStickers(),
                                      .iconID = QStringLiteral("ui-search")});
    m_searchField->onChange = [self](const QString& text) {
        if (self) {
            // The text is stored directly rather than through setSearchText, since the field
            // already shows it.
            self->m_searchText = text;
            self->applyFilter(true);
        }
    };
    m_searchField->enableClearButton(Strings::commonClear(), [self] {
        if (!self)
            return;
        self->setSearchText(QString());
        self->m_searchField->focus();
    });
    body->addSpanningArrangedSubview(m_searchField);

    if (stamps) {
        auto* row = new DSStackView(DSStackView::Orientation::horizontal);
        row->setSpacing(8);
        std::vector<DSSegmentedView::Item> items;
        for (const Group& group : m_groups)
            items.push_back({group.title, std::nullopt, std::nullopt});
        m_styleTabs = new DSSegmentedView(items, false, false);
        m_styleTabs->onSelect = [self](int index) {
            if (self)
                self->selectStyle(index);
        };
        m_countLabel = new DSLabel(m_countText);
        m_countLabel->setFont(DSFont::system(12, QFont::Medium));
        m_countLabel->setTextColor(DSPalette::textTertiary());
        // A member, not a layout stretch: the stack places members by index,
        // and the count belongs at the far right.
        auto* spacer = new QWidget;
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addArrangedSubview(m_styleTabs);
        row->addArrangedSubview(spacer);
        row->addArrangedSubview(m_countLabel);
        body->addSpanningArrangedSubview(row);
    } else {
        auto* chipRow = new QWidget;
        auto* chipLayout = new QHBoxLayout(chipRow);
        chipLayout->setContentsMargins(0, 0, 0, 0);
        chipLayout->setSpacing(6);
        for (size_t i = 0; i < m_groups.size(); ++i) {
            const Group& group = m_groups[i];
            // The group's first asset serves as its cover; an empty group gets a chip without a
            // picture, which keeps chip indexes equal to group indexes.
            auto* chip = new AssetGroupChip(group.title, group.assets.empty() ? QString() : group.assets.front(),
                                            [self, i] {
                                                if (self)
                                                    self->selectGroup(int(i));
                                            });
            chip->setSelected(i == 0);
            chipLayout->addWidget(chip);
            m_chips.push_back(chip);
        }
        chipLayout->addStretch(1);
        auto* chips = new QScrollArea;
        chips->setFrameShape(QFrame::NoFrame);
        chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        chips->setFixedHeight(34);
        chips->setWidgetResizable(true);
        chips->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        chips->setWidget(chipRow);
        m_chipStrip = chips;
        body->addSpanningArrangedSubview(chips);
    }

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFixedHeight(stamps ? 400 : 392);
    ThemeCenter::shared().registerView(m_scroll, QStringLiteral("bg"), [](QWidget* v) {
        v->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }")
                         + slimScrollBarStyle(v));
    });
    m_grid = new QWidget;
    m_gridRows = new QVBoxLayout(m_grid);
    m_gridRows->setContentsMargins(0, 0, 0, 0);
    // Sections are spaced by their own bottom insets; a header carries its gap.
    m_gridRows->setSpacing(0);
    m_scroll->setWidget(m_grid);
    // Resizes of the viewport reach eventFilter this way; the cards take their width from it.
    m_scroll->viewport()->installEventFilter(this);
    QObject::connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self && !self->m_scrollingInCode)
            self->syncChipsToScroll();
    });
    body->addSpanningArrangedSubview(m_scroll);

    // The label belongs to the scroll area and not to the grid, so reloadGrid does not delete it
    // with the rows and it stays in place when the grid scrolls.
    m_emptyLabel = new DSLabel(Strings::pickerNoResults(), m_scroll);
    m_emptyLabel->setFont(DSFont::system(13));
    m_emptyLabel->setTextColor(DSPalette::textSecondary());
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setGeometry(0, 60, int(pickerWidth - 40), 20);
    applyFilter(true);
}

void AssetPickerViewController::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    // Counted over the full groups, so the sticker hint's totals do not change with the search.
    int all = 0;
    for (const Group& group : m_groups)
        all += int(group.assets.size());
    auto* hint = new DSLabel(m_kind == Kind::stamp
                                 ? Strings::pickerStampHint()
                                 : Strings::format(Strings::pickerStickerHintFormat(), int(m_groups.size()), all));
    hint->setFont(DSFont::system(12));
    hint->setTextColor(DSPalette::textTertiary());
    footerLeft->addArrangedSubview(hint);
    auto* close = SheetButtons::make(this, Strings::commonClose(), std::nullopt, DSButton::Style::secondary,
                                     [](AssetPickerViewController& sheet) { sheet.finish(responseCancel); });
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    footerRight->addArrangedSubview(close);
}

// Puts the focus in the search field, so the user can type at once.
void AssetPickerViewController::didPresent()
{
    if (m_searchField)
        m_searchField->focus();
}

} // namespace davu
