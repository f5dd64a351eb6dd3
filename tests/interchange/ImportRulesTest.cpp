/*
 * Checks the rules by which the importer reads single annotation entries: border style, line
 * width, colour, private keys, vertices and frame-like ink. Most tests paste a fragment of PDF
 * syntax into an annotation dictionary, wrap it with OneAnnotation in a one-page file and call one
 * Convert helper on the parsed result. The tables hold a fragment beside its expected value, and
 * the fragment is streamed into the failure message to show which row broke. Brush widths are
 * parsed from a plain string and need no PDF.
 */
#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"

using namespace davu;
using namespace davu::test;
namespace Convert = davu::NativePDFAnnotationConverter;


// A dash pattern in /BS counts only when /S is /D. In these rows one to three numbers give dotted
// or dashed by the first number (2.5 is dotted, 3 is dashed), four or five give dashDot, and six
// or seven give dashDotDot, whatever the first number is. In /Border the pattern is the fourth
// element and needs no style name.
TEST(ImportRules, BorderStyleFromBorder)
{
    const struct {
        const char* border;
        BorderStyle expected;
    } cases[] = {
        {"", BorderStyle::solid},
        {"/BS << /W 2 >>", BorderStyle::solid},
        {"/BS << /S /S /D [8 4] >>", BorderStyle::solid},
        {"/BS << /S /D /D [3] >>", BorderStyle::dashed},
        {"/BS << /S /D /D [2] >>", BorderStyle::dotted},
        {"/BS << /S /D /D [2.5] >>", BorderStyle::dotted},
        {"/BS << /S /D /D [8 4 2] >>", BorderStyle::dashed},
        {"/BS << /S /D /D [1 1 1 1 1] >>", BorderStyle::dashDot},
        {"/BS << /S /D /D [1 1 1 1 1 1 1] >>", BorderStyle::dashDotDot},
        {"/BS << /S /D /D [8 4] >>", BorderStyle::dashed},
        {"/BS << /S /D /D [2 3] >>", BorderStyle::dotted},
        {"/BS << /S /D /D [8 4 2 4] >>", BorderStyle::dashDot},
        {"/BS << /S /D /D [8 4 2 4 2 4] >>", BorderStyle::dashDotDot},
        {"/BS << /S /D /D [] >>", BorderStyle::solid},
        {"/BS << /S /D >>", BorderStyle::solid},           // missing pattern counts as empty
        {"/BS << /S /D /D [8 /x] >>", BorderStyle::solid}, // so does a pattern with a non-number
        {"/Border [0 0 1 [2 3]]", BorderStyle::dotted},
    };
    for (const auto& c : cases) {
        OneAnnotation one("<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] " + QByteArray(c.border) + " >>");
        EXPECT_EQ(Convert::borderStyleFromBorder(Convert::nativeBorder(one.annotation)), c.expected) << c.border;
    }
}

// An annotation without border, colour or opacity entries gets width 2, the colour the caller
// passes in and full opacity.
TEST(ImportRules, LineWidthAndColourFallbacks)
{
    OneAnnotation bare("<< /Type /Annot /Subtype /Ink /Rect [0 0 50 50] >>");
    EXPECT_FALSE(Convert::nativeBorder(bare.annotation));
    EXPECT_EQ(Convert::lineWidthOrDefault(bare.annotation), 2);
    EXPECT_EQ(Convert::colorHex(bare.annotation, QStringLiteral("#FF0000")), QStringLiteral("#FF0000"));
    EXPECT_EQ(Convert::colorAlpha(bare.annotation), 1);

    OneAnnotation styled("<< /Type /Annot /Subtype /Ink /Rect [0 0 50 50] /BS << /W 3.5 >> /C [0 0.5 1] /CA 0.25 >>");
    EXPECT_EQ(Convert::lineWidthOrDefault(styled.annotation), 3.5);
    // The caller's red is ignored once /C is present. 0.5 * 255 = 127.5 rounds up to 128, which is
    // 80 in hex.
    EXPECT_EQ(Convert::colorHex(styled.annotation, QStringLiteral("#FF0000")), QStringLiteral("#0080FF"));
    EXPECT_NEAR(Convert::colorAlpha(styled.annotation), 0.25, 0.01);
}

TEST(ImportRules, ParseBrushWidths)
{
    using Groups = std::vector<std::vector<double>>;
    // Semicolons separate groups and commas separate widths. An empty group keeps its place, so
    // later groups do not shift.
    EXPECT_EQ(Convert::parseBrushWidths(QStringLiteral("1,2;;3")), (Groups{{1, 2}, {}, {3}}));
    // An unreadable entry is dropped and the rest of its group stays, so the 2 moves up to second
    // place.
    EXPECT_EQ(Convert::parseBrushWidths(QStringLiteral("1,x,2")), (Groups{{1, 2}}));
    // The 2 is lost because of the space before it; inf and nan parse as numbers in many readers
    // but are dropped here as well.
    EXPECT_EQ(Convert::parseBrushWidths(QStringLiteral("1.5, 2;inf,nan,4")), (Groups{{1.5}, {4}}));
    // Empty input gives one empty group, not an empty list.
    EXPECT_EQ(Convert::parseBrushWidths(QString()), (Groups{{}}));
}

// The private and standard keys that pick a reader, read strictly by kind.
TEST(ImportRules, KeyTests)
{
    // A link is ours only with the string (1) on a /Link. A cloudy border needs /BE to be a
    // dictionary whose /S is the name /C. The icon key must be a string in exact case. For
    // vertices, an odd last number is dropped, so five numbers give two points; three numbers
    // would leave a single point and give none, and one non-number discards the whole list.
    const struct {
        const char* dict;
        bool ownLink;
        bool cloudy;
        std::optional<NoteIconType> icon;
        size_t vertices;
    } cases[] = {
        {"/Subtype /Link /VexaLink (1)", true, false, std::nullopt, 0},
        {"/Subtype /Link /VexaLink 1", false, false, std::nullopt, 0},
        {"/Subtype /Link /VexaLink (2)", false, false, std::nullopt, 0},
        {"/Subtype /Square /VexaLink (1) /BE << /S /C /I 1 >>", false, true, std::nullopt, 0},
        {"/Subtype /Square /BE << /S (C) >>", false, false, std::nullopt, 0},
        {"/Subtype /Square /BE /C", false, false, std::nullopt, 0},
        {"/Subtype /Text /VexaNoteIcon (star)", false, false, NoteIconType::star, 0},
        {"/Subtype /Text /VexaNoteIcon (Star)", false, false, std::nullopt, 0},
        {"/Subtype /Text /VexaNoteIcon /star", false, false, std::nullopt, 0},
        {"/Subtype /Polygon /Vertices [1 2 3 4 5]", false, false, std::nullopt, 2},
        {"/Subtype /Polygon /Vertices [1 2 3]", false, false, std::nullopt, 0},
        {"/Subtype /Polygon /Vertices [1 2 3 /x 5 6]", false, false, std::nullopt, 0},
    };
    // Every row goes through all four helpers, so a key meant for one kind is also shown not to
    // trigger another.
    for (const auto& c : cases) {
        OneAnnotation one("<< /Type /Annot /Rect [0 0 50 50] " + QByteArray(c.dict) + " >>");
        EXPECT_EQ(Convert::isOwnLink(one.annotation), c.ownLink) << c.dict;
        EXPECT_EQ(Convert::hasCloudyBorder(one.annotation), c.cloudy) << c.dict;
        EXPECT_EQ(Convert::noteIconFromKey(one.annotation), c.icon) << c.dict;
        EXPECT_EQ(Convert::readVertices(one.annotation).size(), c.vertices) << c.dict;
    }
    // The same reader serves /PolyLine; here the points themselves are checked, with the unpaired
    // 5 dropped.
    OneAnnotation poly("<< /Type /Annot /Subtype /PolyLine /Rect [0 0 50 50] /Vertices [1 2 3 4 5] >>");
    EXPECT_EQ(Convert::readVertices(poly.annotation), (std::vector<QPointF>{{1, 2}, {3, 4}}));
}

TEST(ImportRules, RectangleFrameInk)
{
    // A frame is a single path of four points, or five with the first repeated, that sits on the
    // corners of /Rect. The last row is a proper rectangle, but its 60 by 30 points do not fill
    // the 100 by 50 bounds.
    const struct {
        const char* inkList;
        bool frame;
    } cases[] = {
        {"[[100 100 200 100 200 150 100 150]]", true},
        {"[[100 100 200 100 200 150 100 150 100 100]]", true},
        {"[[100 100 200 100 200 150 100 150 100 100 101 101 100 100]]", false}, // seven points
        {"[[100 100 150 125 200 150 100 150]]", false},                         // a point mid-side
        {"[[100 100 200 100] [200 150 100 150]]", false},                       // two paths
        {"[[100 100 160 100 160 130 100 130]]", false},                         // smaller than the bounds
    };
    for (const auto& c : cases) {
        OneAnnotation one("<< /Type /Annot /Subtype /Ink /Rect [100 100 200 150] /InkList " + QByteArray(c.inkList) + " >>");
        EXPECT_EQ(Convert::isRectangleFrameInk(one.annotation), c.frame) << c.inkList;
    }
}
