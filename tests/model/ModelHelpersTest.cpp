/*
 * Pins down the edge cases of small conversion helpers: colours to and from hex, typed decimals,
 * password options, hit testing on rectangles, the start state of a text scan, and image encoding.
 * The parsing tests walk tables in which an empty optional means the input must be refused, so
 * presence is compared before the value is read.
 */
#include "model/ModelHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;

namespace {

struct HexCase {
    const char* text;
    std::optional<std::array<int, 3>> rgb;
};

TEST(ColorFromHex, ReadsScannerForms)
{
    // Six characters must remain once outer whitespace and # signs are gone, and the number is
    // then read as far as its digits go. "0x1234" has six, so it gives 0x001234, or 0, 0x12, 0x34;
    // "12345G" stops at G and gives 0x012345. "#FF80001" leaves seven and is refused.
    const HexCase cases[] = {
        {"#ff8000", {{255, 128, 0}}},    {" FF8000 ", {{255, 128, 0}}}, {"FF8000", {{255, 128, 0}}},
        {"##FF8000", {{255, 128, 0}}},   {"FF#80#00", {{255, 128, 0}}}, {"\n#ff8000\t", {{255, 128, 0}}},
        {"0x1234", {{0, 0x12, 0x34}}},   {"0X1234", {{0, 0x12, 0x34}}}, {"12345G", {{0x01, 0x23, 0x45}}},
        {"#FF80", std::nullopt},         {"#FF80001", std::nullopt},    {"GGGGGG", std::nullopt},
        {"", std::nullopt},              {"0xGGGG", std::nullopt},      {"#ＡＢＣＤＥＦ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = colorFromHex(QString::fromUtf8(c.text));
        // ASSERT ends the whole test here, so the rgb value below is never read from an empty
        // optional.
        ASSERT_EQ(color.has_value(), c.rgb.has_value());
        if (!color)
            continue;
        EXPECT_EQ(color->red(), (*c.rgb)[0]);
        EXPECT_EQ(color->green(), (*c.rgb)[1]);
        EXPECT_EQ(color->blue(), (*c.rgb)[2]);
        EXPECT_DOUBLE_EQ(color->alphaF(), 1.0);
    }
}

TEST(HexString, FormatsRoundsAndClamps)
{
    // Half of 255 is 127.5, which has to round up to 128, or 80 in hex.
    EXPECT_EQ(hexString(QColor::fromRgbF(1, 0.5, 0)), QString("#FF8000"));
    EXPECT_EQ(hexString(QColor::fromRgbF(0, 0, 0, 0.2f)), QString("#000000")); // alpha ignored
    EXPECT_EQ(hexString(QColor()), std::nullopt);
    // Extended-range components stay within two digits.
    EXPECT_EQ(hexString(QColor::fromRgbF(1.4f, -0.3f, 0.5f).toExtendedRgb()), QString("#FF0080"));
    for (const char* s : {"#ff8000", "#0a0B0c", "#FFFFFF", "#000000", "#7f7f80"}) {
        const auto c = colorFromHex(s);
        ASSERT_TRUE(c);
        EXPECT_EQ(hexString(*c), QString(s).toUpper());
    }
}

struct DecimalCase {
    std::optional<QString> text;
    std::optional<double> value;
};

TEST(ParseDecimal, ReadsTypedNumbers)
{
    // With both separators present the last one marks the decimals, so "1.234,5" is 1234.5. A lone
    // comma is a decimal comma, making "1,234" 1.234, and two commas without a dot are refused. An
    // empty piece between slashes is skipped, yet "/4" lacks a numerator. Overflow is refused in a
    // number and in a quotient: 1e308/1e-308 is too large for a double.
    const DecimalCase cases[] = {
        {"3,5", 3.5},           {"1.234,5", 1234.5},     {"1,234.5", 1234.5},   {" 12 ", 12.0},
        {"\t12\t", 12.0},       {"1 000", 1000.0},       {"1,234", 1.234},      {"1,234,567", std::nullopt},
        {"1/4", 0.25},          {"1/0", std::nullopt},   {"1/2/3", std::nullopt}, {"/4", std::nullopt},
        {"1/x", std::nullopt},  {"3,5/2", 1.75},         {"1//4", 0.25},        {"", std::nullopt},
        {"   ", std::nullopt},  {"abc", std::nullopt},   {"12abc", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt},  {"1e3", 1000.0},         {"-2.5", -2.5},        {"0x10", 16.0},
        {"\n12", std::nullopt}, {"12\n", std::nullopt},  {"1e400", std::nullopt}, {std::nullopt, std::nullopt},
        {"1e308/1e-308", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        const auto v = parseDecimal(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
        }
    }
}

TEST(PasswordWriteOptions, EmptyPasswordMeansNoProtection)
{
    EXPECT_TRUE(passwordWriteOptions(std::nullopt).isEmpty());
    EXPECT_TRUE(passwordWriteOptions(QString()).isEmpty());
    const auto o = passwordWriteOptions(QString("s3cret"));
    EXPECT_EQ(o.userPassword, QString("s3cret"));
    EXPECT_EQ(o.ownerPassword, QString("s3cret"));
}

TEST(RectsContainPoint, AllowsOnePointOfSlack)
{
    // The quad spans x 10 to 30 and y 10 to 20, and only the probe's centre counts. A centre at x
    // 31 is one point out and still hits; at 31.5 it misses, although the probe, from 29.5 to
    // 33.5, overlaps the quad.
    const std::vector<QRectF> quads{QRectF(10, 10, 20, 10)};
    const auto centredAt = [](double x, double y) { return QRectF(x - 2, y - 2, 4, 4); };
    EXPECT_TRUE(rectsContainPoint(quads, centredAt(20, 15)));
    EXPECT_TRUE(rectsContainPoint(quads, centredAt(31, 15)));
    EXPECT_FALSE(rectsContainPoint(quads, centredAt(31.5, 15)));
    EXPECT_TRUE(rectsContainPoint(quads, centredAt(20, 9)));
    EXPECT_FALSE(rectsContainPoint(quads, centredAt(20, 8.5)));
    EXPECT_FALSE(rectsContainPoint({}, centredAt(20, 15)));
}

TEST(QuadTextScanStart, StandardisesQuads)
{
    // Negative sizes extend left and up from (10, 10), so the normalised corner is (6, 4).
    const auto s = quadTextScanStart(std::vector<QRectF>{QRectF(10, 10, -4, -6)});
    ASSERT_EQ(s.quads.size(), 1u);
    EXPECT_EQ(s.quads[0], QRectF(6, 4, 4, 6));
    EXPECT_TRUE(s.text.isEmpty());
    EXPECT_FALSE(s.pendingSeparator);
    EXPECT_TRUE(quadTextScanStart(std::nullopt).quads.empty());
}

TEST(ImageData, EncodesAndRefusesEmpty)
{
    QImage img(8, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    const auto png = pngData(img);
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(8, 4));
    const auto jpg = jpegData(img, 0.7);
    ASSERT_TRUE(jpg);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_TRUE(jpg->startsWith("\xFF\xD8"));
    EXPECT_FALSE(pngData(QImage()));
    EXPECT_FALSE(jpegData(QImage(), 0.5));
}

} // namespace
