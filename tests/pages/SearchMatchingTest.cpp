/*
 * Checks text matching first on bare strings, then search over a whole document. The matching
 * tests feed tables of strings and positions to SearchMatching. The last test builds a three-page
 * PDF in memory, runs DocumentSearch over it and follows one hit list into rectangles, a page
 * count and list rows. Locations and lengths count QString's 16-bit units in the text being
 * searched.
 */
#include "pages/DocumentSearch.h"
#include "pages/SearchMatching.h"
#include "PagesTestSupport.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

struct FoldCase {
    const char* text;
    const char* query;
    bool matchDiacritics;
    // Location and length pairs in text order; an empty list means that nothing may match.
    QList<TextMatch> expected;
};

TEST(SearchMatchingTest, FoldsCaseAccentsAndStrokedD)
{
    // Positions refer to the original text, not to a folded copy: "Tiếng " takes six units, so
    // "Việt" is {6, 4}. Matches do not overlap, so "aaaa" gives 0 and 2 but not 1. Đ and its
    // look-alike Ð match each other even when diacritics count, while a plain "d" then finds
    // neither.
    const QList<FoldCase> cases{
        {"Tiếng Việt", "viet", false, {{6, 4}}},
        {"Tiếng Việt", "viet", true, {}},
        {"Tiếng Việt", "VIỆT", true, {{6, 4}}},
        {"đi Đà Ðông", "d", false, {{0, 1}, {3, 1}, {6, 1}}},
        {"đi Đà Ðông", "d", true, {}},
        {"Đà Ðông", "Ð", true, {{0, 1}, {3, 1}}},
        {"aaaa", "aa", false, {{0, 2}, {2, 2}}},
        {"   ", "a", false, {}},
        {"text", "   ", false, {}},
        // A decomposed letter: the match takes its combining mark along.
        {"Vie\u0302\u0323t nam", "viet", false, {{0, 6}}},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(SearchMatching::findAll(QString::fromUtf8(c.text), QString::fromUtf8(c.query), c.matchDiacritics),
                  c.expected)
            << c.text << " / " << c.query << " / " << c.matchDiacritics;
    }
}

TEST(SearchMatchingTest, SnippetWindows)
{
    // The string is 100 characters long. An ellipsis leads once more than 32 characters precede
    // the match, and one trails once more than 40 follow it: 57 + 3 leaves exactly 40 and shows
    // none, 56 + 3 leaves 41 and does.
    const QString line80 = QString(100, QLatin1Char('x'));
    struct Case {
        int location;
        int length;
        bool leading;
        bool trailing;
    };
    const QList<Case> cases{
        {20, 3, false, true},
        {32, 3, false, true},
        {33, 3, true, true},
        {40, 3, true, true},
        {57, 3, true, false}, // ends exactly 40 before the end
        {56, 3, true, true},
    };
    for (const Case& c : cases) {
        const QString s = SearchMatching::makeSearchSnippet(line80, {c.location, c.length});
        EXPECT_EQ(s.startsWith(QChar(0x2026)), c.leading) << c.location;
        EXPECT_EQ(s.endsWith(QChar(0x2026)), c.trailing) << c.location;
    }
    // A line feed turns into a space, but a carriage return stays as it is.
    EXPECT_EQ(SearchMatching::makeSearchSnippet(QStringLiteral("one\ntwo\rthree"), {4, 3}),
              QStringLiteral("one two\rthree"));
}

TEST(SearchMatchingTest, StepsWrapAndStartAtTheEnds)
{
    // Without a current hit, going forward starts at the first and going back at the last. With a
    // count of 0 there is no result, even if a current index is given.
    EXPECT_EQ(SearchMatching::step(std::nullopt, 1, 3), 0);
    EXPECT_EQ(SearchMatching::step(std::nullopt, -1, 3), 2);
    EXPECT_EQ(SearchMatching::step(0, -1, 3), 2);
    EXPECT_EQ(SearchMatching::step(2, 1, 3), 0);
    EXPECT_EQ(SearchMatching::step(1, 1, 0), std::nullopt);
}

TEST(DocumentSearchTest, FindsHitsPerPageWithRectsAndRows)
{
    test::PdfFixtureBuilder builder;
    builder.addPage({.lines = {QStringLiteral("Alpha beta"), QStringLiteral("beta gamma")}});
    builder.addPage({.lines = {QStringLiteral("nothing here")}});
    builder.addPage({.lines = {QStringLiteral("BETA again")}});
    const PdfDocument doc = PdfDocument::openData(builder.build()).value();

    const QList<SearchHit> hits = DocumentSearch::run(doc, QStringLiteral("beta"), false);
    // The indexing below needs all three hits, so a wrong count has to end the test here.
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].pageIndex, 0);
    EXPECT_EQ(hits[2].pageIndex, 2);
    for (const SearchHit& h : hits) {
        EXPECT_FALSE(DocumentSearch::rectsOf(doc, h).empty());
        // Hits index the text that selections and rectangles read.
        EXPECT_EQ(doc.page(h.pageIndex).string().mid(h.match.location, h.match.length).toLower(), QStringLiteral("beta"));
    }
    // "Alpha beta" has 10 characters and the line break takes one more, so the second line starts
    // at 11.
    EXPECT_EQ(hits[1].match.location, 11);
    EXPECT_EQ(DocumentSearch::pageCount(hits), 2);
    const QList<SearchRow> rows = DocumentSearch::rows(hits);
    // A header carries the page number counted from 1, a result its index in the hit list. Page 2
    // has no hits and so gets no header.
    const QList<SearchRow> expected{{SearchRow::Kind::header, 1}, {SearchRow::Kind::result, 0},
                                    {SearchRow::Kind::result, 1}, {SearchRow::Kind::header, 3},
                                    {SearchRow::Kind::result, 2}};
    EXPECT_EQ(rows, expected);

    // The flag is already set when the run starts, so the same query that gave three hits must
    // give none.
    std::atomic_bool cancelled{true};
    EXPECT_TRUE(DocumentSearch::run(doc, QStringLiteral("beta"), false, &cancelled).isEmpty());
}

} // namespace
