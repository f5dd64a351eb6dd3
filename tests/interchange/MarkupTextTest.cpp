// The page text under markup quads, with the breaks between covered words.
#include <gtest/gtest.h>

#include "interchange/MarkupText.h"
#include "platform/PdfTestTools.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

// Checks that the text lying under markup rectangles is read back from a page with the right
// breaks between words. The page tests start from the two-line page built here, turn words into
// rectangles with wordBox, and hand those as quads to textUnderQuads or textSearchWindow. The
// whitespace check needs no page.
PdfDocument twoLines()
{
    FixturePage page;
    page.lines = {QStringLiteral("alpha beta gamma"), QStringLiteral("delta epsilon")};
    return openPdf(PdfFixtureBuilder().addPage(page).build());
}

// The union of the character boxes of the first match of a word.
QRectF wordBox(const PdfPage& page, const QString& word)
{
    const QString text = page.string();
    const qsizetype at = text.indexOf(word);
    EXPECT_GE(at, 0) << word.toStdString();
    // Uniting with a null rectangle gives the other one, so the empty start does not pull the page
    // origin into the result.
    QRectF box;
    for (qsizetype i = at; i < at + word.size(); ++i)
        box = box.united(page.characterBounds(int(i)));
    return box;
}

} // namespace

TEST(MarkupText, CoveredWordsWithTheirBreaks)
{
    const PdfDocument doc = twoLines();
    const PdfPage page = doc.page(0);
    ASSERT_TRUE(page.string().contains(QStringLiteral("alpha")));
    const QRectF alpha = wordBox(page, QStringLiteral("alpha"));
    const QRectF gamma = wordBox(page, QStringLiteral("gamma"));
    const QRectF delta = wordBox(page, QStringLiteral("delta"));
    const QRectF firstChar = page.characterBounds(int(page.string().indexOf(QStringLiteral("alpha"))));
    // The two midpoint cases use quads 0.1 wide that start right of this point: at 0.5 the letter
    // still counts and at 1.5 it does not, so the tolerance lies between.
    const double mid = firstChar.center().x();
    const struct {
        const char* name;
        std::vector<QRectF> quads;
        QString want;
    } cases[] = {
        {"first and third word of a line", {alpha, gamma}, QStringLiteral("alpha gamma")},
        {"across a line break", {gamma, delta}, QStringLiteral("gamma\ndelta")},
        {"padded quad keeps no outer spaces", {alpha.adjusted(-20, 0, 0, 0)}, QStringLiteral("alpha")},
        {"no quads", {}, QString()},
        {"zero-sized quads", {QRectF(alpha.topLeft(), QSizeF(0, 5)), QRectF()}, QString()},
        {"region without text", {QRectF(300, 100, 100, 50)}, QString()},
        {"midpoint 0.5 outside still counts",
         {QRectF(mid + 0.5, firstChar.top(), 0.1, firstChar.height())}, QStringLiteral("a")},
        {"midpoint 1.5 outside does not", {QRectF(mid + 1.5, firstChar.top(), 0.1, firstChar.height())}, QString()},
    };
    // Searching a window must give the same text as searching the whole page, so each case runs
    // both ways.
    for (const auto& c : cases)
        for (bool window : {true, false})
            EXPECT_EQ(textUnderQuads(page, c.quads, window), c.want) << c.name << (window ? " (window)" : "");
}

TEST(MarkupText, WindowCoversTheQuadsOrTheWholeText)
{
    const PdfDocument doc = twoLines();
    const PdfPage page = doc.page(0);
    const int length = int(page.string().size());
    const QRectF delta = wordBox(page, QStringLiteral("delta"));
    const auto [start, count] = textSearchWindow(page, {delta}, length);
    const int at = int(page.string().indexOf(QStringLiteral("delta")));
    EXPECT_LE(start, at);
    // The 5 is the length of "delta".
    EXPECT_GE(start + count, at + 5);
    EXPECT_LT(count, length);
    // A quad that meets no text gives the full range, not an empty one.
    EXPECT_EQ(textSearchWindow(page, {QRectF(300, 100, 10, 10)}, length), std::pair(0, length));
}

TEST(MarkupText, WhitespaceTest)
{
    EXPECT_FALSE(containsNonWhitespace(QString()));
    // A no-break space counts as whitespace, but a line feed does not.
    EXPECT_FALSE(containsNonWhitespace(QStringLiteral(" \t\u00A0")));
    EXPECT_TRUE(containsNonWhitespace(QStringLiteral("\n")));
    EXPECT_TRUE(containsNonWhitespace(QStringLiteral(" x ")));
}
