// The banners over the pages: paste-style mode's prompt, and the signed
// document's warning, which stays closed once closed and pushes the other
// banner down while it shows.
#include "editor/EditorBanners.h"
#include "editor/EditorDocumentSession.h"
#include "design/DSButton.h"
#include "editor/panels/PasteStyleBannerView.h"
#include "editor/panels/SignedDocumentBannerView.h"

#include "editor/SessionPieces.h"
#include "support/PdfFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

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
