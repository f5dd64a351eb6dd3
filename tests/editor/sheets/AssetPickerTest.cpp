// The stamp and sticker picker: its catalogue, search and grid sizing, and a
// click on a card handing the asset name over exactly once.
#include "editor/sheets/AssetCardButton.h"
#include "editor/sheets/AssetImages.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSSegmentedView.h"
#include "editor/sheets/AssetGroupChip.h"
#include "editor/sheets/AssetPickerViewController.h"
#include "editor/InsertPlacement.h"
#include "model/StampAnnotation.h"
#include "model/StickerAnnotation.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace davu;
using Picker = AssetPickerViewController;

namespace {

int assetPickerTotal(const std::vector<Picker::Group>& groups)
{
    int n = 0;
    for (const auto& g : groups)
        n += int(g.assets.size());
    return n;
}

// Groups are walked by index because isGroupShown takes a position in visibleGroups(). A sticker
// group without a match stays in that list and is only reported as not shown, so reading the
// titles alone would not do.
std::vector<QString> assetPickerShownTitles(const Picker& picker)
{
    std::vector<QString> titles;
    for (int i = 0; i < int(picker.visibleGroups().size()); ++i) {
        if (picker.isGroupShown(i))
            titles.push_back(picker.visibleGroups()[size_t(i)].title);
    }
    return titles;
}

} // namespace

TEST(AssetPickerCatalogueTest, holdsTheRegisteredStampsAndStickers)
{
    const auto stamps = Picker::stampGroups();
    // The size checks are assertions because the fixed indexes below them would otherwise read
    // past the end.
    ASSERT_EQ(stamps.size(), 4u);
    EXPECT_EQ(stamps[0].title, QStringLiteral("Label"));
    EXPECT_EQ(stamps[3].title, QStringLiteral("Seal"));
    // Four styles with 14 stamps each make 56; the search test relies on 14 for the first and the
    // last style.
    EXPECT_EQ(assetPickerTotal(stamps), 56);
    EXPECT_EQ(stamps[0].assets.front(), QStringLiteral("approved_label"));

    const auto stickers = Picker::stickerGroups();
    ASSERT_EQ(stickers.size(), 20u);
    EXPECT_EQ(stickers[0].title, QStringLiteral("Reactions"));
    EXPECT_EQ(stickers[13].title, QStringLiteral("Celebrate"));
    EXPECT_EQ(assetPickerTotal(stickers), 237);
}

TEST(AssetPickerCatalogueTest, stickerDisplayNames)
{
    // The part up to the first underscore is dropped and each remaining word gets a capital:
    // "react_star_struck" loses "react" and becomes "Star Struck". A name without an underscore is
    // kept whole.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("react_star_struck"), QStringLiteral("Star Struck")},
        {QStringLiteral("num_n12"), QStringLiteral("N12")},
        {QStringLiteral("plain"), QStringLiteral("Plain")},
        {QStringLiteral("g_aplus"), QStringLiteral("Aplus")},
    };
    for (const auto& [asset, title] : cases)
        EXPECT_EQ(Picker::stickerDisplayName(asset), title) << asset.toStdString();
}

TEST(AssetPickerSearchTest, stampSearchStaysInTheCurrentStyle)
{
    std::unique_ptr<Picker> picker(Picker::makeStampPicker());
    struct Case {
        int style;
        QString query;
        int count;
        QString first;
    };
    // Rows two to five show that a query is trimmed, ignores case and never leaves the chosen
    // style: "conf" finds the label in style 0 and "  CONF  " the classic one in style 1. Blanks
    // alone count as no query.
    const std::vector<Case> cases = {
        {0, QString(), 14, QStringLiteral("approved_label")},
        {3, QString(), 14, QStringLiteral("approved_seal")},
        {0, QStringLiteral("conf"), 1, QStringLiteral("confidential_label")},
        {1, QStringLiteral("  CONF  "), 1, QStringLiteral("confidential_classic")},
        {0, QStringLiteral("   "), 14, QStringLiteral("approved_label")},
        {0, QStringLiteral("zzz"), 0, QString()},
        {9, QString(), 0, QString()}, // no such style: an empty grid
    };
    for (const Case& c : cases) {
        // The picker is shared by all the cases, so both style and query are set each time;
        // otherwise the previous case's values would carry over.
        picker->selectStyle(c.style);
        picker->setSearchText(c.query);
        // One group is reported even for style 9, which does not exist. It is then simply empty,
        // and [0] below stays valid.
        ASSERT_EQ(picker->visibleGroups().size(), 1u);
        EXPECT_EQ(picker->visibleAssetCount(), c.count) << c.query.toStdString();
        EXPECT_EQ(picker->countText(), QStringLiteral("%1 stamps").arg(c.count));
        EXPECT_EQ(picker->showsEmptyLabel(), c.count == 0);
        // Calling front() on an empty vector is undefined, so the first asset is looked at only
        // when something was found.
        if (c.count > 0) {
            EXPECT_EQ(picker->visibleGroups()[0].assets.front(), c.first);
        }
    }
    // A style chosen in code shows in the tabs too.
    std::unique_ptr<Picker> shown(Picker::makeStampPicker());
    // The view is asked for before the style changes, so that tabs already in place have to follow
    // the later call.
    shown->view();
    shown->selectStyle(2);
    ASSERT_TRUE(shown->styleTabs());
    EXPECT_EQ(shown->styleTabs()->selectedIndex(), 2);
}

TEST(AssetPickerSearchTest, stickerSearchKeepsEveryGroupAndHidesEmptyOnes)
{
    std::unique_ptr<Picker> picker(Picker::makeStickerPicker());
    EXPECT_EQ(picker->visibleGroups().size(), 20u);
    EXPECT_EQ(picker->visibleAssetCount(), 237);

    picker->setSearchText(QStringLiteral("react"));
    // The list keeps all 20 groups during a search, so a group's index means the same with or
    // without a query. Chips and section headers are addressed by these indexes.
    EXPECT_EQ(picker->visibleGroups().size(), 20u);
    EXPECT_EQ(assetPickerShownTitles(*picker), std::vector<QString>{QStringLiteral("Reactions")});
    // These matches come from the asset names: a display name has lost its "react_" prefix, as
    // "Star Struck" shows.
    EXPECT_EQ(picker->visibleAssetCount(), 16);

    // By display name and by asset name, across groups.
    picker->setSearchText(QStringLiteral("star"));
    // The groups come in catalogue order, not ranked by how well they match.
    const std::vector<QString> starGroups = {QStringLiteral("Reactions"), QStringLiteral("Callouts"),
                                             QStringLiteral("Stars"),     QStringLiteral("Markers"),
                                             QStringLiteral("Tasks"),     QStringLiteral("Awards"),
                                             QStringLiteral("Celebrate")};
    EXPECT_EQ(assetPickerShownTitles(*picker), starGroups);
}

TEST(AssetPickerSearchTest, queriesFoldCaseAccentsAndStrokedD)
{
    // A catalogue of its own: the registered names are plain ASCII.
    Picker picker(Picker::Kind::sticker, QStringLiteral("T"),
                  {{QStringLiteral("G"), {QStringLiteral("x_do"), QStringLiteral("x_blue")}}},
                  [](const QString& name) { return name == QStringLiteral("x_do") ? QStringLiteral("Đỏ") : name; });
    // All four spellings fold to "do", so the display name "Đỏ" has to be found by each of them.
    // x_blue is there to stay out, which a count of exactly 1 confirms.
    for (const QString& query : {QStringLiteral("ĐỎ"), QStringLiteral("đo"), QStringLiteral("do"), QStringLiteral("DO")}) {
        picker.setSearchText(query);
        ASSERT_EQ(picker.visibleAssetCount(), 1) << query.toStdString();
        EXPECT_EQ(picker.visibleGroups()[0].assets.front(), QStringLiteral("x_do"));
    }
}

TEST(AssetPickerGridTest, itemSizes)
{
    struct Case {
        Picker::Kind kind;
        qreal gridWidth;
        QSizeF size;
    };
    // The widths agree with three stamps across and 10 between them, rounded down: (540 − 20) / 3
    // = 173.3 and (400 − 20) / 3 = 126.7. For stickers six across with 8 between fits: (540 − 40)
    // / 6 = 83.3 and (500 − 40) / 6 = 76.7. Heights do not depend on the grid's width.
    const std::vector<Case> cases = {
        {Picker::Kind::stamp, 0, QSizeF(173, 88)},    // before layout: 540 wide
        {Picker::Kind::stamp, 100, QSizeF(173, 88)},  // 100 is not above 100
        {Picker::Kind::stamp, 400, QSizeF(126, 88)},
        {Picker::Kind::sticker, 0, QSizeF(83, 72)},
        {Picker::Kind::sticker, 500, QSizeF(76, 72)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Picker::itemSize(c.kind, c.gridWidth, 580), c.size) << c.gridWidth;
}

TEST(AssetPickerSheetTest, aClickedCardPicksOnceAndEndsTheSheet)
{
    std::unique_ptr<Picker> picker(Picker::makeStickerPicker());
    QStringList picked;
    picker->onPick = [&picked](const QString& name) { picked << name; };
    picker->view(); // builds the grid
    picker->setSearchText(QStringLiteral("thumb_up"));
    std::vector<AssetCardButton*> cards;
    // Every child object is listed and the cards are picked out by dynamic_cast, so the search
    // does not rely on Qt's type information for the card class.
    for (QObject* child : picker->view()->findChildren<QObject*>()) {
        if (auto* card = dynamic_cast<AssetCardButton*>(child))
            cards.push_back(card);
    }
    // findChildren also returns hidden widgets, so a count of 1 means the cards of the unfiltered
    // grid are no longer under the view at all, not merely out of sight.
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->asset(), QStringLiteral("hand_thumb_up"));
    cards[0]->click();
    // Comparing the whole list catches a second call of onPick as well as a wrong name.
    EXPECT_EQ(picked, QStringList{QStringLiteral("hand_thumb_up")});
    EXPECT_EQ(picker->finishedResponse(), std::optional<int>(Picker::responseOK));
}

TEST(AssetPickerSheetTest, cancelDoesNotPick)
{
    std::unique_ptr<Picker> picker(Picker::makeStampPicker());
    bool picked = false;
    picker->onPick = [&picked](const QString&) { picked = true; };
    picker->view();
    // Cancelling must end the sheet with its own response and leave onPick alone, so a caller can
    // tell the two endings apart.
    picker->cancelOperation();
    EXPECT_FALSE(picked);
    EXPECT_EQ(picker->finishedResponse(), std::optional<int>(Picker::responseCancel));
}

TEST(StampStickerPlacementTest, framesAreCentredSquaresOfTheRightKind)
{
    const QRectF page(0, 0, 612, 792);
    const AnyAnnotation stamp = InsertPlacement::makeStampOrSticker(QStringLiteral("paid_seal"), false, 2, page, 0.5);
    ASSERT_TRUE(stamp.is<StampAnnotation>());
    EXPECT_EQ(stamp.as<StampAnnotation>()->imageAssetName, QStringLiteral("paid_seal"));
    // Centred on the page: (612 − 90) / 2 = 261 and (792 − 90) / 2 = 351.
    EXPECT_EQ(stamp.bounds(), QRectF(261, 351, 90, 90));
    EXPECT_EQ(stamp.pageIndex(), 2);
    EXPECT_DOUBLE_EQ(stamp.base().opacity, 0.5);

    const AnyAnnotation sticker =
        InsertPlacement::makeStampOrSticker(QStringLiteral("react_wow"), true, 0, QRectF(10, 20, 200, 100), 1);
    ASSERT_TRUE(sticker.is<StickerAnnotation>());
    EXPECT_EQ(sticker.as<StickerAnnotation>()->imageAssetName, QStringLiteral("react_wow"));
    // On this low page the square takes the full height of 100. The page's own origin counts as
    // well: x is 10 + (200 − 100) / 2 = 60 and y stays at 20.
    EXPECT_EQ(sticker.bounds(), QRectF(60, 20, 100, 100));
    EXPECT_EQ(sticker.base().color, QStringLiteral("#000000"));
}

TEST(AssetPickerSheetTest, chipsFollowTheSearchAndJumpToTheirSection)
{
    std::unique_ptr<Picker> picker(Picker::makeStickerPicker());
    // Chip widths and positions exist only after a layout, so the sheet gets a size, is shown and
    // handles its events before anything is measured.
    picker->view()->resize(580, 560);
    picker->view()->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(picker->groupChips().size(), 20u);
    EXPECT_EQ(picker->selectedGroup(), 0);
    // Every title fits its chip whole in the selected weight, as painted.
    const QFontMetrics selectedWeight(DSFont::system(12.5, QFont::DemiBold));
    for (AssetGroupChip* chip : picker->groupChips()) {
        const QString title = chip->accessibleName();
        // elidedText returns the title unchanged only if it fits the given width, here the chip's
        // width less 48, so equality is the test for fitting. The heavier weight is measured on
        // all chips because any of them may become the selected one.
        EXPECT_EQ(selectedWeight.elidedText(title, Qt::ElideRight, chip->width() - 36 - 12).toStdString(),
                  title.toStdString());
    }

    picker->selectGroup(5); // Callouts
    EXPECT_EQ(picker->selectedGroup(), 5);
    // This works the chip out again from the scroll position. It has to arrive at the same group,
    // or a jump would be undone by the scrolling it causes.
    picker->syncChipsToScroll(); // the grid stands at the Callouts header
    EXPECT_EQ(picker->selectedGroup(), 5);
    // A chip beyond the sheet's width scrolls into the strip when its section is reached.
    for (int group : {19, 0}) {
        // Going to the last group and then back to the first makes the strip scroll in both
        // directions.
        picker->selectGroup(group);
        AssetGroupChip* chip = picker->groupChips()[size_t(group)];
        // The chip sits inside a scrolling strip, so its rectangle is mapped to the sheet's
        // coordinates before asking whether it lies wholly inside.
        const QRect inSheet(chip->mapTo(picker->view(), QPoint(0, 0)), chip->size());
        EXPECT_TRUE(picker->view()->rect().contains(inSheet)) << group;
    }

    picker->setSearchText(QStringLiteral("react"));
    EXPECT_TRUE(picker->groupChips()[0]->isVisibleTo(picker->view()));
    // Chips of groups without a match are hidden but keep their place in the list, so index 5
    // still means Callouts here.
    EXPECT_FALSE(picker->groupChips()[5]->isVisibleTo(picker->view()));
    const int before = picker->selectedGroup();
    picker->selectGroup(5); // no match there: nothing happens
    EXPECT_EQ(picker->selectedGroup(), before);
}

TEST(AssetPickerSheetTest, stickerSectionHeadersShowTitleAndCountApart)
{
    std::unique_ptr<Picker> picker(Picker::makeStickerPicker());
    picker->view()->resize(580, 560);
    picker->view()->show();
    QCoreApplication::processEvents();
    picker->setSearchText(QStringLiteral("star"));
    // The search changes the grid after it was laid out, so events are handled once more before
    // positions are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->sectionHeader(8), nullptr); // Labels: no match, no header
    for (int group : {0, 6}) {                    // Reactions, Stars
        QWidget* header = picker->sectionHeader(group);
        ASSERT_NE(header, nullptr) << group;
        EXPECT_EQ(header->height(), 30);
        const QList<DSLabel*> labels = header->findChildren<DSLabel*>();
        ASSERT_EQ(labels.size(), 2);
        // The order in which child widgets are found says nothing about their place on screen, so
        // the left one is taken as the title and the other as the count.
        DSLabel* title = labels[0]->x() < labels[1]->x() ? labels[0] : labels[1];
        DSLabel* count = title == labels[0] ? labels[1] : labels[0];
        EXPECT_EQ(title->text(), picker->visibleGroups()[size_t(group)].title);
        // The count is that of the filtered group, so it shows the matches and not the section's
        // full size.
        EXPECT_EQ(count->text(), QString::number(picker->visibleGroups()[size_t(group)].assets.size()));
        EXPECT_EQ(count->x() - (title->x() + title->width()), 6);
        EXPECT_EQ(title->x(), 2);
        EXPECT_EQ(title->font().pointSizeF(), DSFont::system(12.5, QFont::DemiBold).pointSizeF());
        EXPECT_EQ(title->font().weight(), QFont::DemiBold);
        EXPECT_EQ(title->textColor(), DSPalette::textPrimary());
        EXPECT_EQ(count->font().pointSizeF(), DSFont::system(11.5, QFont::Medium).pointSizeF());
        EXPECT_EQ(count->font().weight(), QFont::Medium);
        EXPECT_EQ(count->textColor(), DSPalette::textTertiary());
        // QRect::bottom() is the last row inside the rectangle, one less than its lower edge,
        // hence the + 1. In a header 30 high the lower label edge must be at 22 to leave 8.
        const int labelsBottom = std::max(title->geometry().bottom(), count->geometry().bottom()) + 1;
        EXPECT_EQ(header->height() - labelsBottom, 8);
    }
}

TEST(AssetPickerSheetTest, gridMovesToTheChosenSectionAndBackToTheTopOnSearch)
{
    std::unique_ptr<Picker> picker(Picker::makeStickerPicker());
    picker->view()->resize(580, 560);
    picker->view()->show();
    QCoreApplication::processEvents();
    QWidget* viewport = picker->gridScroll()->viewport();
    // A chosen section's header comes to the top of the visible grid.
    for (int group : {5, 10, 2}) {
        // The groups are visited down, further down and back up, so the grid has to move both ways
        // and not just far enough to make a header visible.
        picker->selectGroup(group);
        QCoreApplication::processEvents();
        EXPECT_EQ(picker->sectionHeader(group)->mapTo(viewport, QPoint(0, 0)).y(), 0) << group;
        EXPECT_EQ(picker->selectedGroup(), group);
    }
    // Scrolled by hand, the chip follows the section at the top, 8 pt early.
    const struct {
        // Counted from the top of section 7. At −5 the header is within 8 of the top and its chip
        // is already selected; at −20 it is still too far down, so section 6 keeps the chip.
        int offset;
        int chip;
    } byHand[] = {{-5, 7}, {-20, 6}, {0, 7}};
    for (const auto& c : byHand) {
        // No events are handled between moving the bar and reading the chip, so the selection has
        // to follow the scroll bar at once.
        picker->gridScroll()->verticalScrollBar()->setValue(picker->sectionHeader(7)->y() + c.offset);
        EXPECT_EQ(picker->selectedGroup(), c.chip) << c.offset;
    }
    // A search from the middle of the grid starts again at the top, on the
    // first group that still has a match.
    struct Case {
        QString query;
        int chip;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("star"), 0},  // Reactions first
        {QStringLiteral("heart"), 5}, // Callouts first (call_heart)
        {QStringLiteral("zzz"), 0},   // nothing matches
    };
    for (const Case& c : cases) {
        // The query is cleared first, because selectGroup does nothing for a group the search has
        // hidden. Group 12 then puts the grid somewhere in the middle, so that a value of 0
        // afterwards really shows a return to the top.
        picker->setSearchText(QString());
        picker->selectGroup(12);
        QCoreApplication::processEvents();
        picker->setSearchText(c.query);
        QCoreApplication::processEvents();
        EXPECT_EQ(picker->gridScroll()->verticalScrollBar()->value(), 0) << c.query.toStdString();
        // When nothing matches there is no first group to choose, and the selection falls back to
        // 0.
        EXPECT_EQ(picker->selectedGroup(), c.chip) << c.query.toStdString();
    }
}

TEST(AssetPickerSheetTest, stampCountStandsAtTheRightOfTheStyleRow)
{
    std::unique_ptr<Picker> picker(Picker::makeStampPicker());
    picker->view()->resize(580, 640);
    picker->view()->show();
    QCoreApplication::processEvents();
    DSLabel* count = picker->countLabel();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("14 stamps"));
    QWidget* grid = picker->gridScroll();
    // The label and the grid may have different parents, so both right edges are mapped to the
    // sheet before being compared. Using the width as x gives the edge itself, one past the last
    // pixel column.
    const int countRight = count->mapTo(picker->view(), QPoint(count->width(), 0)).x();
    const int gridRight = grid->mapTo(picker->view(), QPoint(grid->width(), 0)).x();
    EXPECT_EQ(countRight, gridRight);
    QWidget* tabs = picker->styleTabs();
    EXPECT_EQ(tabs->mapTo(picker->view(), QPoint(0, 0)).x(), grid->mapTo(picker->view(), QPoint(0, 0)).x());
}

TEST(AssetImagesTest, trimTransparentMarginsKeepsTheVisiblePart)
{
    struct Case {
        QSize imageSize;
        QRect opaque; // empty: fully transparent
        QSize cropped;
    };
    // In the first case one pixel of air on each side turns 20 × 10 into 22 × 12; a picture filled
    // to its edges has no room for any. In the last case the width is 40 + 2 × 2 = 44. Its rows 20
    // to 60 become 19.5 to 60.5 with the air, widened to whole pixels as 19 to 61, so the height
    // is 42.
    const std::vector<Case> cases = {
        // 160 × 160: one mask pixel per image pixel, one pixel of air kept.
        {QSize(160, 160), QRect(40, 50, 20, 10), QSize(22, 12)},
        {QSize(160, 160), QRect(0, 0, 160, 160), QSize(160, 160)},
        {QSize(160, 160), QRect(), QSize(160, 160)}, // nothing visible: uncropped
        // 320 × 80: two image pixels across and half a pixel down per mask pixel.
        {QSize(320, 80), QRect(100, 20, 40, 40), QSize(44, 42)},
    };
    for (const Case& c : cases) {
        QImage image(c.imageSize, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before the opaque part is
        // painted.
        image.fill(Qt::transparent);
        if (!c.opaque.isEmpty()) {
            // The painter lives only in this block, so it has finished with the image before the
            // trimming reads it.
            QPainter painter(&image);
            painter.fillRect(c.opaque, Qt::black);
        }
        EXPECT_EQ(AssetImages::trimTransparentMargins(image).size(), c.cropped) << c.opaque.x();
    }
}

TEST(AssetImagesTest, everyCatalogueAssetHasArt)
{
    // Both catalogues are walked in full, so a name registered without a picture fails here with
    // that name in the message.
    for (const auto& groups : {Picker::stampGroups(), Picker::stickerGroups()}) {
        for (const auto& group : groups) {
            for (const QString& asset : group.assets)
                EXPECT_FALSE(AssetImages::assetImage(asset).isNull()) << asset.toStdString();
        }
    }
    // A name outside the catalogue, here one with a step to the parent folder, gives a null image.
    EXPECT_TRUE(AssetImages::assetImage(QStringLiteral("../nothing")).isNull());
}
