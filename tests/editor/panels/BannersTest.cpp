// The paste-style banner's text flash: only the latest flash restores the
// instruction, and a new start of the mode cancels a pending restore.
#include "editor/panels/PasteStyleBannerView.h"

#include "strings/Strings.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;

TEST(BannersTest, OnlyTheLatestFlashRestoresTheInstruction)
{
    PasteStyleBannerView banner;
    banner.showPrompt();
    banner.flashApplied();
    QTest::qWait(500);
    banner.flashApplied();
    EXPECT_EQ(banner.label()->text(), Strings::selectionStyleApplied());
    QTest::qWait(1500);
    EXPECT_EQ(banner.label()->text(), Strings::selectionPasteStyleBanner());

    banner.flashApplied();
    banner.showPrompt(); // the mode starts again: the instruction at once
    EXPECT_EQ(banner.label()->text(), Strings::selectionPasteStyleBanner());
    banner.label()->setText(QStringLiteral("marker"));
    QTest::qWait(1400);
    EXPECT_EQ(banner.label()->text(), QStringLiteral("marker")); // the cancelled flash did nothing
}
