// The file information sheet: sizes and paper names, locations, folder
// totals, the PDF and metadata rows, and the sheet's cards and late values.
#include "home/info/FileInfoContents.h"
#include "home/info/FileInfoViewController.h"

#include "design/DSLabel.h"
#include "platform/pdf/PdfDocument.h"
#include "strings/Strings.h"

#include "home/HomeTestSupport.h"
#include "support/InlineAnnotationsPdf.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "strings/QStringPrinter.h"
#include "support/EventWait.h"

using namespace davu;
using namespace davu::test;
namespace Info = davu::FileInfoContents;

namespace {

// Checks the information sheet at two levels. The functions in FileInfoContents are called
// directly with sizes, paths, attributes and small file trees, and their texts and rows are
// compared. FileInfoViewController is then opened on real files: its first cards are there as soon
// as view() has been called, while the annotation count, the thumbnail and folder totals come
// later. Tests that need those attach a spy to detailsUpdated before calling view() or present(),
// wait for the updates, and only then read the cards again.
class FileInfoTest : public ::testing::Test {
protected:
    TempEnvironment env;
    // Writes a PDF of two equal pages into Documents and returns its path. Title and author are
    // set together, and only when a title is given.
    QString pdf(const QString& name, const QString& title = {})
    {
        PdfFixtureBuilder builder;
        FixturePage page;
        page.lines << QStringLiteral("Hello");
        builder.addPage(page);
        builder.addPage(page);
        if (!title.isEmpty())
            builder.setInfo(title, QStringLiteral("Ana"));
        const QString path = QDir(env.documents()).filePath(name);
        builder.writeTo(path);
        return path;
    }
};

TEST_F(FileInfoTest, PageSizesReadAsDisplayedWithTheirPaperNames)
{
    struct Case {
        double width, height;
        int rotation;
        const char* text;
    };
    // The sides are rounded for display, so 595.3 reads as 595, but the paper name is matched on
    // the exact values: 597.9 still counts as A4 and 598 does not, though both read as 598. Turns
    // of 90 and 270 swap the sides, and the resulting 842 × 595 gets no paper name. A turn of 180
    // changes nothing.
    const Case cases[] = {
        {595.3, 841.9, 0, "595 × 842 pt (A4)"}, {597.9, 842, 0, "598 × 842 pt (A4)"},
        {598, 842, 0, "598 × 842 pt"},          {595, 842, 90, "842 × 595 pt"},
        {595, 842, 270, "842 × 595 pt"},        {595, 842, 180, "595 × 842 pt (A4)"},
        {612, 1008, 0, "612 × 1008 pt (Legal)"}, {612, 792, 0, "612 × 792 pt (Letter)"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Info::pageSizeText(test.width, test.height, test.rotation), QString::fromUtf8(test.text))
            << test.width << "x" << test.height << "@" << test.rotation;
}

// Annotations written inline in /Annots count like indirect ones.
TEST_F(FileInfoTest, AnnotationCountIncludesInlineAnnotations)
{
    const QString path = QDir(env.documents()).filePath(QStringLiteral("inline.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(inlineAnnotationsPdf());
    file.close();
    EXPECT_EQ(Info::countPDFAnnotations(path), 4);
}

TEST_F(FileInfoTest, LocationsAreRelativeToDocumentsOrHome)
{
    const QDir docs(env.documents());
    // The file name is left out and only its folder is shown. None of these files is created, so
    // the text comes from the path alone.
    EXPECT_EQ(Info::locationText(docs.filePath("a.pdf")), Strings::fmMyFiles());
    EXPECT_EQ(Info::locationText(docs.filePath("Invoices/2024/a.pdf")), Strings::fmMyFiles() + "/Invoices/2024");
    EXPECT_EQ(Info::locationText(QDir::home().filePath("Downloads/a.pdf")), QStringLiteral("~/Downloads"));
    EXPECT_EQ(Info::locationText(QStringLiteral("/opt/data/a.pdf")), QStringLiteral("/opt/data"));
}

TEST_F(FileInfoTest, FolderTotalsSkipHiddenItemsAndDoNotLoop)
{
    const QString root = QDir(env.root()).filePath("tree");
    writeFile(root + "/a.txt", "12345");
    writeFile(root + "/sub/b.txt", "123");
    writeFile(root + "/.hidden/c.txt", "1");
    // The link leads back to the root of the tree, so a count that followed it would meet the same
    // files again.
    QFile::link(root, root + "/sub/loop");
    const Info::FolderTotals totals = Info::countFolderContents(root);
    EXPECT_EQ(totals.folders, 2); // sub and the link, which is not entered
    EXPECT_EQ(totals.files, 2);
    // 5 bytes from a.txt and 3 from b.txt. The byte in .hidden is left out, and so is that folder
    // in the count above.
    EXPECT_EQ(totals.bytes, 8);
    // A folder that does not exist gives zero totals instead of an error.
    EXPECT_EQ(Info::countFolderContents(QDir(env.root()).filePath("missing")), Info::FolderTotals{});
}

TEST_F(FileInfoTest, MetadataRowsKeepOnlyWhatIsThere)
{
    QVariantMap attributes{{"Title", QString()},
                           {"Author", QStringLiteral("Ana")},
                           {"Keywords", QStringList{"a", "b"}},
                           {"CreationDate", QDateTime(QDate(2024, 2, 3), QTime(9, 0))}};
    const Info::Rows rows = Info::metadataRows(attributes);
    // Four attributes give three rows, because the empty title is dropped. The map sorts
    // CreationDate before Keywords, yet the created row comes last, so the order is set by
    // metadataRows and not by the map.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::make_pair(Strings::fmInfoMetaAuthor(), QStringLiteral("Ana")));
    EXPECT_EQ(rows[1], std::make_pair(Strings::fmInfoMetaKeywords(), QStringLiteral("a, b")));
    EXPECT_EQ(rows[2].first, Strings::fmInfoCreated());
    EXPECT_TRUE(Info::metadataRows({}).empty());
}

TEST_F(FileInfoTest, ProtectionRowsFollowTheEncryption)
{
    const QString plain = pdf(QStringLiteral("plain.pdf"));
    auto open = PdfDocument::openFile(plain);
    ASSERT_TRUE(open.ok());
    Info::Rows rows = Info::pdfRows(open.value());
    EXPECT_EQ(rows[0], std::make_pair(Strings::fmInfoPages(), QStringLiteral("2")));
    // Captures rows by reference, so after each new assignment to rows it searches the current
    // ones.
    const auto has = [&](const QString& label) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == label; });
    };
    EXPECT_FALSE(has(Strings::fmInfoAllowsPrint()));

    const QString locked = QDir(env.documents()).filePath("locked.pdf");
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = QStringLiteral("user");
    options.ownerPassword = QStringLiteral("owner");
    ASSERT_TRUE(open.value().writeToFile(locked, options).ok());
    auto lockedDoc = PdfDocument::openFile(locked);
    // Opening succeeds even though a password is needed. Until unlock is called the document
    // yields just two rows, the second being the hint that it is locked.
    ASSERT_TRUE(lockedDoc.ok());
    rows = Info::pdfRows(lockedDoc.value());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], std::make_pair(Strings::fmInfoLockedHint(), Strings::fmInfoLockedMsg()));
    ASSERT_TRUE(lockedDoc.value().unlock(QStringLiteral("user")));
    rows = Info::pdfRows(lockedDoc.value());
    EXPECT_TRUE(has(Strings::fmInfoAllowsPrint()));
    EXPECT_TRUE(has(Strings::fmInfoAllowsCopy()));
}

TEST_F(FileInfoTest, ValuesStayClearOfTheScrollBar)
{
    const QString path = pdf(QStringLiteral("a rather long file name for the information sheet header.pdf"),
                             QStringLiteral("Quarterly"));
    FileInfoViewController sheet(path);
    QWidget* view = sheet.view();
    view->resize(view->sizeHint());
    view->show();
    QCoreApplication::processEvents();
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* viewport = scroll->viewport();
    EXPECT_LE(scroll->widget()->width(), viewport->width());
    int values = 0;
    for (const QLabel* value : scroll->widget()->findChildren<QLabel*>()) {
        if (!value->objectName().startsWith(QStringLiteral("value:")) || !value->isVisible())
            continue;
        ++values;
        // Mapped into the viewport, since that is the area left beside the scroll bar; positions
        // within the scrolled widget would not show a value lying under it.
        const QRect shown(value->mapTo(viewport, QPoint()), value->size());
        EXPECT_LE(shown.right(), viewport->rect().right()) << value->objectName().toStdString();
    }
    // Without this the test would pass if no label matched the name prefix and the loop checked
    // nothing.
    EXPECT_GT(values, 5);
}

TEST_F(FileInfoTest, TheSheetShowsCardsAndFillsInLateValues)
{
    const QString path = pdf(QStringLiteral("report.pdf"), QStringLiteral("Quarterly"));
    FileInfoViewController sheet(path);
    QSignalSpy updates(&sheet, &FileInfoViewController::detailsUpdated);
    (void)sheet.view();
    const QList<QWidget*> views = sheet.columnViews();
    ASSERT_EQ(views.size(), 5); // header, Overview, PDF document, Metadata, Location
    EXPECT_EQ(sheet.summaryLabel()->text().split(QStringLiteral(" · ")).last(),
              Strings::format(Strings::fmInfoPageCountFormat(), 2));
    // An ellipsis holds the place of the annotation count until it is known. The title and the
    // path are there from the start.
    EXPECT_EQ(FileInfoViewController::infoValue(views[2], Strings::fmInfoAnnotations()), QString(QChar(0x2026)));
    EXPECT_EQ(FileInfoViewController::infoValue(views[3], Strings::fmInfoMetaTitle()), QStringLiteral("Quarterly"));
    EXPECT_EQ(FileInfoViewController::infoValue(views[4], Strings::fmInfoPath()), Strings::fmMyFiles());
    // After two updates both late values must be in: the count, 0 because the fixture adds no
    // annotations, and the thumbnail.
    test::waitFor([&] { return updates.count() >= 2; });
    EXPECT_EQ(FileInfoViewController::infoValue(views[2], Strings::fmInfoAnnotations()), QStringLiteral("0"));
    EXPECT_TRUE(sheet.hasThumbnail());

    QString opened;
    sheet.onOpen = [&](const QString& p) { opened = p; };
    sheet.openItem();
    EXPECT_EQ(opened, path);
}

// "Created" is the birth time the file system records for the file, never
// its modification time; where no birth time is recorded there is no row.
TEST_F(FileInfoTest, CreatedIsTheFileSystemsBirthTimeOrNothing)
{
    const QString file = QDir(env.documents()).filePath(QStringLiteral("notes.txt"));
    writeFile(file, "notes");
    // Far from the moment the file is made, so a sheet that took the modification time for the
    // creation time would show 2001 and fail.
    const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5));
    {
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    // A file of the kernel's own, for which no birth time is kept.
    for (const QString& path : {file, QStringLiteral("/proc/version")}) {
        SCOPED_TRACE(path.toStdString());
        struct statx record {};
        ASSERT_EQ(statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME, &record), 0);
        // The kernel sets this bit in stx_mask only when it filled in the birth time; without it
        // stx_btime means nothing. The expected value follows the file system, so the test also
        // holds where the temporary folder keeps no birth times.
        const bool recorded = record.stx_mask & STATX_BTIME;
        const QDateTime born = QDateTime::fromSecsSinceEpoch(record.stx_btime.tv_sec);
        FileInfoViewController sheet(path);
        (void)sheet.view();
        // value() gives a null pointer when the card is missing, where indexing past the end would
        // not be allowed.
        QWidget* overview = sheet.columnViews().value(1);
        ASSERT_NE(overview, nullptr);
        EXPECT_EQ(FileInfoViewController::infoValue(overview, Strings::fmInfoCreated()),
                  recorded ? Info::dateText(born) : QString());
    }
    FileInfoViewController sheet(file);
    (void)sheet.view();
    EXPECT_EQ(FileInfoViewController::infoValue(sheet.columnViews().value(1), Strings::fmInfoModified()),
              Info::dateText(longAgo));
}

TEST_F(FileInfoTest, AFolderGetsItsContentsCardAfterTheOverview)
{
    const QString folder = QDir(env.documents()).filePath("Invoices");
    writeFile(folder + "/a.pdf", "1234");
    FileInfoViewController sheet(folder);
    QSignalSpy updates(&sheet, &FileInfoViewController::detailsUpdated);
    (void)sheet.view();
    // Header, Overview and Location come first. The contents card needs the folder to be counted,
    // so it is inserted at index 2 by the update, and the views have to be fetched again.
    ASSERT_EQ(sheet.columnViews().size(), 3);
    test::waitFor([&] { return updates.count() >= 1; });
    const QList<QWidget*> views = sheet.columnViews();
    ASSERT_EQ(views.size(), 4);
    EXPECT_EQ(FileInfoViewController::infoValue(views[2], Strings::fmInfoFiles()), QStringLiteral("1"));
    EXPECT_FALSE(sheet.hasThumbnail());
}

} // namespace

TEST_F(FileInfoTest, TheSheetOpensAtItsTop)
{
    const QString path = pdf(QStringLiteral("a rather long file name for the information sheet header.pdf"),
                             QStringLiteral("Quarterly"));
    QWidget window;
    window.resize(1180, 760);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window, 2000);
    FileInfoViewController sheet(path);
    QSignalSpy updates(&sheet, &FileInfoViewController::detailsUpdated);
    sheet.present(&window);
    QWidget* view = sheet.view();
    // Opened from a click: the sheet becomes the active window and its default button takes the focus.
    (void)QTest::qWaitForWindowActive(view->window(), 2000);
    QCoreApplication::processEvents();
    test::waitFor([&] { return updates.count() >= 2; });
    // The late values can change the height of the content, so the layout settles once more before
    // the scroll position is read.
    QCoreApplication::processEvents();
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    // The header's title shows whole, from its top.
    const DSLabel* title = nullptr;
    // Takes the first label that carries the file name or its beginning, so the title is found
    // even if its text was shortened.
    for (const DSLabel* label : scroll->widget()->findChildren<DSLabel*>())
        if (label->text() == QFileInfo(path).fileName() || label->text().startsWith(QStringLiteral("a rather")))
            title = title ? title : label;
    ASSERT_NE(title, nullptr);
    const QRect shown(title->mapTo(scroll->viewport(), QPoint()), title->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << shown.y() << "+" << shown.height();
    // The thumbnail, with the room its shadow takes, lies below the top edge.
    ASSERT_TRUE(sheet.hasThumbnail());
    int thumbnails = 0;
    // The thumbnail is recognised by its size alone, 76 by 99, so a change of that size has to be
    // made here too.
    for (const QWidget* w : scroll->widget()->findChildren<QWidget*>())
        if (w->isVisible() && w->width() == 76 && w->height() == 99) {
            ++thumbnails;
            EXPECT_GE(w->mapTo(scroll->viewport(), QPoint()).y(), 4);
        }
    // Fails if no widget of that size was found, since the position check in the loop would then
    // never have run.
    EXPECT_GT(thumbnails, 0);
}
