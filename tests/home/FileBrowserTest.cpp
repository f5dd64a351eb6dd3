// The library browser page: stored view settings, navigation, sizes, menus
// and the folder commands on a temporary tree.
#include "home/FileBrowserViewController.h"
#include "home/library/LibraryFiles.h"
#include "home/library/LibraryFolders.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "design/ChromeIconButton.h"
#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSMenuButton.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include "HomeTestSupport.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "../strings/QStringPrinter.h"
#include "support/EventWait.h"

using namespace davu;
using namespace davu::test;

namespace {

// Drives the library page through its public commands and compares what it shows with what is on
// disk. A test sets answer, calls a command on a page from makePage, then reads the folder tree,
// the page's sections or trail, and errors, which grows by one for each refused command. Hooks on
// the page replace its dialogs. Listing is synchronous unless a test asks for background work, so
// sections can be read directly after a command. The hooks hold a pointer to the fixture, so a
// page must not outlive it.
class FileBrowserTest : public ::testing::Test {
protected:
    TempEnvironment env;
    QStringList errors;
    // What the name prompt returns, read at the moment it is asked. It keeps its value for later
    // prompts, so set it before each command that needs another name.
    std::optional<QString> answer;

    // Makes a page whose listing finishes inside the call that starts it. A test that needs other
    // hooks or background listing sets them on the returned page before using it.
    std::unique_ptr<FileBrowserViewController> makePage()
    {
        auto page = std::make_unique<FileBrowserViewController>();
        page->listingMode = FileBrowserViewController::ListingMode::synchronous;
        page->textPrompt = [this](const QString&, const QString&, const QString&) { return answer; };
        page->showError = [this](const QString& message) { errors.append(message); };
        page->resize(1000, 700);
        return page;
    }
    QString folder(const QString& name)
    {
        const QString path = QDir(env.documents()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // Takes over the menu and deletes it once the titles are copied, so a contextMenu result can
    // be passed straight in and must not be used afterwards. Separators become dashes, which lets
    // a test check the grouping too.
    static QStringList menuTitles(QMenu* menu)
    {
        QStringList titles;
        for (QAction* action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        delete menu;
        return titles;
    }
};

TEST_F(FileBrowserTest, StoredSortKeyAndViewModeAreReadWithFallbacks)
{
    const QString sortKey = QStringLiteral("LibrarySortKey");
    // Only an integer that names a key is accepted. 7 and -1 lie outside the known values, and the
    // text "0" falls back to modified although the integer 0 means name, so text is not converted.
    const std::pair<std::optional<QVariant>, FileBrowserViewController::SortKey> sorts[] = {
        {std::nullopt, LibrarySortKey::modified},        {QVariant(qint64(7)), LibrarySortKey::modified},
        {QVariant(qint64(-1)), LibrarySortKey::modified}, {QVariant(QStringLiteral("0")), LibrarySortKey::modified},
        {QVariant(qint64(0)), LibrarySortKey::name},     {QVariant(qint64(2)), LibrarySortKey::size},
    };
    for (const auto& [stored, expected] : sorts) {
        // Clears what was stored before, so that the entry without a value is really read as a
        // missing key.
        Settings::shared().remove(sortKey);
        if (stored)
            Settings::shared().setValue(sortKey, *stored);
        EXPECT_EQ(FileBrowserViewController::storedSortKey(), expected);
    }
    const std::pair<qint64, FileBrowserViewController::ViewMode> modes[] = {
        {1, FileBrowserViewController::ViewMode::list}, {2, FileBrowserViewController::ViewMode::grid}};
    for (const auto& [stored, expected] : modes) {
        Settings::shared().setInteger(QStringLiteral("LibraryViewMode"), stored);
        EXPECT_EQ(FileBrowserViewController::storedViewMode(), expected);
    }
}

TEST_F(FileBrowserTest, ItemSizesFollowTheWidth)
{
    using Style = BrowserGridItem::Style;
    // The numbers fit a margin of 48 in all: a list row at 1000 gets 952. Four folder cards with
    // gaps of 12 then give (952 - 36) / 4 = 229, and at 700 three give (652 - 24) / 3, cut to 209.
    // At 348 exactly 300 is left for one card. At 200 only 152 would be left, but the card stays
    // at 300, as does the list row at 100.
    const std::tuple<Style, qreal, QSizeF> cases[] = {
        {Style::folderCard, 1000, {229, 58}}, {Style::folderCard, 700, {209, 58}},
        {Style::folderCard, 348, {300, 58}},  {Style::folderCard, 200, {300, 58}},
        {Style::docCard, 1000, {153, 236}},   {Style::listRow, 1000, {952, 52}},
        {Style::listRow, 100, {300, 52}},
    };
    for (const auto& [style, width, size] : cases)
        EXPECT_EQ(FileBrowserViewController::itemSizeFor(style, width), size) << int(style) << " " << width;
}

TEST_F(FileBrowserTest, NavigationSetsTitleCrumbsAndButtons)
{
    auto page = makePage();
    page->show();
    EXPECT_EQ(page->titleText(), Strings::fbLibrary());
    EXPECT_TRUE(page->backButton()->isHidden());
    EXPECT_TRUE(page->newFolderButton()->isHidden());
    EXPECT_FALSE(page->addFolderButton()->isHidden());

    const QString reports = folder(QStringLiteral("Reports"));
    const QString deep = folder(QStringLiteral("Reports/2026"));
    page->pushFolder(env.documents());
    page->pushFolder(reports);
    page->pushFolder(deep);
    EXPECT_EQ(page->titleText(), QStringLiteral("2026"));
    // The crumbs lead to the current folder and leave it out, since it is the title. Documents
    // appears under its display name, not its folder name.
    EXPECT_EQ(page->crumbTitles(), (QStringList{Strings::fbLibrary(), Strings::fmMyFiles(), "Reports"}));
    EXPECT_FALSE(page->backButton()->isHidden());
    EXPECT_TRUE(page->addFolderButton()->isHidden());
    // Depth counts the folders that stay: 1 keeps Documents and drops Reports and 2026. Going back
    // once more reaches the library home with its empty trail.
    page->goToDepth(1);
    EXPECT_EQ(page->titleText(), Strings::fmMyFiles());
    page->goBack();
    EXPECT_TRUE(page->trail().isEmpty());
}

TEST_F(FileBrowserTest, MenusOfferTheCommandsOfWhereTheyAre)
{
    auto page = makePage();
    const QString added = QDir(env.root()).filePath("added");
    QDir().mkpath(added);
    LibraryFolders::addLibraryFolder(added);
    page->show();
    page->reload();
    // Library home: the Documents folder and the added folder.
    const auto& folders = page->sections().front().entries;
    ASSERT_EQ(folders.size(), 2u);
    // The order of the two entries is not relied on: the one with a display name of its own is
    // Documents. If that is the second, documents is 1 and 1 - documents gives 0, the added
    // folder.
    const int documents = folders[0].displayNameOverride ? 0 : 1;
    EXPECT_EQ(menuTitles(page->contextMenu(BrowserIndexPath{0, documents})),
              (QStringList{Strings::fbOpenFolder(), Strings::fmGetInfo(), Strings::toolsRevealInFinder()}));
    EXPECT_EQ(menuTitles(page->contextMenu(BrowserIndexPath{0, 1 - documents})),
              (QStringList{Strings::fbOpenFolder(), Strings::fmGetInfo(), Strings::toolsRevealInFinder(), "-",
                           Strings::fbRemoveFromLibrary()}));
    EXPECT_EQ(menuTitles(page->contextMenu(std::nullopt)),
              (QStringList{Strings::fbAddFolder(), Strings::fbNewDocument(), "-", Strings::fbRefresh()}));

    writeFile(QDir(env.documents()).filePath("a.pdf"));
    page->pushFolder(env.documents());
    EXPECT_EQ(menuTitles(page->contextMenu(std::nullopt)).first(), Strings::fbNewFolderEllipsis());
    // The file section is taken as the last one, so the index holds whether or not a folder
    // section comes before it.
    EXPECT_EQ(menuTitles(page->contextMenu(BrowserIndexPath{int(page->sections().size()) - 1, 0})),
              (QStringList{Strings::commonOpen(), Strings::fmGetInfo(), Strings::fmShare(),
                           Strings::fmExportFlattened(), "-", Strings::fbRenameEllipsis(), Strings::fbDuplicate(), "-",
                           Strings::fbMoveToTrash()}));
}

TEST_F(FileBrowserTest, FolderCommandsChangeTheTreeAndRefuseUnsafeNames)
{
    auto page = makePage();
    page->show();
    page->pushFolder(env.documents());
    const QDir docs(env.documents());

    answer = QStringLiteral("  Invoices ");
    page->newFolder();
    EXPECT_TRUE(QFileInfo(docs.filePath("Invoices")).isDir());
    page->newFolder(); // the same name again: the system's error, nothing changes
    EXPECT_EQ(errors.size(), 1);
    // Both names lead out of the current folder. Each must be refused with one error, which takes
    // the count from 1 to 3.
    for (const char* bad : {"../escaped", ".."}) {
        answer = QString::fromLatin1(bad);
        page->newFolder();
    }
    EXPECT_EQ(errors.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(QDir(env.root()).filePath("escaped")));

    // Only a rename that happened is reported, for open documents to follow.
    QList<QStringList> renames;
    page->onItemRenamed = [&renames](const QString& from, const QString& to) { renames.append({from, to}); };
    // The two files hold different bytes, so the check on taken.pdf below can tell an untouched
    // file from an overwritten one.
    const QString a = writeFile(docs.filePath("a.pdf"), "a");
    writeFile(docs.filePath("taken.pdf"), "taken");
    answer = QStringLiteral("taken.pdf");
    page->renameEntry({a, false, std::nullopt}); // never replaces another file
    EXPECT_EQ(errors.size(), 4);
    EXPECT_TRUE(renames.isEmpty());
    QFile taken(docs.filePath("taken.pdf"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("taken"));
    // The spaces are trimmed and no extension is typed, so a.pdf keeps its own and becomes b.pdf.
    answer = QStringLiteral(" b ");
    page->renameEntry({a, false, std::nullopt});
    EXPECT_TRUE(QFileInfo::exists(docs.filePath("b.pdf")));
    EXPECT_EQ(renames, (QList<QStringList>{{a, docs.filePath("b.pdf")}}));

    page->duplicateEntry(docs.filePath("b.pdf"));
    EXPECT_TRUE(QFileInfo::exists(docs.filePath("b copy.pdf")));
    page->moveToTrash(docs.filePath("b copy.pdf"));
    EXPECT_FALSE(QFileInfo::exists(docs.filePath("b copy.pdf")));
    EXPECT_EQ(errors.size(), 4);
}

TEST_F(FileBrowserTest, RenameSelectsTheNameWithoutItsExtensionAndKeepsTheExtension)
{
    struct Case {
        const char* current;
        bool isDirectory;
        const char* typed;
        const char* selected; // what the prompt selects first
        const char* result;
    };
    // A name typed without an extension gets the current one: backup for archive.tar.gz becomes
    // backup.gz, as only the part after the last dot counts. A typed extension wins, as in
    // Renamed.txt. A leading dot starts no extension, so .hidden is selected whole, and a folder
    // such as Book.v2 has none at all. The results must differ from each other, since the cases
    // share one folder and a rename never replaces a file.
    const Case cases[] = {
        {"gs4 copy.pdf", false, "Renamed doc", "gs4 copy", "Renamed doc.pdf"},
        {"gs4 copy.pdf", false, "Renamed.txt", "gs4 copy", "Renamed.txt"},
        {"archive.tar.gz", false, "backup", "archive.tar", "backup.gz"},
        {"notes", false, "ideas", "notes", "ideas"},
        {".hidden", false, "shown", ".hidden", "shown"},
        {"Book.v2", true, "Book", "Book.v2", "Book"},
    };
    auto page = makePage();
    page->show();
    page->pushFolder(env.documents());
    const QDir docs(env.documents());
    for (const Case& c : cases) {
        const QString current = QString::fromUtf8(c.current);
        const QString path = docs.filePath(current);
        if (c.isDirectory)
            QDir().mkpath(path);
        else
            writeFile(path, "x");
        // Asked of the library function directly, since the prompt hook returns its answer without
        // showing a selection. For archive.tar.gz the stem length is 11.
        EXPECT_EQ(current.left(LibraryFiles::nameStemLength(current, c.isDirectory)), QString::fromUtf8(c.selected))
            << c.current;
        answer = QString::fromUtf8(c.typed);
        page->renameEntry({path, c.isDirectory, std::nullopt});
        EXPECT_TRUE(QFileInfo::exists(docs.filePath(QString::fromUtf8(c.result)))) << c.current << " -> " << c.typed;
        EXPECT_FALSE(QFileInfo::exists(path)) << c.current;
    }
    EXPECT_TRUE(errors.isEmpty());
}

// Whether a line edit has room for a text without eliding it, measured as the
// editor lays out its placeholder.
bool showsWhole(const QLineEdit* editor, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(editor);
    option.rect = editor->rect();
    QStyle* style = editor->style();
    option.lineWidth = editor->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, editor) : 0;
    const QRect contents =
        style->subElementRect(QStyle::SE_LineEditContents, &option, editor).marginsRemoved(editor->textMargins());
    const int innerMargin = 2; // on each side, inside the contents
    // elidedText returns the text unchanged when it fits. With contents 200 wide, 196 are left for
    // the text after both inner margins.
    return editor->fontMetrics().elidedText(text, Qt::ElideRight, contents.width() - 2 * innerMargin) == text;
}

TEST_F(FileBrowserTest, HeaderTextsShowWholeAtTheDefaultWindowWidth)
{
    // The home window opens 1180 wide; its sidebar takes 233 of that. The
    // window is held at that size so the page cannot grow to fit its header.
    QWidget window;
    window.setFixedSize(947, 700);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto owned = makePage();
    // addWidget makes the window the page's parent, and the window deletes it. The unique_ptr must
    // let go, or the page would be deleted twice.
    FileBrowserViewController* page = owned.release();
    layout->addWidget(page);
    window.show();
    const QString reports = folder(QStringLiteral("Quarterly Reports"));
    const QString drafts = QDir(reports).filePath(QStringLiteral("Drafts for review"));
    QDir().mkpath(drafts);
    // Too long for the large title, and too long even for the trail.
    const QString longName = folder(QStringLiteral("Board minutes and annual accounts"));
    const QString overlongName =
        folder(QStringLiteral("Minutes of the annual general meeting of the regional board held in spring 2026"));
    // How much must show whole: an ordinary name everywhere, a long_ one everywhere but in the
    // large title. An overlong one may be cut in the trail too, if its tooltip gives it.
    enum class Name { ordinary, long_, overlong };
    struct Case {
        int width;
        QStringList trail;
        Name name;
        bool wholeCrumbs; // every part of the trail shows its name
    };
    const QStringList home, documents{env.documents()}, inReports{env.documents(), reports};
    const Case cases[] = {
        {947, home, Name::ordinary, true},
        {947, documents, Name::ordinary, true},
        {947, inReports, Name::ordinary, true},
        {947, {env.documents(), reports, drafts}, Name::ordinary, false},
        {947, {env.documents(), longName}, Name::long_, false},
        {947, {env.documents(), overlongName}, Name::overlong, false},
        // Back up from the deepest too, so no folder is measured with the previous one's buttons.
        {947, documents, Name::ordinary, true},
        {947, home, Name::ordinary, true},
        {947, inReports, Name::ordinary, true},
        // Wide enough for everything at its full width.
        {1600, inReports, Name::ordinary, true},
        {947, inReports, Name::ordinary, true},
    };
    for (const Case& c : cases) {
        window.setFixedSize(c.width, 700);
        page->goToDepth(0);
        for (const QString& f : c.trail)
            page->pushFolder(f);
        // The previous folder's crumbs go away on the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This call does not deliver deferred deletions by itself, so they are sent before it;
        // otherwise old crumbs could still be found and measured. It then lets the layout settle.
        QApplication::processEvents();
        SCOPED_TRACE(page->titleText().toStdString() + " at depth " + std::to_string(c.trail.size()) + ", " +
                     std::to_string(c.width) + " wide");
        ASSERT_EQ(page->width(), c.width);
        QList<QRect> controls;
        // Collects the header's controls: visible widgets two levels below the page whose top lies
        // above 90. Anything no higher than 1, such as a dividing line, is left out.
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            for (QWidget* w : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible() && w->height() > 1 && w->mapTo(page, QPoint()).y() < 90)
                    controls.append(QRect(w->mapTo(page, QPoint()), w->size()));
        for (int i = 0; i < controls.size(); ++i) {
            EXPECT_LE(controls[i].right(), page->width()) << i;
            // Each pair is compared once. One control may contain another, but a partial overlap
            // fails. Controls that merely touch pass: one covering x 0 to 99 and the next starting
            // at 100 do not intersect.
            for (int j = i + 1; j < controls.size(); ++j)
                if (!controls[i].contains(controls[j]) && !controls[j].contains(controls[i])) {
                    EXPECT_FALSE(controls[i].intersects(controls[j])) << i << " overlaps " << j;
                }
        }
        EXPECT_TRUE(showsWhole(page->searchField()->editor(), Strings::fbSearchPlaceholder()));
        QStringList shownTexts;
        for (const DSLabel* label : page->findChildren<DSLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->mapTo(page, QPoint()).y() > 90)
                continue;
            shownTexts.append(label->text());
            // The sort menu's, the buttons' and the trail's texts, and the large title unless its name is long.
            const bool largeTitle = label->font().pointSizeF() >= 15;
            if (c.name == Name::ordinary || (c.name == Name::long_ && !largeTitle)) {
                EXPECT_GE(label->width(), label->naturalWidth()) << label->text().toStdString();
            }
            EXPECT_LE(label->mapTo(page, QPoint(label->width(), 0)).x(), page->width()) << label->text().toStdString();
        }
        if (c.name == Name::ordinary) {
            EXPECT_TRUE(shownTexts.contains(page->titleText()));
        }
        if (c.wholeCrumbs) {
            for (const QString& crumb : page->crumbTitles())
                EXPECT_TRUE(shownTexts.contains(crumb)) << crumb.toStdString();
        }
        // The trail names the current folder whole unless the name is too
        // long even there; then it is cut and its tooltip names it.
        if (!c.trail.isEmpty()) {
            // The large title is kept out by its font size, so it cannot satisfy this check for
            // the trail. A cut label still returns its full name from text(), which is why width
            // and tooltip are looked at as well.
            bool named = false;
            for (const DSLabel* label : page->findChildren<DSLabel*>())
                named |= label->isVisible() && label->text() == page->titleText() && label->font().pointSizeF() < 15
                         && (label->width() >= label->naturalWidth() ||
                             (c.name == Name::overlong && label->toolTip() == page->titleText()));
            EXPECT_TRUE(named);
        }
        // A button showing only its icon still says what it does.
        for (DSButton* button : {page->newFolderButton(), page->addFolderButton(), page->newDocumentButton()}) {
            if (button->isVisible() && !button->label()->isVisible()) {
                EXPECT_FALSE(button->label()->text().isEmpty());
                EXPECT_EQ(button->toolTip(), button->label()->text());
                EXPECT_EQ(button->accessibleName(), button->label()->text());
                EXPECT_GE(button->width(), button->iconView()->width());
            }
        }
        if (c.width == 1600) {
            EXPECT_EQ(page->searchField()->width(), 220);
            EXPECT_GE(page->sortMenu()->width(), 118);
            EXPECT_TRUE(page->newFolderButton()->label()->isVisible());
            EXPECT_TRUE(page->newDocumentButton()->label()->isVisible());
        }
    }
}

TEST_F(FileBrowserTest, AddingAFolderShowsItAndRemovingLeavesItOnDisk)
{
    auto page = makePage();
    const QString picked = QDir(env.root()).filePath("Projects");
    QDir().mkpath(picked);
    page->chooseFolder = [&] { return std::optional<QString>(picked); };
    page->show();
    page->addFolder();
    // Adding also opens the folder. It hangs directly under the library, so the trail holds just
    // this path and the only crumb is the library.
    EXPECT_EQ(page->trail(), QStringList{picked});
    EXPECT_EQ(page->crumbTitles(), QStringList{Strings::fbLibrary()});
    page->goBack();
    // Documents and Projects make 2. After the removal 1 is left with no reload call here, so the
    // command refreshes the listing itself.
    EXPECT_EQ(page->sections().front().entries.size(), 2u);
    page->removeFromLibrary(picked);
    EXPECT_EQ(page->sections().front().entries.size(), 1u);
    EXPECT_TRUE(QFileInfo(picked).isDir());
}

TEST_F(FileBrowserTest, NewDocumentIsMadeInTheShownFolderAndOpened)
{
    auto page = makePage();
    QStringList opened;
    page->onOpenPDF = [&](const QString& path) { opened.append(path); };
    page->show();
    // The library home is no folder on disk, so this document goes to Documents. The second call
    // runs with Reports open and writes there.
    page->newDocument();
    const QString reports = folder(QStringLiteral("Reports"));
    page->pushFolder(reports);
    page->newDocument();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), QFileInfo(env.documents()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(opened[1]).absolutePath(), QFileInfo(reports).absoluteFilePath());
    EXPECT_EQ(page->sections().back().entries.size(), 1u);
}

TEST_F(FileBrowserTest, AFolderOfThousandsListsOnAWorkerWithFewItemWidgets)
{
    const QString big = folder(QStringLiteral("big"));
    for (int i = 0; i < 5000; ++i)
        writeFile(QDir(big).filePath(QStringLiteral("f%1.txt").arg(i)));
    auto page = makePage();
    page->listingMode = FileBrowserViewController::ListingMode::background;
    page->show();
    QSignalSpy applied(page.get(), &FileBrowserViewController::listingApplied);
    page->pushFolder(big);
    page->searchField()->setText(QStringLiteral("f4")); // a newer listing supersedes the first
    page->reload();
    test::waitFor([&] { return applied.count() >= 1; });
    // Gives the superseded listing time to arrive. Were it applied as well, the count would reach
    // 2.
    QTest::qWait(50);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(page->sections().back().entries.size(), 1111u); // f4, f40…f49, f400…f499, f4000…f4999
    page->searchField()->setText(QString());
    page->reload();
    test::waitFor([&] { return applied.count() >= 2; });
    EXPECT_EQ(page->sections().back().entries.size(), 5000u);
    EXPECT_GT(page->collectionView()->liveItemCount(), 0);
    // Most of the 5000 entries have no widget, yet the content height must cover them all: as list
    // rows of 52 they would come to 260000.
    EXPECT_LT(page->collectionView()->liveItemCount(), 100);
    EXPECT_GT(page->collectionView()->contentHeight(), 100000);
}

TEST_F(FileBrowserTest, FlattenedExportsReplaceSafelyAndSayWhenTheyFail)
{
    auto page = makePage();
    const QDir docs(env.documents());
    QImage white(200, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    PdfDocument made = PdfDocument::create();
    ASSERT_TRUE(made.insertImagePage(white, QSizeF(200, 200), 0).ok());
    const QString source = docs.filePath("report.pdf");
    ASSERT_TRUE(made.writeToFile(source).ok());
    const QString target = writeFile(docs.filePath("old.pdf"), "the old file");

    // Hides the fixture's answer: this one feeds the save path hook, and empty means cancelled.
    // The hook captures it by reference, so the assignment further down changes what the next
    // export gets.
    std::optional<QString> answer;
    QString suggested;
    page->chooseSavePath = [&](const QString& path) {
        suggested = path;
        return answer;
    };
    QSignalSpy finished(page.get(), &FileBrowserViewController::exportFinished);
    // Cancelled at the save panel: the old file stays.
    page->exportFlattened(source);
    // exportFinished comes for a cancelled export too, so the wait ends here as well.
    test::waitFor([&] { return finished.count() == 1; });
    EXPECT_EQ(QFileInfo(suggested).absolutePath(), QFileInfo(source).absolutePath());
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old file"));
    kept.close();
    // Cancelling must leave nothing at the suggested path. The source and the target are let off,
    // since they exist anyway.
    EXPECT_FALSE(QFileInfo::exists(suggested) && suggested != source && suggested != target);

    // Chosen over an existing file: replaced by a PDF that opens.
    answer = target;
    page->exportFlattened(source);
    test::waitFor([&] { return finished.count() == 2; });
    auto reopened = PdfDocument::openFile(target);
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.value().pageCount(), 1);
    EXPECT_TRUE(errors.isEmpty());

    // A file that is no PDF says so.
    page->exportFlattened(writeFile(docs.filePath("fake.pdf"), "not a pdf"));
    // Read without a wait: the failure must be reported before exportFlattened returns.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(Strings::exportFailed()));
}

} // namespace
