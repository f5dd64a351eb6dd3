#include "model/AnnotationCoding.h"
#include "model/FreeTextAnnotation.h"
#include "model/ToolDefaults.h"

#include "SampleAnnotations.h"
#include "support/ExternalTools.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <gtest/gtest.h>

using namespace davu;

namespace {

FreeTextAnnotation box(const QString& text, double fontSize = 12)
{
    FreeTextAnnotation a;
    a.text = text;
    a.fontSize = fontSize;
    a.fontName = QStringLiteral("DejaVu Sans");
    a.bounds = QRectF(100, 500, 50, 20);
    return a;
}

// The width of a single line in points, from the font file's own advances at
// a pixel size equal to the point size (one pixel per point), independent of
// any screen's density.
double widthInPoints(const FreeTextAnnotation& a, const QString& line)
{
    QRawFont raw = QRawFont::fromFont(a.resolvedFont());
    raw.setPixelSize(a.fontSize);
    double width = 0;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(line), QRawFont::UseDesignMetrics))
        width += advance.x();
    return width;
}

// A run of one word whose measured width in the box's font lies in [low, high]; the
// search mixes wide and narrow letters so that it works with whatever font is installed.
QString wordOfWidth(const FreeTextAnnotation& a, double low, double high)
{
    for (int wide = 0; wide < 400; ++wide) {
        for (int narrow = 0; narrow < 12; ++narrow) {
            const QString word = QString(wide, u'm') + QString(narrow, u'i');
            const double w = widthInPoints(a, word);
            if (w >= low && w <= high)
                return word;
            if (w > high)
                break;
        }
    }
    return {};
}

TEST(FreeTextAlignment, StoredCodesMeanLeftCenterRightJustifiedNatural)
{
    const std::pair<TextAlignment, int> codes[] = {
        {TextAlignmentCode::left, 0},      {TextAlignmentCode::center, 1},  {TextAlignmentCode::right, 2},
        {TextAlignmentCode::justified, 3}, {TextAlignmentCode::natural, 4},
    };
    Json stored = *encodeAnnotation(test::sampleAnnotations()[2]);
    for (const auto& [alignment, code] : codes) {
        SCOPED_TRACE(code);
        stored["textAlignment"] = code;
        const auto read = decodeAnnotation(AnnotationType::freeText, stored);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->as<FreeTextAnnotation>()->textAlignment, alignment);
        EXPECT_EQ(encodeAnnotation(*read)->at("textAlignment"), code);
    }
    // New text boxes are centred, which is stored as 1.
    FreeTextAnnotation fresh = box("x");
    fresh.textAlignment = ToolDefaults::factoryDefaults(ToolDefaultsKey::Kind::freeText).textAlignment;
    EXPECT_EQ(encodeAnnotation(fresh)->at("textAlignment"), 1);
}

TEST(FreeTextAlignment, InferredFromBaselines)
{
    // Box from y 0 to 100 with font size 10: one line leaves 84 points free; a baseline
    // at 88.3 puts the text right under the top inset.
    struct Case {
        const char* name;
        std::vector<double> baselines;
        QRectF box;
        double fontSize;
        std::optional<TextVerticalAlignment> expected;
    };
    const Case cases[] = {
        {"top", {88.3}, {0, 0, 100, 100}, 10, TextVerticalAlignment::top},
        {"bottom", {5}, {0, 0, 100, 100}, 10, TextVerticalAlignment::bottom},
        {"centred", {46.3}, {0, 0, 100, 100}, 10, std::nullopt},
        {"no baselines", {}, {0, 0, 100, 100}, 10, std::nullopt},
        {"font size 0", {88.3}, {0, 0, 100, 100}, 0, std::nullopt},
        {"negative font size", {88.3}, {0, 0, 100, 100}, -10, std::nullopt},
        {"box one line high", {4.3}, {0, 0, 100, 16}, 10, std::nullopt},
        // Free height must reach 0.3 x font size (3 here), or 2 points for small sizes.
        {"just enough room", {7.3}, {0, 0, 100, 19}, 10, TextVerticalAlignment::top},
        {"just too little room", {7.2}, {0, 0, 100, 18.9}, 10, std::nullopt},
        {"small font, 2 points free", {5.15}, {0, 0, 100, 12}, 5, TextVerticalAlignment::top},
        {"small font, under 2 points free", {5.05}, {0, 0, 100, 11.9}, 5, std::nullopt},
        // Baselines closer than half the font size are one line: a 25-point box has room
        // for one line of size 10 but not for two.
        {"baselines 4 apart merge", {13.5, 9.5}, {0, 0, 100, 25}, 10, TextVerticalAlignment::top},
        {"baselines 5 apart merge", {13.5, 8.5}, {0, 0, 100, 25}, 10, TextVerticalAlignment::top},
        {"baselines 6 apart are two lines", {13.5, 7.5}, {0, 0, 100, 25}, 10, std::nullopt},
        // The highest baseline decides, in whatever order the lines come.
        {"unsorted lines", {16.3, 28.3}, {0, 0, 100, 40}, 10, TextVerticalAlignment::top},
        {"bottom of a box away from the origin", {505}, {50, 500, 100, 100}, 10, TextVerticalAlignment::bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FreeTextAnnotation::inferredVerticalAlignment(c.baselines, c.box, c.fontSize), c.expected);
    }
}

TEST(FreeTextFit, SizeFollowsTheText)
{
    const FreeTextAnnotation oneLine = box("Hello");
    const QRectF single = oneLine.fittedBounds();
    // Left and top edges stay; the stored width plays no part.
    EXPECT_EQ(single.left(), 100);
    EXPECT_EQ(single.bottom(), 520);
    FreeTextAnnotation wide = oneLine;
    wide.bounds = QRectF(100, 500, 400, 300);
    EXPECT_EQ(wide.fittedBounds().size(), single.size());
    EXPECT_GT(single.width(), 12);

    // An empty box is measured as if it held "Text".
    EXPECT_EQ(box("").fittedBounds(), box("Text").fittedBounds());

    // Every line feed starts a line, a trailing one included.
    const double lineHeight = single.height();
    EXPECT_GT(box("Hello\nHello").fittedBounds().height(), lineHeight);
    EXPECT_GT(box("Hello\n").fittedBounds().height(), lineHeight);
    EXPECT_EQ(box("Hello\nHi").fittedBounds().width(), single.width());

    // A narrow text is at least as wide as the font is large.
    const QRectF big = box("i", 200).fittedBounds();
    EXPECT_EQ(big.width(), 200);
    EXPECT_EQ(big.bottom(), 520);
}

TEST(FreeTextFit, WidthIsMeasuredInPoints)
{
    // Width = ceil(widest line in points) + 8 + 4, whatever the screen's density.
    struct Case {
        const char* text;
        double fontSize;
    };
    const Case cases[] = {{"MMMMMMMMMM", 12}, {"MMMMMMMMMM", 24}, {"Hello, world", 9.5}, {"ab\nlonger line", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FreeTextAnnotation a = box(QString::fromUtf8(c.text), c.fontSize);
        double widest = 0;
        for (const QString& line : a.text.split(u'\n'))
            widest = std::max(widest, widthInPoints(a, line));
        EXPECT_EQ(a.fittedBounds().width(), std::ceil(widest) + 12);
    }
    // The face the boxes here use, where it is installed: ten M at 12 pt are
    // 10 x 1767/2048 x 12 = 103.5 points wide, so the box is 116 wide.
    const FreeTextAnnotation tenM = box(QStringLiteral("MMMMMMMMMM"));
    if (QRawFont::fromFont(tenM.resolvedFont()).familyName() == QLatin1String("DejaVu Sans")) {
        EXPECT_EQ(tenM.fittedBounds().width(), 116);
    }
}

TEST(FreeTextFit, ANewBoxIsOneLineHighWithItsCaretLineThroughThePoint)
{
    // x - 4 on the left, as wide as the font size (at least 8), one line of
    // the font plus 4 high; the vertical alignment shares out the line's slack.
    struct Case {
        double fontSize;
        std::optional<TextVerticalAlignment> alignment;
        double share; // of the slack above the caret line
    };
    const Case cases[] = {{16, std::nullopt, 0.5},
                          {16, TextVerticalAlignment::top, 0},
                          {16, TextVerticalAlignment::bottom, 1},
                          {5, std::nullopt, 0.5}};
    const QPointF point(100, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        FreeTextAnnotation a = box(QString(), c.fontSize);
        a.verticalAlignment = c.alignment;
        const QFontMetricsF fm(a.resolvedFont(), pointSpaceDevice());
        const double h = fm.height();
        const double H = std::max(std::ceil(h), std::ceil(fm.lineSpacing())) + 4;
        const QRectF bounds = a.newBoxBounds(point);
        EXPECT_DOUBLE_EQ(bounds.left(), 96);
        EXPECT_DOUBLE_EQ(bounds.width(), std::max(c.fontSize, 8.0));
        EXPECT_DOUBLE_EQ(bounds.height(), H);
        EXPECT_NEAR(bounds.bottom(), 500 + 2 + 0.5 * h + std::max(H - 4 - h, 0.0) * c.share, 1e-9);
        EXPECT_LT(bounds.top(), 500);
        EXPECT_GT(bounds.bottom(), 500); // the point is inside the first line
    }
}

TEST(FreeTextFit, WidthCappedAt600AndWrappedInside592)
{
    const FreeTextAnnotation probe = box("");
    const double lineHeight = box("m").fittedBounds().height();
    struct Case {
        const char* name;
        double low, high;
        bool wraps;
    };
    const Case cases[] = {
        {"wider than 588 fits on one line", 589, 591.5, false},
        {"wider than 592 wraps", 593.5, 599, true},
        {"far wider than 600 wraps", 700, 900, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString word = wordOfWidth(probe, c.low, c.high);
        ASSERT_FALSE(word.isEmpty());
        const QRectF fitted = box(word).fittedBounds();
        EXPECT_EQ(fitted.width(), 600);
        EXPECT_EQ(fitted.bottom(), 520);
        if (c.wraps)
            EXPECT_GT(fitted.height(), lineHeight);
        else
            EXPECT_EQ(fitted.height(), lineHeight);
    }
}

// An installed family, other than the system's, that has a bold face.
QString familyWithBoldFace()
{
    const QString system = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    for (const QString& preferred : {QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                                     QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans")}) {
        if (preferred != system && QFontDatabase::hasFamily(preferred) &&
            QFontDatabase::styles(preferred).contains(QStringLiteral("Bold")))
            return preferred;
    }
    return {};
}

TEST(FreeTextFont, FamilyAndTraitsChooseTheFace)
{
    const QString family = familyWithBoldFace();
    DAVU_REQUIRE_SETUP(!family.isEmpty(), "a second font family with a bold face (Liberation or DejaVu)");
    QString postScript = family;
    postScript.remove(u' ');
    struct Case {
        QString fontName;
        FontWeight weight;
        bool italic;
    };
    const Case cases[] = {
        {family, FontWeight::regular, false},
        {family + QStringLiteral(" Bold"), FontWeight::regular, false},
        {postScript + QStringLiteral("-Bold"), FontWeight::regular, false},
        {family + QStringLiteral(" Bold"), FontWeight::bold, false},
        {family, FontWeight::bold, true},
        {postScript + QStringLiteral("-Bold"), FontWeight::regular, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontName.toStdString());
        FreeTextAnnotation a = box("x", 17);
        a.fontName = c.fontName;
        a.fontWeight = c.weight;
        a.isItalic = c.italic;
        const QFont font = a.resolvedFont();
        const QFontInfo used(font);
        EXPECT_EQ(used.family().toStdString(), family.toStdString());
        EXPECT_EQ(used.bold(), c.weight == FontWeight::bold);
        EXPECT_EQ(used.italic(), c.italic);
        EXPECT_EQ(font.pointSizeF(), 17);
    }
}

TEST(FreeTextFont, UnknownNameFallsBackToTheSystemFamily)
{
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    for (const FontWeight weight : {FontWeight::regular, FontWeight::bold}) {
        for (const bool italic : {false, true}) {
            for (const char* name : {"No Such Font Family", "", "-"}) {
                SCOPED_TRACE(name);
                FreeTextAnnotation a = box("x");
                a.fontName = QString::fromLatin1(name);
                a.fontWeight = weight;
                a.isItalic = italic;
                const QFont font = a.resolvedFont();
                EXPECT_EQ(font.family().toStdString(), system.toStdString());
                EXPECT_EQ(font.bold(), weight == FontWeight::bold);
                EXPECT_EQ(font.italic(), italic);
            }
        }
    }
}

// A name the system stands another family in for (Helvetica: fontconfig
// draws it with Nimbus Sans, its metric twin from the set-up's URW fonts)
// keeps its name and is drawn with that family, as the inspector draws its
// sample; the editor's bars name a box's font as the inspector does.
TEST(FreeTextFont, ANameTheSystemStandsAFamilyInForKeepsItsName)
{
    const QString helvetica = QFontInfo(QFont(QStringLiteral("Helvetica"))).family();
    const QString unknown = QFontInfo(QFont(QStringLiteral("No Such Font Family"))).family();
    DAVU_REQUIRE_SETUP(helvetica != unknown && !QFontDatabase::hasFamily(QStringLiteral("Helvetica")),
                       "a stand-in for Helvetica (Nimbus Sans of fonts-urw-base35)");
    for (const FontWeight weight : {FontWeight::regular, FontWeight::bold}) {
        FreeTextAnnotation a = box("x", 15);
        a.fontName = QStringLiteral("Helvetica");
        a.fontWeight = weight;
        a.isItalic = weight == FontWeight::bold;
        const QFont font = a.resolvedFont();
        EXPECT_EQ(font.family().toStdString(), "Helvetica");
        const QFontInfo used(font);
        EXPECT_EQ(used.family().toStdString(), helvetica.toStdString());
        EXPECT_EQ(used.bold(), weight == FontWeight::bold);
        EXPECT_EQ(used.italic(), a.isItalic);
    }

    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const struct {
        const char* fontName;
        QString shown;
    } names[] = {
        {"Helvetica", QStringLiteral("Helvetica")},
        {"DejaVu Sans", QStringLiteral("DejaVu Sans")},
        {"DejaVuSans-Bold", QStringLiteral("DejaVu Sans")},             // a face: its family, as the bar lists families
        {"No Such Font Family", QStringLiteral("No Such Font Family")}, // drawn with the system's family
        {"", system},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.fontName);
        FreeTextAnnotation a = box("x");
        a.fontName = QString::fromLatin1(n.fontName);
        EXPECT_EQ(a.shownFontName().toStdString(), n.shown.toStdString());
    }
}

} // namespace
