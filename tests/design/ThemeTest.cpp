/*
 * Checks that palette colours, the stored theme choice, the application's appearance and per-view
 * callbacks agree with each other. A change enters through AppTheme::apply,
 * setApplicationAppearance or the desktop override; the appearance itself can be read at once,
 * while registered callbacks run again only after the event loop turns, which is why tests call
 * settle() before looking at views. All of this is process-wide state, so the fixture returns to a
 * light desktop and no application choice around each test.
 */
#include <gtest/gtest.h>

#include "design/DSPalette.h"
#include "design/DesignSettings.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"
#include "platform/ui/SystemAppearance.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QTest>
#include <memory>

using namespace davu;

namespace {

// Lets queued appearance work run.
void settle()
{
    // A pass may queue further work; the repeats give that a turn too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the application's choice lets the desktop's show through, so both are reset.
        // Settling here keeps leftover work out of the run counts a test takes.
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(std::nullopt);
        settle();
    }
    void TearDown() override
    {
        // The test body's widgets are gone by now and its callbacks captured locals by reference,
        // so this change relies on the centre dropping dead views without calling them.
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(std::nullopt);
        settle();
    }
    // Each test gets a new fixture, so this is made before SetUp and goes after TearDown. The
    // stored-choice test needs it to start with no appTheme value.
    test::TempEnvironment env;
};

} // namespace

TEST_F(ThemeTest, PaletteResolvesBothAppearancesFromTheTable)
{
    struct Case {
        const DSColor& color;
        QColor light, dark;
    };
    const Case cases[] = {
        {DSPalette::canvas(), QColor::fromRgbF(0.957f, 0.965f, 0.976f), QColor::fromRgbF(0.071f, 0.071f, 0.078f)},
        {DSPalette::accent(), QColor::fromRgbF(0.176f, 0.357f, 1.0f), QColor::fromRgbF(0.302f, 0.486f, 1.0f)},
        {DSPalette::surface(), Qt::white, QColor::fromRgbF(0.11f, 0.11f, 0.118f)},
        {DSPalette::editBarBorder(), QColor::fromRgbF(0.8f, 0.8f, 0.8f), QColor::fromRgbF(0.282f, 0.282f, 0.29f)},
        {DSPalette::danger(), QColor::fromRgbF(0.898f, 0.282f, 0.302f), QColor::fromRgbF(1.0f, 0.42f, 0.435f)},
    };
    for (const Case& c : cases) {
        // QColor keeps components as 16-bit integers and compares them exactly: 0.957 becomes
        // 62717, while the nearest eight-bit level, 244, becomes 62708 and would not match.
        EXPECT_EQ(c.color.resolve(Appearance::light), c.light);
        EXPECT_EQ(c.color.resolve(Appearance::dark), c.dark);
        EXPECT_EQ(c.color.resolve(Appearance::light).alphaF(), 1.0f);
    }
    // Equal values, separate roles.
    EXPECT_NE(&DSPalette::panel(), &DSPalette::surface());
    EXPECT_EQ(DSPalette::panel(), DSPalette::surface());
}

TEST_F(ThemeTest, StoredChoiceReadsAsSystemUnlessOneOrTwo)
{
    // Has to come before the loop, which writes the key.
    EXPECT_EQ(AppTheme::current(), AppTheme::system); // absent
    const struct {
        qint64 stored;
        AppTheme::Value expected;
    } cases[] = {{0, AppTheme::system}, {1, AppTheme::light}, {2, AppTheme::dark}, {7, AppTheme::system},
                 {-1, AppTheme::system}};
    for (const auto& c : cases) {
        // Written past AppTheme::apply, so that numbers such as 7 and -1, which are no choice at
        // all, can be stored.
        designsettings::writeInteger(QStringLiteral("appTheme"), c.stored);
        EXPECT_EQ(AppTheme::current(), c.expected) << c.stored;
    }
    // Stricter than current(): an unknown number gives no value here instead of falling back to
    // system.
    EXPECT_FALSE(AppTheme::fromRawValue(3).has_value());
    EXPECT_EQ(AppTheme::fromRawValue(2).value(), AppTheme::dark);
}

TEST_F(ThemeTest, ApplyStoresTheChoiceAndSetsTheApplicationAppearance)
{
    // No settle() is needed in this test: the setting and the appearance change within the call,
    // and only view callbacks wait.
    AppTheme::apply(AppTheme::dark);
    EXPECT_EQ(designsettings::readInteger(QStringLiteral("appTheme")), 2);
    EXPECT_EQ(applicationAppearance(), Appearance::dark);
    EXPECT_EQ(effectiveApplicationAppearance(), Appearance::dark);

    AppTheme::apply(AppTheme::system);
    EXPECT_EQ(designsettings::readInteger(QStringLiteral("appTheme")), 0);
    // System is stored as the absence of an application appearance, not as light or dark.
    EXPECT_FALSE(applicationAppearance().has_value());
    SystemAppearance::instance().overrideForTesting(true);
    EXPECT_EQ(effectiveApplicationAppearance(), Appearance::dark); // the desktop takes over
}

TEST_F(ThemeTest, RegistrationRunsOnceAndReplacesTheSameRole)
{
    QWidget view;
    int first = 0, second = 0, border = 0;
    // Registering calls the callback straight away, hence the counts of 1 below. The role is part
    // of the key, so the second "bg" takes the first one's place while "border" stands beside it.
    ThemeCenter::shared().registerView(&view, "bg", [&](QWidget*) { ++first; });
    ThemeCenter::shared().registerView(&view, "bg", [&](QWidget*) { ++second; });
    ThemeCenter::shared().registerView(&view, "border", [&](QWidget*) { ++border; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(border, 1);

    setApplicationAppearance(Appearance::dark);
    settle();
    EXPECT_EQ(first, 1); // replaced: never runs again
    EXPECT_EQ(second, 2);
    EXPECT_EQ(border, 2);
}

TEST_F(ThemeTest, SystemSwitchRecoloursLiveViewsAndDropsDeadOnes)
{
    auto layerView = std::make_unique<DSLayerView>();
    ThemeCenter::shared().registerView(layerView.get(), "bg", [](QWidget* v) {
        static_cast<DSLayerView*>(v)->layer().setBackgroundColor(DSPalette::canvas().current());
    });
    EXPECT_EQ(layerView->layer().backgroundColor(), DSPalette::canvas().light());

    int deadRuns = 0;
    auto dead = std::make_unique<QWidget>();
    ThemeCenter::shared().registerView(dead.get(), "bg", [&](QWidget*) { ++deadRuns; });
    // Built while the widget still exists, in the centre's own form: the address in decimal, "#",
    // then the role.
    const QString deadKey = QString::number(quintptr(dead.get())) + "#bg";
    dead.reset();
    EXPECT_EQ(ThemeCenter::shared().entries().count(deadKey), 1u); // kept until the next change

    SystemAppearance::instance().overrideForTesting(true); // the desktop turns dark
    EXPECT_EQ(layerView->layer().backgroundColor(), DSPalette::canvas().light()); // not before the hop
    settle();
    EXPECT_EQ(layerView->layer().backgroundColor(), DSPalette::canvas().dark());
    // The one run is from registering; the change removed the entry without calling it.
    EXPECT_EQ(deadRuns, 1);
    EXPECT_EQ(ThemeCenter::shared().entries().count(deadKey), 0u);
}

TEST_F(ThemeTest, ExplicitViewAppearanceWinsOverTheApplication)
{
    setApplicationAppearance(Appearance::dark);
    settle();
    QWidget parent;
    auto* child = new DSLayerView(&parent);
    // Set before registering, so that the callback's first run already sees light.
    setViewAppearance(&parent, Appearance::light);
    ThemeCenter::shared().registerView(child, "bg", [](QWidget* v) {
        static_cast<DSLayerView*>(v)->layer().setBackgroundColor(DSPalette::surface().current());
    });
    // The child has no appearance of its own and takes its parent's. Inside the callback current()
    // follows the view too, so it gives white although the application is dark.
    EXPECT_EQ(viewAppearance(child), Appearance::light);
    EXPECT_EQ(child->layer().backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(resolvedCGColor(child, DSPalette::accent()), DSPalette::accent().light());

    QWidget loose; // no explicit appearance anywhere: the application's
    EXPECT_EQ(viewAppearance(&loose), Appearance::dark);
}
