/*
 * Checks tinted tool icons against whatever assets the icon table holds, skipping when it has none
 * that fit. One test covers unknown ids, size and the template flag; the other renders a plain and
 * a mirrored icon and compares their alpha pixel by pixel.
 */
#include "tools/state/ToolIcons.h"

#include "platform/gui/SystemIcons.h"

#include <gtest/gtest.h>

using namespace davu;

TEST(ToolIcons, TintedImagesAreTemplateSquaresOrNothing)
{
    EXPECT_TRUE(tintedToolIconImage(QStringLiteral("no-such-icon-id"), false, 16).isNull());
    EXPECT_TRUE(tintedToolIconImage(QStringLiteral("no-such-icon-id"), true, 16).isNull());

    // Any id whose asset exists.
    QString id;
    for (const QString& name : SystemIcons::assetNames())
        if (name.startsWith(QStringLiteral("ReroDarez/"))) {
            // The prefix is 10 characters long, so mid(10) leaves the bare id that
            // tintedToolIconImage expects.
            id = name.mid(10);
            break;
        }
    if (id.isEmpty())
        GTEST_SKIP() << "no tool assets in the icon table";
    for (bool mirrored : {false, true}) {
        const IconImage image = tintedToolIconImage(id, mirrored, 24);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.isTemplate());
        EXPECT_EQ(image.size(), QSizeF(24, 24));
    }
}

namespace {
// Counts pixels whose alpha differs by more than 64 from their left-right partner. A symmetric
// image gives 0, an uneven pair counts twice, and the threshold ignores small differences from
// smoothing.
int asymmetry(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += std::abs(image.pixelColor(x, y).alpha() -
                              image.pixelColor(image.width() - 1 - x, y).alpha()) > 64;
    return count;
}
} // namespace

TEST(ToolIcons, MirroredImageIsThePlainOneTurnedLeftToRight)
{
    // The most lopsided tool asset shows whether mirroring happened.
    QString id;
    int best = 0;
    for (const QString& name : SystemIcons::assetNames()) {
        if (!name.startsWith(QStringLiteral("ReroDarez/")))
            continue;
        const IconImage plain = tintedToolIconImage(name.mid(10), false, 32);
        const int a = plain.isNull() ? 0 : asymmetry(plain.toImage(QSizeF(32, 32), 1));
        // Only a score above 0 sets an id, so if all assets are symmetric the id stays empty and
        // the test skips: they could not reveal mirroring.
        if (a > best) {
            best = a;
            id = name.mid(10);
        }
    }
    if (id.isEmpty())
        GTEST_SKIP() << "no lopsided tool asset";
    const QImage plain = tintedToolIconImage(id, false, 32).toImage(QSizeF(32, 32), 1).mirrored(true, false);
    const QImage mirrored = tintedToolIconImage(id, true, 32).toImage(QSizeF(32, 32), 1);
    ASSERT_EQ(plain.size(), mirrored.size());
    int mismatches = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            mismatches += std::abs(plain.pixelColor(x, y).alpha() - mirrored.pixelColor(x, y).alpha()) > 64;
    // If mirroring did nothing, this count would equal best, since it would compare the image with
    // its own reflection. With best at 200, an unmirrored icon gives 200 against a limit of 50.
    EXPECT_LT(mismatches, best / 4) << id.toStdString();
}
