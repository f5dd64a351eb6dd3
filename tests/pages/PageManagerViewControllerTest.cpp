// The page manager sheet end to end: operations, Done handing back a result,
// and exports written where the user asked.
#include "pages/PageGridCollectionView.h"
#include "pages/PageManagerViewController.h"
#include "PagesTestSupport.h"
#include "platform/core/Paths.h"
#include "platform/pdf/PdfWriteTally.h"
#include "strings/Strings.h"
#include "support/DamagedPdf.h"
#include "support/FailingWrites.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// The spy is in place before the export starts, so a signal sent from within start() is counted
// too, as may happen when an export is refused at once. Each call has its own spy, and an earlier
// export cannot end the wait for a later one.
void runExport(PageManagerViewController& sheet, const std::function<void()>& start)
{
    QSignalSpy spy(&sheet, &PageManagerViewController::exportFinished);
    start();
    waitFor([&] { return spy.count() > 0; });
}

// Annotations sit on pages 2 and 4. Deleting page 1 moves them to indexes 0 and 2, and the blank
// page added at the end leaves them there, which is what the result has to show after Done.
TEST(PageManagerViewControllerTest, OperationsAndDoneHandBackOneResult)
{
    PageManagerViewController sheet(numberedDocument(4), {shapeOn(1), shapeOn(3)}, {}, nullptr);
    sheet.quiet = true;
    sheet.confirmDeleteOverride = true;
    int applied = 0;
    PageManagerResult result;
    // The result is copied out because the reference is only good for the length of the call; the
    // count shows that Done reports once.
    sheet.onApply = [&](const PageManagerResult& r) {
        ++applied;
        result = r;
    };
    sheet.show();
    EXPECT_EQ(sheet.subtitle()->text(), QStringLiteral("4 Pages"));
    EXPECT_TRUE(sheet.selectionBar()->isHidden());
    waitFor([&] { return sheet.hasThumbnail(sheet.model().items()[0]); });

    // Filter 1 shows annotated pages and 0 shows all. The second row then is page 4, and its text
    // is the page's original number, not its row.
    sheet.selectFilter(1);
    EXPECT_EQ(sheet.grid()->model()->rowCount(), 2);
    EXPECT_EQ(sheet.grid()->model()->index(1, 0).data().toString(), QStringLiteral("4"));
    sheet.selectFilter(0);

    sheet.toggleSelection(sheet.model().items()[0].id);
    EXPECT_FALSE(sheet.selectionBar()->isHidden());
    EXPECT_EQ(sheet.subtitle()->text(), QStringLiteral("1 Selected"));
    sheet.rotateSelected();
    // The turn gives the page a new thumbnail key, so the thumbnail waited for above no longer
    // answers for it and another has to arrive.
    waitFor([&] { return sheet.hasThumbnail(sheet.model().items()[0]); });
    sheet.deleteSelected();
    // The turned page is still selected after the rotation, so this removes page 1 and no other.
    EXPECT_EQ(sheet.model().items().size(), 3);
    sheet.addBlankPage();
    EXPECT_EQ(sheet.model().items().size(), 4);

    sheet.applyAndClose();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(result.document.pageCount(), 4);
    ASSERT_EQ(result.annotations.size(), 2u);
    EXPECT_EQ(result.annotations[0].pageIndex(), 0);
    EXPECT_EQ(result.annotations[1].pageIndex(), 2);
}

// Return presses Done, from the sheet and from the grid of pages that
// holds the focus; Escape cancels.
TEST(PageManagerViewControllerTest, ReturnPressesDoneAndEscapeCancels)
{
    const struct {
        const char* name;
        Qt::Key key;
        bool onGrid;
        int applied;
    } cases[] = {
        {"Return on the sheet", Qt::Key_Return, false, 1},
        {"Return on the grid", Qt::Key_Return, true, 1},
        {"Enter on the grid", Qt::Key_Enter, true, 1},
        {"Escape", Qt::Key_Escape, true, 0},
    };
    // Each case gets a fresh sheet, because both Done and Escape close it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageManagerViewController sheet(numberedDocument(2), {}, {}, nullptr);
        sheet.quiet = true;
        int applied = 0;
        sheet.onApply = [&](const PageManagerResult&) { ++applied; };
        sheet.show();
        // Done calls onApply only when something has changed, so without this page the Return
        // cases would count 0 just like Escape.
        sheet.addBlankPage();
        // The sheet and the grid are different widget classes, and the conditional needs one
        // common pointer type, hence the cast to QWidget.
        QWidget* target = c.onGrid ? static_cast<QWidget*>(sheet.grid()) : &sheet;
        target->setFocus();
        // Qt reports the Enter key of the number pad as Key_Enter with the keypad modifier, while
        // the main key is Key_Return without one.
        QTest::keyClick(target, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(applied, c.applied);
        EXPECT_FALSE(sheet.isVisible());
    }
}

// The refused deletion must leave the model unchanged; otherwise the Done that follows would
// report a result.
TEST(PageManagerViewControllerTest, DoneWithoutChangesCallsNothingAndDeletingAllIsRefused)
{
    PageManagerViewController sheet(numberedDocument(2), {}, {}, nullptr);
    sheet.quiet = true;
    int applied = 0;
    sheet.onApply = [&](const PageManagerResult&) { ++applied; };
    sheet.toggleSelectAll();
    sheet.deleteSelected();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("A document must keep at least one page."));
    EXPECT_EQ(sheet.model().items().size(), 2);
    sheet.applyAndClose();
    EXPECT_EQ(applied, 0);
}

// A page the document cannot read shows as such, the size of the page
// beside it; turning, duplicating and exporting it are refused naming it,
// the other pages left as they are; Add PDF names the added file's pages it
// left out.
TEST(PageManagerViewControllerTest, APageThatCannotBeReadIsShownAndRefusedAsSuch)
{
    const PdfDocument source = PdfDocument::openData(threePagePdf(PdfDamage::pageObjLineFlipped)).value();
    ASSERT_EQ(source.unreadablePages(), QList<int>{0});
    PageManagerViewController sheet(source, {}, {}, nullptr);
    sheet.quiet = true;
    // Reads the card as the grid's drawing code gets it, through the model's role. Row 0 is the
    // page that cannot be read, and it borrows the 300 by 400 of its neighbour.
    const PageCard card = sheet.grid()->model()->index(0, 0).data(PageGridModel::cardRole).value<PageCard>();
    EXPECT_TRUE(card.unreadable);
    EXPECT_EQ(card.shownSize, QSizeF(300, 400));
    EXPECT_FALSE(sheet.grid()->model()->index(1, 0).data(PageGridModel::cardRole).value<PageCard>().unreadable);

    const QString refused = Strings::format(Strings::pageManagerUnreadableRefused(), Strings::pageList({0}));
    // The message takes the list of refused pages by index from 0. Only page 1 is in it, although
    // page 2 is selected as well.
    const std::function<void()> refusedSteps[] = {
        [&] { sheet.rotateSelected(); },
        [&] { sheet.duplicateSelected(); },
        [&] { runExport(sheet, [&] { sheet.exportPdf(true); }); },
        [&] { runExport(sheet, [&] { sheet.sharePngs(nullptr); }); },
    };
    // Pages 1 and 2 are selected together, and the sheet refuses the whole step, so page 2 must
    // stay unturned as well. The model on its own would turn page 2 and pass over page 1. The
    // selection is cleared first because toggling a page left selected would deselect it.
    for (const auto& step : refusedSteps) {
        sheet.clearSelection();
        sheet.toggleSelection(sheet.model().items()[0].id);
        sheet.toggleSelection(sheet.model().items()[1].id);
        step();
        EXPECT_EQ(sheet.lastMessage(), refused);
        ASSERT_EQ(sheet.model().items().size(), 3);
        EXPECT_EQ(sheet.model().items()[1].rotation, 0);
        EXPECT_FALSE(sheet.model().didChange());
        EXPECT_TRUE(sheet.lastShared().isEmpty());
    }

    TempEnvironment env;
    const QString added = QDir(env.root()).filePath(QStringLiteral("damaged.pdf"));
    QFile file(added);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(threePagePdf(PdfDamage::firstTwoPagesHit));
    file.close();
    // The unreadable pages are read from the file itself, so the count and the message below
    // follow from it. The assertion keeps the case from passing with nothing left out.
    const QList<int> leftOut = PdfDocument::openFile(added).value().unreadablePages();
    ASSERT_FALSE(leftOut.isEmpty());
    sheet.clearSelection();
    sheet.addPdfFiles({added});
    // Three pages of the sheet plus three of the added file, less those left out: two left out
    // would make four.
    EXPECT_EQ(sheet.model().items().size(), 3 + 3 - leftOut.size());
    EXPECT_EQ(sheet.lastMessage(), Strings::format(Strings::pageManagerPdfPagesLeftOut(), QStringLiteral("damaged.pdf"),
                                                   Strings::pageList(leftOut)));
}

TEST(PageManagerViewControllerTest, ExportsToDocumentsAndToAChosenPlace)
{
    QTemporaryDir dir;
    PageManagerViewController sheet(numberedDocument(3), {shapeOn(0)}, {}, nullptr);
    sheet.quiet = true;
    sheet.documentsFolder = dir.path();
    // Pages 1 and 3 are selected with a gap between them, and every export below must hold just
    // these two.
    sheet.toggleSelection(sheet.model().items()[0].id);
    sheet.toggleSelection(sheet.model().items()[2].id);

    runExport(sheet, [&] { sheet.exportPdf(true); });
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("Exported PDF (2 pages) to My Documents."));
    // The export picks its own name, so the file is found by its prefix; exactly one match shows
    // that a single PDF was written.
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("Trang_xuat_*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = QDir(dir.path()).filePath(pdfs.first());
    EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).has_value());
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf}).value_or(QString()).trimmed(),
              QStringLiteral("2"));

    // A chosen target that exists is replaced by the complete export.
    const QString chosen = QDir(dir.path()).filePath(QStringLiteral("chosen.pdf"));
    // Puts three bytes at the chosen path that are no PDF, so the qpdf check after the export can
    // only pass if they were replaced.
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    runExport(sheet, [&] { sheet.exportPdf(false, chosen); });
    EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), chosen}).has_value());

    runExport(sheet, [&] { sheet.exportPngs(true); });
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("Exported 2 PNG images to My Documents."));
    // The PNG folder has the same prefix as the PDF exported before, so only directories are
    // listed.
    const QStringList folders = QDir(dir.path()).entryList({QStringLiteral("Trang_xuat_*")}, QDir::Dirs);
    ASSERT_EQ(folders.size(), 1);
    const QImage first(QDir(QDir(dir.path()).filePath(folders.first())).filePath(QStringLiteral("trang_001.png")));
    // The longer side of an exported image is 2000 pixels, whichever way the page lies. An image
    // that failed to load would give 0.
    EXPECT_EQ(std::max(first.width(), first.height()), 2000);

    runExport(sheet, [&] { sheet.sharePdf(nullptr); });
    ASSERT_EQ(sheet.lastShared().size(), 1);
    const QFileInfo shared(sheet.lastShared().first());
    EXPECT_TRUE(shared.exists());
    // A shared file holds the user's pages, so group and others may not read it, and others can
    // neither list nor enter its folder.
    EXPECT_FALSE(shared.permissions() & (QFile::ReadOther | QFile::ReadGroup));
    EXPECT_FALSE(QFileInfo(shared.absolutePath()).permissions() & (QFile::ReadOther | QFile::ExeOther));

    runExport(sheet, [&] { sheet.sharePngs(nullptr); });
    // Each share replaces the list of the one before: two PNGs, not three files counting the PDF
    // shared above.
    EXPECT_EQ(sheet.lastShared().size(), 2);
    EXPECT_EQ(QFileInfo(sheet.lastShared().first()).fileName(), QStringLiteral("trang_001.png"));
}

// A shared PDF is written once, by the write path, straight into the
// share's folder: what that path refuses fails the share and leaves no
// folder, and no second copy of the export is made.
TEST(PageManagerViewControllerTest, ASharedPdfIsWrittenOnceIntoItsPlace)
{
    TempEnvironment env;
    PageManagerViewController sheet(numberedDocument(3), {shapeOn(0)}, {}, nullptr);
    sheet.quiet = true;
    const QDir root(Paths::privateTemporaryRoot());
    // Lists the share folders anew at each call, so the same lambda serves after the refused share
    // and after the one that works.
    const auto shareFolders = [&root] { return root.entryList({QStringLiteral("DavuShare-*")}, QDir::Dirs); };
    {
        // Linking and renaming both fail, so a finished file cannot be put in its place by either
        // way. The faults hold on any thread, wherever the export does its writing, and end with
        // the block so that the second share can succeed.
        FailingWrites refused(FailingWrites::at({WriteFaults::Step::link, WriteFaults::Step::rename}, EIO),
                              FailingWrites::On::anyThread);
        runExport(sheet, [&] { sheet.sharePdf(nullptr); });
    }
    EXPECT_TRUE(sheet.lastShared().isEmpty());
    EXPECT_TRUE(shareFolders().isEmpty());

    // The tally runs on across writes, so only the difference between two readings belongs to this
    // share. One document, and as many bytes as the shared file has, leaves no room for a second
    // copy going through the same path.
    const PdfWriteTally before = pdfWriteTally();
    runExport(sheet, [&] { sheet.sharePdf(nullptr); });
    const PdfWriteTally after = pdfWriteTally();
    ASSERT_EQ(sheet.lastShared().size(), 1);
    EXPECT_EQ(after.documents - before.documents, 1);
    EXPECT_EQ(after.bytes - before.bytes, QFileInfo(sheet.lastShared().first()).size());
    // One folder after two attempts: the refused share left none behind.
    EXPECT_EQ(shareFolders().size(), 1);
}

// An export the disk refuses says why, as a save does, not "Please try
// again."; the chosen file stays as it was.
TEST(PageManagerViewControllerTest, AnExportTheDiskRefusesSaysWhy)
{
    TempEnvironment env;
    PageManagerViewController sheet(numberedDocument(2), {}, {}, nullptr);
    sheet.quiet = true;
    const QString chosen = QDir(env.root()).filePath(QStringLiteral("chosen.pdf"));
    // Gives the chosen path a content to keep. If the export wrote over the file in place, the
    // failure would come too late and "old" would be gone.
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        FailingWrites refused(FailingWrites::at({WriteFaults::Step::link, WriteFaults::Step::rename}, EIO),
                              FailingWrites::On::anyThread);
        runExport(sheet, [&] { sheet.exportPdf(false, chosen); });
    }
    // The expected text is built from the same error number as the fault, so the message must
    // carry the system's own reason.
    EXPECT_EQ(sheet.lastMessage(),
              Strings::format(Strings::saveErrWriteCauseFormat(), QString::fromLocal8Bit(std::strerror(EIO))));
    QFile kept(chosen);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

} // namespace

#include <QTest>

namespace {

TEST(PageManagerViewControllerTest, DraggingACardReordersAndAClickSelects)
{
    PageManagerViewController sheet(numberedDocument(5), {shapeOn(4)}, {}, nullptr);
    sheet.quiet = true;
    sheet.resize(900, 640);
    sheet.show();
    PageGridCollectionView* grid = sheet.grid();
    // The grid has to be laid out before the card positions are asked for, or the points would not
    // lie on the cards.
    QCoreApplication::processEvents();
    const QPoint from = grid->visualRect(grid->model()->index(0, 0)).center();
    const QPoint to = grid->visualRect(grid->model()->index(3, 0)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
    // The drag is made in two moves, a short one off the starting point and then one to the
    // target, the way a hand would start it.
    QTest::mouseMove(grid->viewport(), from + QPoint(20, 0));
    QTest::mouseMove(grid->viewport(), to);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, to);
    QStringList order;
    for (const PageItem& item : sheet.model().items())
        order << QString::number(*item.originalNumber);
    // Dropping card 1 on the middle of the fourth card puts it in the gap before that card: 2 3 1
    // 4 5. The drag must not count as a click either, so nothing is selected.
    EXPECT_EQ(order.join(QString()), QStringLiteral("23145"));
    EXPECT_TRUE(sheet.model().selectedIDs().isEmpty());

    // The same press and release without movement selects whatever card is now first, which is
    // page 2.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, from);
    EXPECT_EQ(sheet.model().selectedIndices(), (QList<int>{0}));

    // Under the annotated filter nothing can be dragged.
    sheet.selectFilter(1);
    // Page 5 is the only annotated page, so it is the single card in row 0 while its index in the
    // full list stays 4.
    const QPoint only = grid->visualRect(grid->model()->index(0, 0)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, only);
    QTest::mouseMove(grid->viewport(), only + QPoint(200, 0));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, only + QPoint(200, 0));
    EXPECT_EQ(*sheet.model().items()[4].originalNumber, 5);
}

TEST(PageManagerViewControllerTest, ATurnedPageIsDrawnInAFrameOfItsTurnedShape)
{
    PageManagerViewController sheet(numberedDocument(2), {}, {}, nullptr);
    sheet.quiet = true;
    sheet.show();
    const QRect cell(0, 0, 152, 222);
    // Asks the grid for the card at every call, so the frame reflects the page's rotation and
    // thumbnail at that moment.
    const auto frameOf = [&](int row) {
        return pageCardFrame(cell, sheet.grid()->model()->index(row, 0).data(PageGridModel::cardRole).value<PageCard>());
    };
    ASSERT_GT(frameOf(0).height(), frameOf(0).width());
    sheet.toggleSelection(sheet.model().items()[0].id);
    sheet.rotateSelected();
    // At once from the page's size, and the same once the turned thumbnail is in.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const QRectF turned = frameOf(0);
        EXPECT_GT(turned.width(), turned.height());
        // The turned page is limited by the cell's width and not its height: 132 of the 152 are
        // used, which leaves 20 for the margins.
        EXPECT_EQ(turned.width(), 132);
        EXPECT_GT(frameOf(1).height(), frameOf(1).width());
        // Ends the first pass by waiting for the turned thumbnail, so the second pass measures
        // with it present. A frame that changed size when the picture arrived would make the card
        // jump.
        waitFor([&] { return sheet.hasThumbnail(sheet.model().items()[0]); });
    }
}

} // namespace
