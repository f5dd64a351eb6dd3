// The paste-style banner's text flash: only the latest flash restores the
// instruction, and a new start of the mode cancels a pending restore.
#include "editor/panels/PasteStyleBannerView.h"

#include "strings/Strings.h"

#include "support/EventWait.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace davu;

// The flash lasts 1.2 s (give or take the 5% Qt allows its timer). What the
// banner says is looked at by precise timers of the test's own, which run in
// the order their times fall (a flash's restore before a look due later),
// however long the machine keeps them waiting.
TEST(BannersTest, OnlyTheLatestFlashRestoresTheInstruction)
{
    PasteStyleBannerView banner;
    banner.showPrompt();
    banner.flashApplied();
    QTest::qWait(500);
    banner.flashApplied();
    EXPECT_EQ(banner.label()->text(), Strings::selectionStyleApplied());
    // After the first flash's time, before the second's.
    std::optional<QString> between;
    QTimer::singleShot(950, Qt::PreciseTimer, [&] { between = banner.label()->text(); });
    test::waitFor([&] { return between.has_value(); });
    EXPECT_EQ(*between, Strings::selectionStyleApplied());
    test::waitFor([&] { return banner.label()->text() == Strings::selectionPasteStyleBanner(); });

    banner.flashApplied();
    banner.showPrompt(); // the mode starts again: the instruction at once
    EXPECT_EQ(banner.label()->text(), Strings::selectionPasteStyleBanner());
    banner.label()->setText(QStringLiteral("marker"));
    // Due after the cancelled flash's restore.
    std::optional<QString> after;
    QTimer::singleShot(1400, Qt::PreciseTimer, [&] { after = banner.label()->text(); });
    test::waitFor([&] { return after.has_value(); });
    EXPECT_EQ(*after, QStringLiteral("marker")); // the cancelled flash did nothing
}
