/*
 * Exercises the template gallery: a family and a search text decide which cards exist, the
 * selection adapts to them, and the sheet reports its end through `onPick` or `onCancel`. Card 0
 * is the blank chart, and card n stands for `templates()[n - 1]`, an offset that the expected
 * values rely on throughout. Tests call `view()` or `present()` before touching cards or the
 * search field. `search` types letter by letter and so filters on the way, while `paste` applies
 * the text in one step.
 */
#include "charts/ChartFamily.h"
#include "charts/ChartGallerySheetController.h"
#include "charts/ChartTemplateCard.h"
#include "design/DSPalette.h"
#include "design/VexaIconView.h"
#include "design/ChromeIconButton.h"
#include "design/DSButton.h"
#include "design/DSInputField.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace davu;

namespace {

void settleGallery()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Needed because `processEvents` alone leaves `deleteLater` requests queued when no event loop
    // is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each key filters the grid again, so the selection may move on a prefix before the full text is
// in. Tests that check the selection use `paste` instead. An empty text sends no keys and leaves
// just the family filter.
void search(ChartGallerySheetController& sheet, const QString& text)
{
    sheet.searchField()->setText(QString());
    sheet.searchField()->editor()->setFocus();
    QTest::keyClicks(sheet.searchField()->editor(), text);
}

// The whole text at once, as a paste does.
void paste(ChartGallerySheetController& sheet, const QString& text)
{
    sheet.searchField()->setText(text);
    // Setting the text of a line edit from code does not emit `textEdited`, so the signal is
    // raised by hand to make the sheet see a user's edit.
    emit sheet.searchField()->editor()->textEdited(text);
}

} // namespace

TEST(ChartGallerySheetTest, SearchKeyFoldsCaseAccentsAndStrokedD)
{
    struct Case {
        const char* text;
        const char* key;
    };
    // The accents can be removed by splitting letters from their marks, but Đ has no such
    // decomposition in Unicode and needs a replacement of its own; "ĐƯỜNG" tests both at once.
    const Case cases[] = {
        {"PIE", "pie"},
        {"Biểu đồ", "bieu do"},
        {"ĐƯỜNG", "duong"},
        {"Ñandú Café", "nandu cafe"},
        {"  spaced  ", "  spaced  "}, // trimming is the query's business
    };
    for (const Case& c : cases)
        EXPECT_EQ(chartSearchKey(QString::fromUtf8(c.text)), QString::fromUtf8(c.key)) << c.text;
}

TEST(ChartGallerySheetTest, FamiliesGroupTheKinds)
{
    EXPECT_EQ(chartFamilyFromRawValue(3), ChartFamily::pie);
    // 5 is the first value past the last family. It must give an empty optional, not an enum value
    // that no case handles.
    EXPECT_EQ(chartFamilyFromRawValue(5), std::nullopt);
    EXPECT_EQ(chartFamilyFromRawValue(-1), std::nullopt);
    // `all` is a filter, not a group: a kind filed under it would be missing from every narrower
    // family.
    for (ChartKind kind : allCases<ChartKind>())
        EXPECT_NE(chartFamilyOf(kind), ChartFamily::all);
    EXPECT_EQ(chartFamilyOf(ChartKind::area), ChartFamily::line);
    EXPECT_EQ(chartFamilyOf(ChartKind::horizontalBar), ChartFamily::bar);
    EXPECT_EQ(chartFamilyOf(ChartKind::radar), ChartFamily::other);
}

TEST(ChartGallerySheetTest, OpensOnAllWithTheFirstTemplateSelected)
{
    ChartGallerySheetController sheet;
    sheet.view();
    EXPECT_EQ(sheet.sheetTitle(), QStringLiteral("New chart"));
    EXPECT_EQ(sheet.subtitle(), QStringLiteral("14 templates \u00B7 10 chart types"));
    EXPECT_EQ(sheet.family(), ChartFamily::all);
    EXPECT_TRUE(sheet.searchField()->text().isEmpty());
    const std::vector<int> ids = sheet.visibleCardIDs();
    // Fourteen templates plus the blank card.
    ASSERT_EQ(ids.size(), 15u);
    EXPECT_EQ(ids.front(), 0);
    // The selection starts on the first template, card 1, although the blank card comes before it.
    EXPECT_EQ(sheet.selected(), 1);
    EXPECT_TRUE(sheet.cards().at(1)->isSelectedCard());
    EXPECT_TRUE(sheet.cards().at(0)->isBlank());
    EXPECT_FALSE(sheet.cards().at(0)->isSelectedCard());
    EXPECT_EQ(sheet.cards().at(1)->width(), 182);
    // `isHidden` reads the label's own flag. The sheet is not on screen here, so `isVisible` would
    // be false whatever the label's state.
    EXPECT_TRUE(sheet.emptyLabel()->isHidden());
}

TEST(ChartGallerySheetTest, FamilyAndQueryNarrowTheGrid)
{
    struct Case {
        const char* name;
        ChartFamily family;
        const char* query;
        std::vector<int> ids;
    };
    // No row lists card 0, because the blank card appears only with the `all` family and an empty
    // query. "  scatter " is trimmed and finds card 10, but the doubled space inside "share  pie"
    // is kept and finds nothing, although "PIE" alone finds card 2.
    const Case cases[] = {
        {"bar family", ChartFamily::bar, "", {1, 4, 5, 9, 12}},
        {"line family", ChartFamily::line, "", {3, 6, 11, 13}},
        {"pie family", ChartFamily::pie, "", {2, 8}},
        {"other family", ChartFamily::other, "", {7, 10, 14}},
        {"query hides the blank card", ChartFamily::all, "PIE", {2}},
        {"kind names match too", ChartFamily::all, "doughnut", {8}},
        {"accents in the query fold away", ChartFamily::all, "RÁDAR", {7, 14}},
        {"outer spaces are ignored", ChartFamily::all, "  scatter ", {10}},
        {"inner spaces count", ChartFamily::all, "share  pie", {}},
        {"family and query together", ChartFamily::bar, "pie", {}},
        {"family and query together, a match", ChartFamily::bar, "sales", {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartGallerySheetController sheet;
        sheet.view();
        sheet.setFamily(c.family);
        search(sheet, QString::fromUtf8(c.query));
        EXPECT_EQ(sheet.visibleCardIDs(), c.ids);
        // Cards that are filtered out leave the map altogether; they are not just hidden.
        EXPECT_EQ(sheet.cards().size(), c.ids.size());
        // The empty label shows exactly when no card is left.
        EXPECT_EQ(sheet.emptyLabel()->isHidden(), !c.ids.empty());
        settleGallery();
    }
}

TEST(ChartGallerySheetTest, SelectionFollowsTheVisibleCards)
{
    ChartGallerySheetController sheet;
    sheet.view();
    sheet.setFamily(ChartFamily::pie);
    // Card 1 is not in the pie family {2, 8}, so the selection moves to the first card that is.
    EXPECT_EQ(sheet.selected(), 2); // the first visible template
    sheet.setFamily(ChartFamily::all);
    EXPECT_EQ(sheet.selected(), 2); // still visible, so it stays
    paste(sheet, QStringLiteral("radar"));
    EXPECT_EQ(sheet.visibleCardIDs(), (std::vector<int>{7, 14}));
    // Card 2 does not match "radar", so the first match takes over.
    EXPECT_EQ(sheet.selected(), 7);
    paste(sheet, QStringLiteral("nothing like this"));
    EXPECT_EQ(sheet.selected(), 7); // nothing visible: unchanged
    EXPECT_FALSE(sheet.emptyLabel()->isHidden());
    // The field's clear button empties the query and brings the blank card back.
    ASSERT_TRUE(sheet.searchField()->clearButton());
    // Clearing through the button must run the filter as typing does; otherwise the text would be
    // empty while the grid stayed filtered.
    QTest::mouseClick(sheet.searchField()->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.searchField()->text().isEmpty());
    EXPECT_EQ(sheet.visibleCardIDs().front(), 0);
    EXPECT_EQ(sheet.cards().size(), 15u);
    // Card 7 is visible again, so the selection kept through the empty result still holds.
    EXPECT_EQ(sheet.selected(), 7);
    settleGallery();
}

TEST(ChartGallerySheetTest, PickingHandsOverTheChosenSpecAfterTheSheetEnds)
{
    struct Case {
        const char* name;
        std::function<void(ChartGallerySheetController&)> act;
        std::function<ChartSpec(const ChartGallerySheetController&)> expected;
    };
    // Mind the offset between card and template: card 6 is `templates()[5]` and card 9 is
    // `templates()[8]`.
    const Case cases[] = {
        {"continue with the first template",
         [](auto& s) { QTest::mouseClick(s.continueButton(), Qt::LeftButton); },
         [](const auto& s) { return s.templates()[0].spec; }},
        {"continue with the blank card",
         [](auto& s) {
             QTest::mouseClick(s.cards().at(0), Qt::LeftButton);
             QTest::mouseClick(s.continueButton(), Qt::LeftButton);
         },
         [](const auto&) { return ChartSpec::defaultSpec(); }},
        {"double click picks that card, not the selected one",
         [](auto& s) { QTest::mouseDClick(s.cards().at(6), Qt::LeftButton); },
         [](const auto& s) { return s.templates()[5].spec; }},
        {"continue after a search keeps the last selection",
         [](auto& s) {
             // Card 9 is selected and then filtered away by "zzz". With no card visible the
             // selection stays at 9, so continuing still hands over its spec.
             QTest::mouseClick(s.cards().at(9), Qt::LeftButton);
             paste(s, QStringLiteral("zzz"));
             QTest::mouseClick(s.continueButton(), Qt::LeftButton);
         },
         [](const auto& s) { return s.templates()[8].spec; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartGallerySheetController sheet;
        std::vector<std::string> events;
        std::optional<ChartSpec> picked;
        sheet.onPick = [&](const ChartSpec& spec) {
            // Read during the callback, as only then is it known whether the sheet ended before
            // the pick was handed over.
            events.push_back(sheet.finishedResponse() == DSSheetController::responseOK ? "pick after end" : "pick");
            picked = spec;
        };
        sheet.onCancel = [&] { events.push_back("cancel"); };
        sheet.present(nullptr);
        c.act(sheet);
        // Card 3 is not the expected pick in any row, so a late pick would show both as an extra
        // event and as a wrong spec.
        sheet.pick(3); // the sheet has ended: nothing more is handed over
        EXPECT_EQ(events, std::vector<std::string>{"pick after end"});
        ASSERT_TRUE(picked);
        EXPECT_TRUE(*picked == c.expected(sheet));
        settleGallery();
    }
}

TEST(ChartGallerySheetTest, CancelPathsCallOnCancelOnce)
{
    enum class Way { cancelButton, closeButton, escape };
    for (Way way : {Way::cancelButton, Way::closeButton, Way::escape}) {
        SCOPED_TRACE(int(way));
        ChartGallerySheetController sheet;
        int cancels = 0, picks = 0;
        sheet.onCancel = [&] {
            ++cancels;
            // The callback runs while the sheet is still open, so the optional response must be
            // empty at this point.
            EXPECT_FALSE(sheet.finishedResponse()); // before the sheet ends
        };
        sheet.onPick = [&](const ChartSpec&) { ++picks; };
        sheet.present(nullptr);
        switch (way) {
        case Way::cancelButton: QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton); break;
        case Way::closeButton: QTest::mouseClick(sheet.closeButton(), Qt::LeftButton); break;
        case Way::escape: sheet.cancelOperation(); break;
        }
        // A second cancel on the ended sheet must not raise the count checked next.
        sheet.cancelOperation();
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(picks, 0);
        EXPECT_EQ(sheet.finishedResponse(), DSSheetController::responseCancel);
        settleGallery();
    }
}

TEST(ChartGallerySheetTest, CardLookFollowsSelectionHoverAndKind)
{
    const ChartTemplate first = ChartTemplate::builtIn()[0];
    struct Case {
        const char* name;
        bool blank;
        bool selected;
        bool hovering;
        QColor background;
        qreal border;
    };
    // Selection wins over hovering: the selected template is hovered as well and still gets the
    // accent background. Unselected borders are 1.0 for a template and none for the blank card;
    // selected ones are 1.5 for both. The expected backgrounds are the light variants, so these
    // rows assume a light appearance.
    const Case cases[] = {
        {"template", false, false, false, DSPalette::surface().light(), 1.0},
        {"template hovered", false, false, true, DSPalette::hover().light(), 1.0},
        {"template selected", false, true, true, DSPalette::accentSoft().light(), 1.5},
        {"blank", true, false, false, QColor(Qt::transparent), 0},
        {"blank hovered", true, false, true, DSPalette::hover().light(), 0},
        {"blank selected", true, true, false, DSPalette::accentSoft().light(), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A card made from a name alone is the blank one and has no kind label; one made from a
        // template has both labels.
        ChartTemplateCard card = c.blank ? ChartTemplateCard(QStringLiteral("Start blank"), [] {})
                                         : ChartTemplateCard(first, [] {});
        card.setSelectedCard(c.selected);
        card.setHovering(c.hovering);
        // Applies the new state at once, so the layer can be read without waiting for events.
        card.refreshLook();
        EXPECT_EQ(card.layer().backgroundColor(), c.background);
        EXPECT_EQ(card.layer().borderWidth(), c.border);
        EXPECT_EQ(card.nameLabel()->textColor(), c.selected ? DSPalette::accent() : DSPalette::textPrimary());
        EXPECT_EQ(card.kindLabel() == nullptr, c.blank);
    }
    ChartTemplateCard card(first, [] {});
    EXPECT_EQ(card.nameLabel()->text(), QStringLiteral("Revenue bars"));
    EXPECT_EQ(card.kindLabel()->text(), QStringLiteral("Bar"));
    EXPECT_EQ(card.toolTip(), QStringLiteral("Revenue bars"));
    // The preview is the chart without its headings, 165 × 104 points at scale 2.
    EXPECT_EQ(card.preview()->image().size(), QSizeF(165, 104));
}
