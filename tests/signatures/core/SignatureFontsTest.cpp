#include "signatures/core/SignatureFonts.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace davu;

namespace {

class SignatureFontsTest : public ::testing::Test {
protected:
    // Emptied both before and after: a test must not count paths left by earlier ones, nor leave
    // its own to whatever runs next in the process.
    void SetUp() override { SignatureFonts::emptyGlyphCache(); }
    void TearDown() override { SignatureFonts::emptyGlyphCache(); }
};

} // namespace

TEST_F(SignatureFontsTest, CatalogueOrderAndIdResolution)
{
    const auto& all = SignatureFonts::all();
    ASSERT_EQ(all.size(), 6u);
    // The order is part of the contract, because the first entry is also the font that unknown ids
    // fall back to.
    const char* ids[] = {"snell", "savoye", "noteworthy", "marker", "chalkboard", "baskerville"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(all[i].id, QLatin1String(ids[i]));

    struct Case {
        std::optional<QString> id;
        const char* resolved;
    };
    // Ids are matched exactly, case included, so "Savoye" is as unknown as "comic" and both give
    // the default.
    const Case cases[] = {
        {QStringLiteral("savoye"), "savoye"}, {QStringLiteral("baskerville"), "baskerville"},
        {QStringLiteral("Savoye"), "snell"},  {QStringLiteral(""), "snell"},
        {std::nullopt, "snell"},              {QStringLiteral("comic"), "snell"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignatureFonts::font(c.id).id, QLatin1String(c.resolved)) << c.id.value_or("<none>").toStdString();
}

TEST_F(SignatureFontsTest, InstalledFacesAreUsedAndMissingOnesFallBackToItalic)
{
    for (const auto& f : SignatureFonts::all()) {
        if (!SignatureFonts::isInstalled(f)) {
            // Records a failure and moves on, so one run names every font that is missing.
            ADD_FAILURE() << f.family.toStdString() << " is not installed (tools/setup.sh installs it)";
            continue;
        }
        // QFontInfo tells which font was really matched; QFont::family() would merely repeat the
        // name asked for.
        const QFontInfo info(SignatureFonts::nsFont(f.id, 20));
        EXPECT_EQ(info.family(), f.family) << f.id.toStdString();
    }
    SignatureFonts::Font missing{"x", "X", "X-Regular", "No Such Family Davu", "Regular"};
    EXPECT_FALSE(SignatureFonts::isInstalled(missing));
}

TEST_F(SignatureFontsTest, OutlinesOfEveryFontStartAtTheOriginAt100Points)
{
    for (const auto& f : SignatureFonts::all()) {
        const auto path = SignatureFonts::glyphPath(QStringLiteral("Jane Smith"), f.id);
        ASSERT_TRUE(path) << f.id.toStdString();
        const QRectF box = path->boundingRect();
        // The path is shifted so that its bounds begin at zero on both axes, whatever side bearing
        // or descender the font has.
        EXPECT_NEAR(box.left(), 0, 1e-6) << f.id.toStdString();
        EXPECT_NEAR(box.top(), 0, 1e-6) << f.id.toStdString();
        EXPECT_GT(box.width(), 0.5);
        // At 100 points a capital and descender span tens of points, a name
        // several hundred: the outline is in points, not 4/3 larger or smaller.
        EXPECT_GT(box.height(), 40) << f.id.toStdString();
        EXPECT_LT(box.height(), 200) << f.id.toStdString();
        EXPECT_GT(box.width(), 2.5 * box.height()) << f.id.toStdString();
    }
}

TEST_F(SignatureFontsTest, OutlineIsUprightWithYGrowingUpwards)
{
    // Hits across a thin band near the top (max y) and near the bottom: "T"
    // has its bar at the top, "L" at the bottom.
    auto hits = [](const QPainterPath& path, bool nearTop) {
        // In QRectF bottom() is the largest y. With y growing upwards that is the top of the
        // letter, so the names look reversed here.
        const QRectF box = path.boundingRect();
        const double y = nearTop ? box.bottom() - box.height() * 0.03 : box.top() + box.height() * 0.03;
        int n = 0;
        // Samples the middle of 60 equal columns along one line, set 3 percent in from the edge so
        // that it crosses the ink. The bar of the "T" fills most columns and its stem only a few,
        // hence the factor of two below.
        for (int i = 0; i < 60; ++i)
            n += path.contains(QPointF(box.left() + box.width() * (i + 0.5) / 60, y)) ? 1 : 0;
        return n;
    };
    const auto t = SignatureFonts::glyphPath(QStringLiteral("T"), QStringLiteral("chalkboard"));
    const auto l = SignatureFonts::glyphPath(QStringLiteral("L"), QStringLiteral("chalkboard"));
    ASSERT_TRUE(t && l);
    EXPECT_GT(hits(*t, true), 2 * hits(*t, false));
    EXPECT_GT(hits(*l, false), 2 * hits(*l, true));
}

TEST_F(SignatureFontsTest, BlankTextGivesNothingAndCachesNothing)
{
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("\n"), QStringLiteral(" \t\n ")})
        EXPECT_FALSE(SignatureFonts::glyphPath(text, QStringLiteral("snell")));
    EXPECT_EQ(SignatureFonts::glyphCacheCount(), 0);
}

TEST_F(SignatureFontsTest, CacheKeysTrimTheTextAndKeepTheIdAsGiven)
{
    // The key is the id, the character U+0001 and the text; with no id the part before the
    // separator is empty.
    EXPECT_EQ(SignatureFonts::glyphCacheKey(QStringLiteral("Ann"), QStringLiteral("snell")),
              QStringLiteral("snell\u0001Ann"));
    EXPECT_EQ(SignatureFonts::glyphCacheKey(QStringLiteral("Ann"), std::nullopt), QStringLiteral("\u0001Ann"));

    const auto padded = SignatureFonts::glyphPath(QStringLiteral("  Ann  "), QStringLiteral("snell"));
    const auto plain = SignatureFonts::glyphPath(QStringLiteral("Ann"), QStringLiteral("snell"));
    ASSERT_TRUE(padded && plain);
    EXPECT_EQ(*padded, *plain);
    // Both calls share one entry, because the text is trimmed before the key is made.
    EXPECT_EQ(SignatureFonts::glyphCacheCount(), 1);

    const auto noId = SignatureFonts::glyphPath(QStringLiteral("Ann"), std::nullopt);
    ASSERT_TRUE(noId);
    EXPECT_EQ(SignatureFonts::glyphCacheCount(), 2) << "an absent id is a key of its own";
    EXPECT_EQ(*noId, *plain) << "but draws the default font";
}

TEST_F(SignatureFontsTest, CacheIsEmptiedWholeOnceItHoldsMoreThan64)
{
    // The size is checked before a new path is added. With 64 held, the 65th still goes in; the
    // next call finds 65, empties the cache and stores only its own path, which leaves 1.
    for (int i = 0; i < 65; ++i)
        ASSERT_TRUE(SignatureFonts::glyphPath(QStringLiteral("Name %1").arg(i), QStringLiteral("marker")));
    EXPECT_EQ(SignatureFonts::glyphCacheCount(), 65);
    ASSERT_TRUE(SignatureFonts::glyphPath(QStringLiteral("Name 65"), QStringLiteral("marker")));
    EXPECT_EQ(SignatureFonts::glyphCacheCount(), 1);
}

TEST_F(SignatureFontsTest, TinyOutlinesGiveNothing)
{
    // A full stop is well under a point wide only in no font; a lone
    // combining-free hyphen-like mark is wide but flat. Use a zero-width joiner,
    // which has no outline at all.
    EXPECT_FALSE(SignatureFonts::glyphPath(QStringLiteral("\u200D"), QStringLiteral("snell")));
    EXPECT_EQ(SignatureFonts::glyphCacheCount(), 0);
}

TEST_F(SignatureFontsTest, OutlinesFromSeveralThreadsAgree)
{
    const auto expected = SignatureFonts::glyphPath(QStringLiteral("Concurrent"), QStringLiteral("savoye"));
    ASSERT_TRUE(expected);
    // Drops the path just made, so the threads have to build it again instead of all reading a
    // finished entry.
    SignatureFonts::emptyGlyphCache();
    QList<QFuture<std::optional<QPainterPath>>> futures;
    // All eight ask for the same key at once, so they compete both to build the path and to store
    // it.
    for (int i = 0; i < 8; ++i)
        futures.append(QtConcurrent::run(
            [] { return SignatureFonts::glyphPath(QStringLiteral("Concurrent"), QStringLiteral("savoye")); }));
    for (auto& f : futures) {
        const auto path = f.result();
        ASSERT_TRUE(path);
        EXPECT_EQ(path->boundingRect(), expected->boundingRect());
    }
}

// A face covers a text when it holds every letter, whole or as a base letter
// with its accents; spaces and invisible marks need no glyph.
TEST_F(SignatureFontsTest, CoverageCountsLettersWholeOrWithTheirAccents)
{
    const QFont dejaVu(QStringLiteral("DejaVu Sans"));
    const QFont kristi = SignatureFonts::nsFont(QStringLiteral("savoye"), 20);
    struct Case {
        const QFont* face;
        QString text;
        bool covered;
    };
    // The fourth text spells one letter as "e" followed by two combining accents and counts as
    // covered, like the single letter U+1EC5. The fifth has a no-break space, a joiner and a tab,
    // none of which needs a glyph. The emoji in the last lies beyond U+FFFF and takes two QChars,
    // so coverage must go by code points.
    const Case cases[] = {
        {&kristi, QStringLiteral("Jane Smith"), true},
        {&kristi, QStringLiteral("Nguy\u1EC5n Th\u1ECB \u00C1nh D\u01B0\u01A1ng"), false},
        {&dejaVu, QStringLiteral("Nguy\u1EC5n Th\u1ECB \u00C1nh D\u01B0\u01A1ng"), true},
        {&dejaVu, QStringLiteral("Nguye\u0302\u0303n"), true}, // decomposed
        {&kristi, QStringLiteral("Ann\u00A0\u200DLee\t"), true},
        {&kristi, QStringLiteral("Ann \U0001F600"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignatureFonts::covers(*c.face, c.text), c.covered) << c.text.toStdString();
}

// A name whose letters a handwriting face lacks is drawn whole in one face
// that holds them all, named for the sheet; a name it holds stays in it.
TEST_F(SignatureFontsTest, ANameIsDrawnInOneFaceThatHoldsAllItsLetters)
{
    const QString vietnamese = QStringLiteral("Nguy\u1EC5n Th\u1ECB \u00C1nh D\u01B0\u01A1ng");
    for (const auto& f : SignatureFonts::all()) {
        SCOPED_TRACE(f.id.toStdString());
        // The very same font must come back, not merely one that also holds the letters.
        EXPECT_EQ(SignatureFonts::textFont(QStringLiteral("Jane Smith"), f.id, 20), SignatureFonts::nsFont(f.id, 20));
        EXPECT_EQ(SignatureFonts::textFontName(QStringLiteral("Jane Smith"), f.id), f.name);

        const QFont drawn = SignatureFonts::textFont(vietnamese, f.id, 20);
        ASSERT_TRUE(SignatureFonts::covers(drawn, vietnamese));
        // Whether a handwriting face holds the name itself is asked and not assumed, so the test
        // holds for either answer.
        const bool ownFace = SignatureFonts::covers(SignatureFonts::nsFont(f.id, 20), vietnamese);
        EXPECT_EQ(SignatureFonts::textFontName(vietnamese, f.id), ownFace ? f.name : QFontInfo(drawn).family());
        // Lays the text out as drawing would, because Qt quietly takes glyphs from other fonts
        // when one lacks them; the glyph runs show which fonts were really used.
        QTextLayout layout(vietnamese, drawn);
        layout.beginLayout();
        // Wide enough to keep the whole name on one line, so that the single line created holds
        // every glyph.
        layout.createLine().setLineWidth(1e6);
        layout.endLayout();
        QStringList families;
        for (const QGlyphRun& run : layout.glyphRuns())
            families << run.rawFont().familyName();
        families.removeDuplicates();
        // A second family here would mean that some letters were borrowed and the name is drawn in
        // mixed faces.
        EXPECT_EQ(families.size(), 1) << families.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(SignatureFonts::glyphPath(vietnamese, f.id));
    }
}
