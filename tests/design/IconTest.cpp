#include "DesignTestSupport.h"

#include "design/DesignIcons.h"
#include "design/VexaIconView.h"
#include "platform/gui/SystemIcons.h"

#include <QPainter>

using namespace davu;

namespace {
class IconTest : public test::DesignTest {};

// Every opaque pixel of an image has this colour; some pixels are opaque.
void expectOnlyColour(const QImage& image, const QColor& colour)
{
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);
            if (px.alpha() < 250)
                continue;
            ++opaque;
            EXPECT_NEAR(px.red(), colour.red(), 2);
            EXPECT_NEAR(px.green(), colour.green(), 2);
            EXPECT_NEAR(px.blue(), colour.blue(), 2);
        }
    EXPECT_GT(opaque, 0);
}
} // namespace

TEST_F(IconTest, EveryTableEntryDrawsAndUnknownNamesGiveNothing)
{
    for (const QString& name : SystemIcons::symbolNames()) {
        const IconImage img = SystemIcons::symbol(name, 13);
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        EXPECT_TRUE(img.isTemplate()) << name.toStdString();
        const QImage px = img.toImage(QSizeF(24, 24), 1.0, QColor(Qt::black));
        bool anyInk = false;
        for (int y = 0; y < px.height() && !anyInk; ++y)
            for (int x = 0; x < px.width() && !anyInk; ++x)
                anyInk = px.pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(anyInk) << name.toStdString();
    }
    for (const QString& name : SystemIcons::assetNames())
        EXPECT_FALSE(SystemIcons::asset(name).isNull()) << name.toStdString();

    EXPECT_TRUE(SystemIcons::symbol("no.such.symbol", 13).isNull());
    EXPECT_TRUE(SystemIcons::asset("ReroDarez/no-such-icon").isNull());
    EXPECT_TRUE(SystemIcons::asset("../../etc/passwd").isNull());
    EXPECT_TRUE(SystemIcons::symbol("chevron.down", 0).isNull());
}

TEST_F(IconTest, IconIdsNameAssetsByTheirPrefix)
{
    // Plain ids live under the "ReroDarez/" folder, "sig-" ids stand for themselves.
    EXPECT_EQ(iconImageForID("ui-trash"), SystemIcons::asset("ReroDarez/ui-trash"));
    EXPECT_FALSE(iconImageForID("ui-trash").isNull());
    EXPECT_TRUE(iconImageForID("sig-unknown").isNull());
    EXPECT_TRUE(iconImageForID("ReroDarez/ui-trash").isNull()); // never prefixed twice

    // The selected look falls back to the plain asset when there is no variant.
    EXPECT_EQ(toolIconImage("ui-trash", true), SystemIcons::asset("ReroDarez/ui-trash"));
    EXPECT_EQ(toolIconImage("ui-trash", false), SystemIcons::asset("ReroDarez/ui-trash"));
    // A coloured asset is no template.
    EXPECT_FALSE(iconImageForID("ui-pdf").isTemplate());
    EXPECT_TRUE(iconImageForID("ui-close").isTemplate());
}

TEST_F(IconTest, IconViewFitsAndCentresTheImage)
{
    VexaIconView view;
    view.resize(24, 24);
    view.setImage(SystemIcons::asset("ReroDarez/ui-close").withSize(QSizeF(16, 32)));
    EXPECT_EQ(view.targetRect(), QRectF(6, 0, 12, 24));
    view.setImage(SystemIcons::asset("ReroDarez/ui-close").withSize(QSizeF(0, 10)));
    EXPECT_EQ(view.targetRect(), QRectF(0, 0, 24, 24)); // no size: the whole bounds
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(IconTest, TintPaintsEveryPixelAndFollowsTheAppearance)
{
    VexaIconView view;
    view.resize(24, 24);
    view.setImage(SystemIcons::symbol("plus", 20, SystemIcons::Weight::bold));
    view.setTintColor(DSPalette::accent());
    expectOnlyColour(view.grab().toImage(), DSPalette::accent().light());
    setAppearance(Appearance::dark, false);
    expectOnlyColour(view.grab().toImage(), DSPalette::accent().dark());
}

TEST_F(IconTest, FilledSymbolsCutTheirInnerShapesOut)
{
    // xmark.circle.fill: a filled disc with the cross cut out, so the centre is clear.
    const QImage img = SystemIcons::symbol("xmark.circle.fill", 24).toImage(QSizeF(48, 48), 1.0, QColor(Qt::black));
    EXPECT_LT(img.pixelColor(24, 24).alpha(), 40);   // the cross
    EXPECT_GT(img.pixelColor(24, 10).alpha(), 200);  // the disc
}
