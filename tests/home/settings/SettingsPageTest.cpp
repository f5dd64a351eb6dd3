// The settings page: what it shows for stored values, what its controls
// store, the saved-signature grid, the language choice and the small views
// it is built from.
#include "home/settings/FlowRowView.h"
#include "home/settings/InterfaceLanguage.h"
#include "home/settings/PageThemeOptionButton.h"
#include "home/settings/SelectionDotView.h"
#include "home/settings/SettingsViewController.h"
#include "home/settings/ThemeOptionButton.h"

#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSSegmentedView.h"
#include "home/settings/AutoWrapLabel.h"
#include "model/CommentAuthor.h"
#include "platform/core/Settings.h"
#include "signatures/core/SavedSignature.h"
#include "strings/StringTable.h"
#include "strings/Strings.h"

#include "home/HomeTestSupport.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include "strings/QStringPrinter.h"

using namespace davu;
using namespace davu::test;

namespace {

// Builds the settings page against temporary settings and checks both directions: stored values
// appear in the controls, and using a control writes its value straight back. The tests reach the
// controls through the page's accessors and read the results from the shared settings. When a
// value changes behind the page's back, the page has to be told to refresh or rebuild before it is
// looked at. Language matching, version text and the small layout views are mostly checked through
// static functions, without a page.
class SettingsPageTest : public ::testing::Test {
protected:
    TempEnvironment env;
    // Rebuilds the tiles first so that the count reflects the signatures saved at this moment. The
    // host layout is expected to hold one container whose direct children are the tiles; widgets
    // nested inside a tile are not counted. Any other number of layout items gives -1, which
    // cannot be mistaken for a count.
    static int tileCount(SettingsViewController& page)
    {
        page.rebuildSignatureTiles();
        QLayout* host = page.signatureHost()->layout();
        return host->count() == 1 ? int(host->itemAt(0)->widget()->findChildren<QWidget*>(
                                             QString(), Qt::FindDirectChildrenOnly)
                                             .size())
                                  : -1;
    }
};

TEST_F(SettingsPageTest, NothingStoredShowsTheDefaults)
{
    SettingsViewController page(true);
    EXPECT_TRUE(page.themeCards()[0]->isSelectedOption); // System
    EXPECT_EQ(page.scrollTabs()->selectedIndex(), 0);
    EXPECT_TRUE(page.pageThemeButtons()[0]->isSelectedOption);
    EXPECT_EQ(page.pageSizeTabs()->selectedIndex(), 0);
    EXPECT_EQ(page.pageSizeHint()->text(), QStringLiteral("210 × 297 mm"));
    // The compression preset defaults to the middle choice, index 1, unlike the other controls
    // here, which start at 0.
    EXPECT_EQ(page.compressTabs()->selectedIndex(), 1);
    EXPECT_EQ(page.compressNote()->text(), Strings::stCompressBalanced() + ": " + Strings::reduceBalancedDesc());
    // The constructor flag decides the side margin: 32 when true, 20 when false.
    EXPECT_EQ(page.sideMargin(), 32);
    EXPECT_EQ(SettingsViewController(false).sideMargin(), 20);
}

TEST_F(SettingsPageTest, AboutCardOffersNoStoreReview)
{
    // There is no store review on Linux: a "Rate the App" button would do nothing.
    SettingsViewController page(true);
    QStringList titles;
    // The search covers labels at every depth. Finding the share title as well proves that it
    // reached the card, without which the absence of the rating title would show nothing.
    for (const auto* label : page.findChildren<DSLabel*>())
        titles.append(label->text());
    EXPECT_FALSE(titles.contains(Strings::stRateApp())) << titles.join(u", ").toStdString();
    EXPECT_TRUE(titles.contains(Strings::stShareApp()));
}

TEST_F(SettingsPageTest, StoredValuesAreClampedOrFallBack)
{
    struct Case {
        QVariant compress;
        int expected;
    };
    // Whole numbers are clamped to the range 0 to 2, so 7 gives 2 and -3 gives 0. The text "2" is
    // not converted and falls back to the default 1. A stored 0 is a real choice and must not be
    // taken for an unset value.
    const Case cases[] = {{qint64(7), 2}, {qint64(-3), 0}, {QStringLiteral("2"), 1}, {qint64(0), 0}};
    SettingsViewController page(true);
    for (const Case& test : cases) {
        Settings::shared().setValue(QStringLiteral("ToolsCompressPreset"), test.compress);
        // The page already exists when the setting changes, so it has to read the stored values
        // again before its tabs are compared.
        page.refreshState();
        EXPECT_EQ(page.compressTabs()->selectedIndex(), test.expected) << test.compress.toString().toStdString();
    }
    // Page size names are case-sensitive, so "letter" falls back to the first tab. The page theme
    // 9 is clamped to the last button, index 2, while scroll direction 2 is in range and kept.
    Settings::shared().setString(QStringLiteral("PDFDefaultPageSize"), QStringLiteral("letter"));
    Settings::shared().setInteger(QStringLiteral("VexaEditorPageTheme"), 9);
    Settings::shared().setInteger(QStringLiteral("VexaEditorScrollDirection"), 2);
    page.refreshState();
    EXPECT_EQ(page.pageSizeTabs()->selectedIndex(), 0);
    EXPECT_TRUE(page.pageThemeButtons()[2]->isSelectedOption);
    EXPECT_EQ(page.scrollTabs()->selectedIndex(), 2);
}

TEST_F(SettingsPageTest, ControlsStoreTheirValuesAtOnce)
{
    SettingsViewController page(true);
    // One selection must do two things: store the size by name, not by index, and update the hint
    // in millimetres.
    page.pageSizeTabs()->select(1);
    EXPECT_EQ(Settings::shared().string(QStringLiteral("PDFDefaultPageSize")), QStringLiteral("Letter"));
    EXPECT_EQ(page.pageSizeHint()->text(), QStringLiteral("216 × 279 mm"));
    page.compressTabs()->select(0);
    EXPECT_EQ(Settings::shared().integer(QStringLiteral("ToolsCompressPreset")), 0);
    page.scrollTabs()->select(1);
    EXPECT_EQ(Settings::shared().integer(QStringLiteral("VexaEditorScrollDirection")), 1);
    QTest::mouseClick(page.pageThemeButtons()[1], Qt::LeftButton);
    EXPECT_EQ(Settings::shared().integer(QStringLiteral("VexaEditorPageTheme")), 1);
    EXPECT_TRUE(page.pageThemeButtons()[1]->isSelectedOption);
    QTest::mouseClick(page.themeCards()[2], Qt::LeftButton);
    EXPECT_EQ(AppTheme::current(), AppTheme::dark);
    EXPECT_TRUE(page.themeCards()[2]->isSelectedOption);
    // The theme applies to the whole application and not just this page, so the system theme is
    // put back after the check.
    AppTheme::apply(AppTheme::system);

    // Blank names remove the author but still count as answered.
    page.commentAuthorField()->editor()->setText(QStringLiteral("Ana"));
    // In Qt, setText does not emit textEdited, which is reserved for edits by the user, so the
    // signal is emitted by hand.
    emit page.commentAuthorField()->editor()->textEdited(QStringLiteral("Ana"));
    EXPECT_EQ(CommentAuthor::currentName(), QStringLiteral("Ana"));
    // The editor still holds "Ana" here, so the result comes from the text carried by the signal.
    emit page.commentAuthorField()->editor()->textEdited(QStringLiteral("   "));
    EXPECT_FALSE(CommentAuthor::currentName());
    EXPECT_TRUE(CommentAuthor::wasAsked());
}

TEST_F(SettingsPageTest, SignatureGridListsSavedOnesAndDeletesKeepSharedImages)
{
    SettingsViewController page(true);
    EXPECT_EQ(tileCount(page), 1); // only the add tile

    const QString image = writeFile(QDir(SavedSignature::libraryDirectory()).filePath("shared.png"), "png");
    SavedSignature a, b;
    a.id = QUuid::createUuid();
    b.id = QUuid::createUuid();
    a.kind = b.kind = SignatureKind::image;
    // Both signatures name the same image file, which makes it shared.
    a.imageFile = b.imageFile = QStringLiteral("shared.png");
    SavedSignature::saveAll({a, b});
    // Two saved signatures plus the add tile.
    EXPECT_EQ(tileCount(page), 3);
    // The entry has to leave the saved list before the image is checked for use. The other
    // signature still refers to shared.png, so the file stays.
    if (auto removed = SavedSignature::remove(a.id))
        SavedSignature::deleteImageFileIfUnused(removed->entry);
    EXPECT_TRUE(QFileInfo::exists(image));
    EXPECT_EQ(tileCount(page), 2);
}

TEST_F(SettingsPageTest, LanguageIndexFollowsTheStoredFirstCode)
{
    const QStringList available{"en", "vi", "pt-BR"};
    // Index 0 stands for no usable choice, so available codes are counted from 1: "en" is 1 and
    // "pt-BR" is 3. Only the first stored code is looked at. A regional code such as "vi-VN" falls
    // back to plain "vi", but "pt-PT" does not select "pt-BR" and gives 0.
    const std::pair<QStringList, int> cases[] = {
        {{}, 0},        {{"en"}, 1},    {{"en-GB"}, 1}, {{"vi-VN", "en"}, 2},
        {{"pt-BR"}, 3}, {{"pt-PT"}, 0}, {{"th"}, 0},
    };
    for (const auto& [stored, index] : cases)
        EXPECT_EQ(InterfaceLanguage::languageIndex(stored, available), index) << stored.join(',').toStdString();
    // English and Vietnamese come first whatever the input order, "th" follows, and "fr" is left
    // out.
    EXPECT_EQ(InterfaceLanguage::availableLanguageCodes({"th", "en", "vi", "fr"}), (QStringList{"en", "vi", "th"}));
    EXPECT_EQ(InterfaceLanguage::nativeName(QStringLiteral("vi")), QStringLiteral("Tiếng Việt"));
    // A code without a known name is returned unchanged.
    EXPECT_EQ(InterfaceLanguage::nativeName(QStringLiteral("xx")), QStringLiteral("xx"));
}

TEST_F(SettingsPageTest, ChoosingTheLanguageInUseStoresItWithoutAskingToRestart)
{
    SettingsViewController page(true);
    int asked = 0;
    // Replaces the restart question with a counter that answers no, so the test can run unattended
    // and tell whether the page asked.
    page.confirmRestart = [&] {
        ++asked;
        return false;
    };
    // This build carries English only: every choice starts in the language in use.
    ASSERT_EQ(StringTable::process().language(), QStringLiteral("en"));
    // Index 1 stores the first available code, while index 0 removes the key entirely instead of
    // storing an empty list.
    page.changeLanguage(1);
    EXPECT_EQ(Settings::shared().stringArray(QStringLiteral("AppleLanguages")),
              QStringList{InterfaceLanguage::availableLanguageCodes().first()});
    page.changeLanguage(0);
    EXPECT_FALSE(Settings::shared().contains(QStringLiteral("AppleLanguages")));
    EXPECT_EQ(asked, 0);
}

TEST(InterfaceLanguageTest, ARestartIsNeededOnlyForAnotherLanguage)
{
    const QStringList available{QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("pt-BR")};
    struct Case {
        QStringList preferred;
        const char* inUse;
        bool changes;
    };
    // The comparison is with the language the next start would end up in, not with the raw code.
    // "vi-VN" resolves to "vi", so nothing changes there. "pt-PT" counts as no change while
    // "pt-BR" is in use, although the language index above treats the two as different. "th" is
    // not available, and with English in use no restart is needed.
    const Case cases[] = {
        {{"vi"}, "en", true},     {{"en"}, "en", false},       {{"vi-VN"}, "vi", false},
        {{"en-GB"}, "vi", true},  {{"pt-PT"}, "pt-BR", false}, {{"th"}, "en", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterfaceLanguage::nextStartChangesLanguage(c.preferred, available, QString::fromLatin1(c.inUse)),
                  c.changes)
            << c.preferred.join(',').toStdString() << " in " << c.inUse;
    }
}

TEST_F(SettingsPageTest, SmallViewsFollowTheirRules)
{
    std::vector<QWidget*> views;
    for (int i = 0; i < 2; ++i) {
        auto* view = new QWidget;
        view->setFixedSize(100, 20);
        views.push_back(view);
    }
    FlowRowView flow(views, 20, 8);
    // Two views of 100 and a gap of 20 need exactly 220, so they share one row. At 219 the second
    // wraps to the left edge at y = 28, the row height of 20 plus the row gap of 8.
    EXPECT_EQ(flow.computeLayout(220).height, 20);
    const auto wrapped = flow.computeLayout(219);
    EXPECT_EQ(wrapped.frames[1].topLeft(), QPointF(0, 28));
    EXPECT_EQ(FlowRowView({}, 20, 8).computeLayout(300).height, 0);

    EXPECT_DOUBLE_EQ(SelectionDotView::tickWidth(16), 1.6);
    EXPECT_EQ(SettingsViewController::versionText(QStringLiteral("2.3"), QStringLiteral("41")),
              Strings::format(Strings::stVersionFormat(), QStringLiteral("2.3 (41)")));
    // An empty version is replaced by 1.0 and an empty build number by 1, so the line never shows
    // blanks.
    EXPECT_EQ(SettingsViewController::versionText(QString(), QString()),
              Strings::format(Strings::stVersionFormat(), QStringLiteral("1.0 (1)")));
}

TEST_F(SettingsPageTest, TheAboutCardShowsTheBuildNumberOfTheBuild)
{
    SettingsViewController page(true);
    // The expected number is a macro supplied when the tests are compiled, which keeps it
    // independent of the value the page code returns.
    const QString build = QStringLiteral(DAVU_EXPECTED_BUILD_NUMBER);
    EXPECT_EQ(SettingsViewController::buildNumber(), build);
    const QString line = SettingsViewController::versionText(QCoreApplication::applicationVersion(), build);
    bool shown = false;
    // The line must be the whole text of some label on the page; a label that merely contains it
    // does not count.
    for (const QLabel* label : page.findChildren<QLabel*>())
        shown = shown || label->text() == line;
    EXPECT_TRUE(shown) << line.toStdString();
}

} // namespace
