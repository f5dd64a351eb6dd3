// The banners over the pages: paste-style mode's prompt, and the signed
// document's warning, which stays closed once closed and pushes the other
// banner down while it shows; both read in either appearance and at any
// width.
#include "editor/EditorBanners.h"
#include "editor/EditorDocumentSession.h"
#include "design/DSButton.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "editor/panels/PasteStyleBannerView.h"
#include "editor/panels/SignedDocumentBannerView.h"

#include "editor/SessionPieces.h"
#include "support/PdfFixtureBuilder.h"

#include "strings/Strings.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace davu;

namespace {

double luminance(QColor c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What is drawn over the strip's own colour inside a part of it: how many
// pixels differ from the strip, and the strongest contrast among them.
struct Drawn {
    int pixels = 0;
    double contrast = 1;
    QRect extent; // of the pixels drawn
};

Drawn drawnIn(const QImage& image, const QRect& part, QColor strip)
{
    Drawn drawn;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({std::abs(c.red() - strip.red()), std::abs(c.green() - strip.green()),
                          std::abs(c.blue() - strip.blue())}) < 40)
                continue;
            ++drawn.pixels;
            drawn.extent |= QRect(x, y, 1, 1);
            drawn.contrast = std::max(drawn.contrast, contrast(c, strip));
        }
    return drawn;
}

// The application's appearance for one test, given back at its end.
class AppearanceHeld {
public:
    AppearanceHeld() : m_was(applicationAppearance()) {}
    ~AppearanceHeld() { setApplicationAppearance(m_was); }

private:
    std::optional<Appearance> m_was;
};

class EditorBannersTest : public ::testing::Test {
protected:
    test::SessionPieces pieces;
    EditorBanners banners{pieces.session, pieces.toolState, pieces.pageView.viewport()};

    void SetUp() override
    {
        pieces.open(QStringLiteral("a.pdf"), test::PdfFixtureBuilder().addPages(2).build());
        // The banners show only over pages that show.
        pieces.pageView.show();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(EditorBannersTest, PasteStyleBannerFitsOverThePagesUntilTheModeEnds)
{
    banners.beginPasteStyleMode(false);
    EXPECT_TRUE(banners.isPasteStyleMode());
    PasteStyleBannerView* banner = banners.pasteStyleBanner();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_LE(banner->width(), pieces.pageView.viewport()->width() - 32);
    banners.exitPasteStyle();
    EXPECT_FALSE(banners.isPasteStyleMode());
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(EditorBannersTest, SignedBannerShowsUntilClosedAndPushesThePasteBannerDown)
{
    pieces.session.signedSaveState = SignedSaveState::undecided;
    banners.refreshSignedDocumentBanner();
    SignedDocumentBannerView* signedBanner = banners.signedDocumentBanner();
    ASSERT_TRUE(signedBanner->isVisible());
    PasteStyleBannerView* paste = banners.pasteStyleBanner();
    paste->showPrompt();
    banners.placeBanners();
    EXPECT_EQ(paste->y(), signedBanner->geometry().bottom() + 1 + 8);
    signedBanner->closeButton()->click();
    EXPECT_FALSE(signedBanner->isVisible());
    banners.refreshSignedDocumentBanner();
    EXPECT_FALSE(signedBanner->isVisible()); // closed for this document
    EXPECT_EQ(paste->y(), 10);
}

// The strip is dark in both appearances; its text, icon and button are drawn
// on it, light enough to read, and its text is cut at the tail with an
// ellipsis where the pages are too narrow for it, never in mid-glyph.
TEST_F(EditorBannersTest, BothBannersReadInEitherAppearanceAtEveryWidth)
{
    const AppearanceHeld held;
    pieces.session.signedSaveState = SignedSaveState::undecided;
    banners.refreshSignedDocumentBanner();
    banners.pasteStyleBanner()->showPrompt();
    SignedDocumentBannerView* signedBanner = banners.signedDocumentBanner();
    EXPECT_EQ(signedBanner->closeButton()->toolTip(), Strings::signedDocDismissBanner());
    EXPECT_EQ(signedBanner->label()->toolTip(), Strings::signedDocBanner());

    struct Banner {
        const char* what;
        BannerStrip* banner;
        QWidget* button;
        QString text;
    };
    const Banner shown[] = {
        {"signed document", signedBanner, signedBanner->closeButton(), Strings::signedDocBanner()},
        {"paste style", banners.pasteStyleBanner(), banners.pasteStyleBanner()->findChild<DSButton*>(),
         Strings::selectionPasteStyleBanner()},
    };
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        setApplicationAppearance(appearance);
        const QColor strip = DSPalette::inverseBackground().resolve(appearance);
        for (const int width : {900, 592, 420, 260}) {
            pieces.pageView.resize(width, 700);
            banners.placeBanners();
            QCoreApplication::processEvents();
            for (const Banner& b : shown) {
                SCOPED_TRACE(testing::Message() << b.what << (appearance == Appearance::dark ? ", dark" : ", light")
                                                << ", pages " << width << " wide");
                ASSERT_NE(b.button, nullptr);
                const QImage image = b.banner->grab().toImage();
                EXPECT_EQ(image.pixelColor(b.banner->width() / 2, 3).rgb(), strip.rgb());
                const Drawn text = drawnIn(image, b.banner->label()->geometry(), strip);
                EXPECT_GT(text.pixels, 60);
                EXPECT_GE(text.contrast, 7.0);
                const Drawn icon = drawnIn(image, b.banner->icon()->geometry(), strip);
                EXPECT_GT(icon.pixels, 20);
                EXPECT_GE(icon.contrast, 4.5);
                const Drawn button = drawnIn(image, b.button->geometry(), strip);
                EXPECT_GT(button.pixels, 20);
                EXPECT_GE(button.contrast, 4.5);
                // Whole inside the button, not cut at one side.
                EXPECT_LE(std::abs(button.extent.center().x() - b.button->geometry().center().x()), 2)
                    << button.extent.left() << ".." << button.extent.right();
                // Whole where it fits, otherwise cut at its tail.
                const QString drawnText = b.banner->label()->shownText();
                const QFontMetrics metrics(b.banner->label()->font());
                EXPECT_LE(metrics.horizontalAdvance(drawnText), b.banner->label()->contentsRect().width());
                if (drawnText != b.text) {
                    ASSERT_TRUE(drawnText.endsWith(QChar(0x2026))) << drawnText.toStdString();
                    EXPECT_TRUE(b.text.startsWith(drawnText.chopped(1))) << drawnText.toStdString();
                }
                if (width == 260) {
                    EXPECT_NE(drawnText, b.text);
                }
            }
        }
    }
}
