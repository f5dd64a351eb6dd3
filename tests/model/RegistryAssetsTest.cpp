#include "model/StampRegistry.h"
#include "model/StickerRegistry.h"
#include "platform/core/NamedImage.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace davu;

namespace {
// Whether any pixel of the image is drawn.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}
} // namespace

// This program links only the model, so the pictures must reach it through
// the platform core library alone.
TEST(RegistryAssets, EveryStampStickerAndFillMarkHasAPicture)
{
    std::vector<QString> names = {QStringLiteral("ic_stamp_check1"), QStringLiteral("ic_stamp_close1")};
    for (const auto& group : StampRegistry::groups())
        names.insert(names.end(), group.assetNames.begin(), group.assetNames.end());
    for (const auto& group : StickerRegistry::groups())
        names.insert(names.end(), group.assetNames.begin(), group.assetNames.end());
    ASSERT_EQ(names.size(), 2u + 56u + 237u);
    for (const QString& name : names) {
        ASSERT_TRUE(NamedImage::exists(name)) << name.toStdString();
        EXPECT_FALSE(NamedImage::naturalSize(name).isEmpty()) << name.toStdString();
        EXPECT_TRUE(hasInk(NamedImage::render(name, QSize(32, 32)))) << name.toStdString();
    }
}

TEST(RegistryAssets, PicturesKeepTheirProportionsInAnyFrame)
{
    // A wide stamp drawn into a square sits centred across it, unsqueezed.
    const QSizeF natural = NamedImage::naturalSize(QStringLiteral("approved_label"));
    ASSERT_GT(natural.width(), natural.height() * 2);
    const QImage square = NamedImage::render(QStringLiteral("approved_label"), QSize(100, 100));
    const int inkHeight = [&] {
        int top = -1, bottom = -1;
        for (int y = 0; y < square.height(); ++y)
            for (int x = 0; x < square.width(); ++x)
                if (qAlpha(square.pixel(x, y)) > 0) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        return top < 0 ? 0 : bottom - top + 1;
    }();
    EXPECT_NEAR(inkHeight, 100 * natural.height() / natural.width(), 3);

    // Names that are not one plain asset name have no picture.
    for (const char* name : {"", "missing_sticker", "../stamps/approved_label", "stamps/approved_label", ":/assets/x"})
        EXPECT_FALSE(NamedImage::exists(QString::fromLatin1(name))) << name;
}
