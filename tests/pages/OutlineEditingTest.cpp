/*
 * Checks edits of a PDF outline and the sheet that edits a single entry. The outline tests build a
 * small tree, edit it in place or take a remapped copy, and mostly compare its whole shape as one
 * flattened string. The sheet tests feed page text and steps to the controller and read back its
 * field and committed result.
 */
#include "pages/OutlineEditing.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

PdfOutlineItem item(const QString& label, int page = -1, QList<PdfOutlineItem> children = {})
{
    PdfOutlineItem i;
    i.label = label;
    if (page >= 0)
        i.destination = PdfDestination{page, QPointF(0, 700)};
    i.children = std::move(children);
    return i;
}

// Recurses into the children and brackets them right after their parent, so P holding A and B
// beside Q reads P(A B) Q.
QString labels(const Outline& outline)
{
    QStringList out;
    for (const PdfOutlineItem& i : outline) {
        QString s = i.label;
        if (!i.children.isEmpty())
            s += QLatin1Char('(') + labels(i.children) + QLatin1Char(')');
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

Outline parentWithFour()
{
    return {item("P", 0, {item("A"), item("B"), item("C"), item("D")}), item("Q")};
}

TEST(OutlineEditingTest, MovesLikeADropBetweenRows)
{
    struct Case {
        OutlinePath from;
        OutlinePath parent;
        int index;
        bool accepted;
        const char* expected;
    };
    // The index counts rows before the moved entry is taken out: moving A from row 0 to index 3
    // puts it before D, at row 2 once A has left. Index -1 appends, and an empty parent path means
    // the top level.
    const QList<Case> cases{
        {{0, 0}, {0}, 3, true, "P(B C A D) Q"},
        {{0, 3}, {0}, 1, true, "P(A D B C) Q"},
        {{0, 1}, {0}, -1, true, "P(A C D B) Q"},
        {{0, 1}, {1}, -1, true, "P(A C D) Q(B)"},
        {{0, 2}, {}, 0, true, "C P(A B D) Q"},
        {{0}, {0}, 0, false, "P(A B C D) Q"},      // onto itself
        {{0}, {0, 2}, -1, false, "P(A B C D) Q"},  // into its own child
        {{0, 1}, {0}, 99, true, "P(A C D B) Q"},   // clamped
        {{0}, {1}, -1, true, "Q(P(A B C D))"},     // the parent path shifts after the removal
    };
    for (const Case& c : cases) {
        Outline o = parentWithFour();
        EXPECT_EQ(OutlineEditing::move(o, c.from, c.parent, c.index), c.accepted);
        EXPECT_EQ(labels(o), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(OutlineEditingTest, AddsAfterTheSelectionAndCountsEveryDepth)
{
    Outline o = parentWithFour();
    EXPECT_EQ(OutlineEditing::count(o), 6);
    EXPECT_EQ(OutlineEditing::insertAfter(o, OutlinePath{0, 1}, item("N")), (OutlinePath{0, 2}));
    EXPECT_EQ(labels(o), QStringLiteral("P(A B N C D) Q"));
    EXPECT_EQ(OutlineEditing::insertAfter(o, std::nullopt, item("E")), (OutlinePath{2}));
    EXPECT_EQ(OutlineEditing::insertAfter(o, OutlinePath{0}, item("F")), (OutlinePath{1}));
    EXPECT_EQ(labels(o), QStringLiteral("P(A B N C D) F Q E"));
    EXPECT_TRUE(OutlineEditing::remove(o, {0}));
    // Removing P takes its five children along, which leaves F, Q and E.
    EXPECT_EQ(OutlineEditing::count(o), 3);
    EXPECT_FALSE(OutlineEditing::remove(o, {9}));
}

TEST(OutlineEditingTest, RenameKeepsTheExactTargetUnlessThePageChanged)
{
    PdfOutlineItem zoomed = item("Intro", 4);
    zoomed.destination->point = QPointF(36, 410);
    OutlineEditing::rename(zoomed, QStringLiteral("Preface"), 4, 792);
    EXPECT_EQ(zoomed.label, QStringLiteral("Preface"));
    EXPECT_EQ(zoomed.destination, (PdfDestination{4, QPointF(36, 410)}));

    // Page 4 was already the target, so the point stayed; a new page resets it to x 0 and the
    // given y.
    OutlineEditing::rename(zoomed, QStringLiteral("Preface"), 6, 792);
    EXPECT_EQ(zoomed.destination, (PdfDestination{6, QPointF(0, 792)}));

    PdfOutlineItem bare = item("Bare");
    OutlineEditing::rename(bare, QStringLiteral("Bare"), 0, 842);
    EXPECT_EQ(bare.destination, (PdfDestination{0, QPointF(0, 842)}));
}

TEST(OutlineEditingTest, RemapFollowsMovedPagesAndDropsDeletedOnes)
{
    const Outline o{item("One", 0), item("Two", 1, {item("Two.a", 2)}), item("Three", 2)};
    // The map goes from old to new page index. Page 1 has no entry, so Two is dropped and its
    // child Two.a moves up into its place, now on page 0.
    const Outline remapped = OutlineEditing::remapPages(o, {{0, 2}, {2, 0}});
    EXPECT_EQ(labels(remapped), QStringLiteral("One Two.a Three"));
    EXPECT_EQ(remapped[0].destination->pageIndex, 2);
    EXPECT_EQ(remapped[1].destination->pageIndex, 0);
}

} // namespace

#include "pages/OutlineItemSheetController.h"

#include <QLineEdit>

namespace {

TEST(OutlineItemSheetControllerTest, PageFieldReadsDigitsAndClamps)
{
    struct Case {
        const char* text;
        int pageCount;
        int expected;
    };
    // Results count from 1, even for a document of 0 pages. A number too long to fit an integer
    // falls back to 1 instead of being clamped to the last page.
    const QList<Case> cases{{"12a", 20, 12}, {"abc", 20, 1}, {"0", 20, 1},   {"999", 20, 20},
                            {"", 20, 1},     {"7", 0, 1},    {"99999999999999999999999", 20, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(OutlineItemSheetController::parsePage(QString::fromLatin1(c.text), c.pageCount), c.expected)
            << c.text;
}

TEST(OutlineItemSheetControllerTest, StepsStayInRangeAndSaveTrims)
{
    OutlineItemSheetController sheet(QStringLiteral("Edit"), QStringLiteral("  Name \n"), 0, 3);
    sheet.stepPage(-1);
    EXPECT_EQ(sheet.pageField()->text(), QStringLiteral("1"));
    sheet.stepPage(+5);
    EXPECT_EQ(sheet.pageField()->text(), QStringLiteral("3"));
    sheet.commit();
    ASSERT_TRUE(sheet.result().has_value());
    EXPECT_EQ(sheet.result()->label, QStringLiteral("Name"));
    // The field counts pages from 1 and the result from 0, so 3 in the field becomes 2.
    EXPECT_EQ(sheet.result()->pageIndex, 2);
    EXPECT_TRUE(sheet.result()->pageEdited);
}

} // namespace
