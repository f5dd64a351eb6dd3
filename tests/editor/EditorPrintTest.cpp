// Printing off the UI thread: every page chosen (a range or a list) reaches
// the file in order as a page (its text still text, its annotations drawn
// in) on the chosen paper, with the copies and order asked for; progress
// comes back in order; the sheet holds its own window only, so other
// windows take input while a print runs; a cancelled or failed print leaves
// the folder as it was, and a Cancel too late to stop the file is answered
// on the sheet.
#include "design/DSButton.h"
#include "editor/EditorPrintDialog.h"
#include "editor/EditorPrintJob.h"
#include "editor/EditorSaveController.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include "editor/SessionPieces.h"
#include "support/ExternalTools.h"
#include "support/FailingWrites.h"
#include "support/PdfFixtureBuilder.h"
#include "support/ScriptedSavePrompts.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPageLayout>
#include <QPageRanges>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace davu;

namespace {

const QList<QColor> pageColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};

// One page per colour: a line of text over a block of that colour.
PdfDocument colouredDocument(const QList<QColor>& colours = pageColours)
{
    test::PdfFixtureBuilder builder;
    for (int i = 0; i < colours.size(); ++i) {
        QImage block(8, 8, QImage::Format_RGB32);
        block.fill(colours[i]);
        test::FixturePage page;
        page.lines = {QStringLiteral("Page %1 of the source").arg(i + 1)};
        page.image = block;
        page.imageRect = QRectF(56, 96, 500, 600);
        builder.addPage(page);
    }
    auto opened = PdfDocument::openData(builder.build());
    return opened ? std::move(opened).value() : PdfDocument();
}

// Enough pages that placing them all takes far longer than a cancel right
// after the start, whatever the machine.
PdfDocument longDocument(int pages = 600)
{
    test::PdfFixtureBuilder builder;
    for (int i = 0; i < pages; ++i) {
        test::FixturePage page;
        page.lines = {QStringLiteral("Page %1 of a long document").arg(i + 1)};
        builder.addPage(page);
    }
    auto opened = PdfDocument::openData(builder.build());
    return opened ? std::move(opened).value() : PdfDocument();
}

// The number in "Page N of the source" on a printed page; 0 when none.
int sourcePageOf(const PdfPage& printed)
{
    static const QRegularExpression line(QStringLiteral("Page (\\d+) of the source"));
    const QRegularExpressionMatch found = line.match(printed.string());
    return found.hasMatch() ? found.captured(1).toInt() : 0;
}

// Pages `first` to `last`, 0-based.
std::vector<int> pagesFrom(int first, int last)
{
    std::vector<int> pages;
    for (int page = first; page <= last; ++page)
        pages.push_back(page);
    return pages;
}

std::unique_ptr<QPrinter> filePrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

// A print into `path` on Letter paper without margins, as a dialog would
// leave the printer.
EditorPrintJob::Settings fileSettings(const QString& path)
{
    EditorPrintJob::Settings settings;
    settings.outputFile = path;
    settings.paper = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    return settings;
}

QByteArray printedBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Outcome {
    std::vector<std::pair<int, int>> progress;
    std::optional<SaveStatus> status;
};

void record(EditorPrintJob& job, Outcome& outcome)
{
    QObject::connect(&job, &EditorPrintJob::progressed, &job,
                     [&outcome](int done, int total) { outcome.progress.emplace_back(done, total); });
    QObject::connect(&job, &EditorPrintJob::finished, &job,
                     [&outcome](const SaveStatus& status) { outcome.status = status; });
}

// Runs the job to its end: how it ended.
std::optional<SaveStatus> runToEnd(EditorPrintJob& job)
{
    Outcome outcome;
    record(job, outcome);
    job.start();
    test::waitFor([&] { return outcome.status.has_value(); });
    return outcome.status;
}

// The colour in the middle of a printed page, where the source's block lies.
QColor middleColour(const PdfPage& page)
{
    auto picture = page.thumbnail(QSize(61, 79));
    return picture ? picture.value().pixelColor(30, 40) : QColor();
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
           && std::abs(a.blue() - b.blue()) < 24;
}

class EditorPrintTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString folder = env.root() + QStringLiteral("/printed");

    void SetUp() override { QDir().mkpath(folder); }

    QStringList folderEntries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    // Where a print goes, empty or holding an older file.
    QString printTarget(bool olderFileThere) const
    {
        const QString path = folder + QStringLiteral("/out.pdf");
        QFile::remove(path);
        if (olderFileThere) {
            QFile older(path);
            if (!older.open(QIODevice::WriteOnly) || older.write("an older print") < 0)
                ADD_FAILURE() << "could not write the older file";
        }
        return path;
    }
};

} // namespace

// Every page of the range goes into the file in order as a page of its own:
// its text is still text (other readers find it), its drawing is there, and
// progress counts the pages one by one. A file already there is replaced
// only by the finished print.
TEST_F(EditorPrintTest, PrintsTheRangeIntoTheFileAsPagesThatKeepTheirText)
{
    DAVU_REQUIRE_TOOLS("pdfinfo", "pdftotext");
    struct Case {
        const char* name;
        int first;
        int last;
        bool fileThere;
    };
    const Case cases[] = {
        {"whole document", 0, 4, false},
        {"pages 2 to 4 over an older file", 1, 3, true},
        {"one page", 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = printTarget(c.fileThere);
        EditorPrintJob job(filePrinter(path), colouredDocument(), pagesFrom(c.first, c.last));
        Outcome outcome;
        record(job, outcome);
        job.start();
        test::waitFor([&] { return outcome.status.has_value(); });
        ASSERT_TRUE(outcome.status->ok()) << outcome.status->error().detail.toStdString();

        const int total = c.last - c.first + 1;
        std::vector<std::pair<int, int>> expected;
        for (int n = 1; n <= total; ++n)
            expected.emplace_back(n, total);
        EXPECT_EQ(outcome.progress, expected);

        const test::ToolRun info = test::runTool(QStringLiteral("pdfinfo"), {path});
        EXPECT_EQ(info.exitCode, 0) << info.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(info.out).contains(
            QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(total))))
            << info.out.toStdString();
        // Another reader finds each page's text, in order.
        const test::ToolRun text =
            test::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, {test::ToolChannels::Separate});
        ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
        qsizetype at = 0;
        for (int i = 0; i < total; ++i) {
            const QString line = QStringLiteral("Page %1 of the source").arg(c.first + i + 1);
            const qsizetype found = QString::fromUtf8(text.out).indexOf(line, at);
            EXPECT_GE(found, at) << line.toStdString() << " missing or out of order";
            at = std::max(at, found);
        }
        auto printed = PdfDocument::openFile(path);
        ASSERT_TRUE(printed);
        ASSERT_EQ(printed.value().pageCount(), total);
        for (int i = 0; i < total; ++i) {
            const PdfPage page = printed.value().page(i);
            const QColor expectedColour = pageColours[c.first + i];
            const QColor found = middleColour(page);
            EXPECT_TRUE(near(found, expectedColour))
                << "page " << i + 1 << " is " << found.name().toStdString() << ", expected "
                << expectedColour.name().toStdString();
        }
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.pdf")}) << "nothing else left beside it";
    }
}

// A file holds what the printer would have put out: every copy, collated
// or not, last page first when asked, each on a sheet of the chosen paper
// with the page fitted inside its margins and centred (across the sheet, or
// along it for a page turned to fill it).
TEST_F(EditorPrintTest, TheFileHoldsTheCopiesOrderAndPaperAsked)
{
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    const QPageLayout a4Across(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(36, 36, 36, 36));
    struct Case {
        const char* name;
        int copies;
        bool collate;
        bool lastPageFirst;
        QPageLayout paper;
        std::vector<int> sourcePages; // 1-based, sheet by sheet
    };
    const Case cases[] = {
        {"two collated copies", 2, true, false, letter, {2, 3, 2, 3}},
        {"two copies, each page twice", 2, false, false, letter, {2, 2, 3, 3}},
        {"last page first", 1, true, true, letter, {3, 2}},
        {"A4 across with margins", 1, true, false, a4Across, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = printTarget(false);
        EditorPrintJob::Settings settings = fileSettings(path);
        settings.copies = c.copies;
        settings.collate = c.collate;
        settings.lastPageFirst = c.lastPageFirst;
        settings.paper = c.paper;
        EditorPrintJob job(settings, colouredDocument(), {1, 2});
        EXPECT_EQ(job.pageTotal(), int(c.sourcePages.size()));
        const std::optional<SaveStatus> ended = runToEnd(job);
        ASSERT_TRUE(ended);
        ASSERT_TRUE(ended->ok()) << ended->error().detail.toStdString();
        auto printed = PdfDocument::openFile(path);
        ASSERT_TRUE(printed);
        ASSERT_EQ(printed.value().pageCount(), int(c.sourcePages.size()));
        const QRectF sheet = c.paper.fullRectPoints();
        const QRectF paint = c.paper.paintRectPoints();
        for (int i = 0; i < printed.value().pageCount(); ++i) {
            const PdfPage page = printed.value().page(i);
            EXPECT_EQ(sourcePageOf(page), c.sourcePages[size_t(i)]) << "sheet " << i + 1;
            EXPECT_NEAR(page.displaySize().width(), sheet.width(), 0.5);
            EXPECT_NEAR(page.displaySize().height(), sheet.height(), 0.5);
            // What is drawn lies inside the margins, centred across the sheet.
            auto picture = page.thumbnail(sheet.size().toSize());
            ASSERT_TRUE(picture);
            QRect inked;
            for (int y = 0; y < picture.value().height(); ++y)
                for (int x = 0; x < picture.value().width(); ++x)
                    if (qGray(picture.value().pixel(x, y)) < 250)
                        inked |= QRect(x, y, 1, 1);
            ASSERT_FALSE(inked.isEmpty());
            EXPECT_TRUE(paint.adjusted(-1, -1, 1, 1).contains(QRectF(inked)))
                << "drawn " << inked.x() << "," << inked.y() << " " << inked.width() << "x" << inked.height();
            // The page's width, where its drawing is centred, runs along the
            // sheet when the page is turned.
            const bool turned = c.paper.orientation() == QPageLayout::Landscape;
            EXPECT_NEAR(turned ? QRectF(inked).center().y() : QRectF(inked).center().x(),
                        turned ? sheet.center().y() : sheet.center().x(), 2.0);
        }
    }
}

// A page across the sheet's grain is turned a quarter to fill it: a
// landscape page on portrait paper (and the reverse) is printed as large as
// the turned page fits, its top to the sheet's left. A page of the sheet's
// own grain stays upright.
TEST_F(EditorPrintTest, APageAcrossTheSheetIsTurnedToFillIt)
{
    // Red over blue, edge to edge.
    QImage halves(4, 4, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            halves.setPixelColor(x, y, Qt::red);
    struct Case {
        const char* name;
        QSizeF page;
        QPageLayout::Orientation sheet;
        bool turned;
    };
    const Case cases[] = {
        {"landscape page, portrait sheet", {792, 612}, QPageLayout::Portrait, true},
        {"portrait page, landscape sheet", {612, 792}, QPageLayout::Landscape, true},
        {"portrait page, portrait sheet", {612, 792}, QPageLayout::Portrait, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FixturePage page;
        page.size = c.page;
        page.image = halves;
        test::PdfFixtureBuilder builder;
        builder.addPage(page);
        auto source = PdfDocument::openData(builder.build());
        ASSERT_TRUE(source);
        const QString path = printTarget(false);
        EditorPrintJob::Settings settings = fileSettings(path);
        settings.paper = QPageLayout(QPageSize(QPageSize::Letter), c.sheet, QMarginsF());
        EditorPrintJob job(settings, source.value(), {0});
        const std::optional<SaveStatus> ended = runToEnd(job);
        ASSERT_TRUE(ended);
        ASSERT_TRUE(ended->ok()) << ended->error().detail.toStdString();
        auto printed = PdfDocument::openFile(path);
        ASSERT_TRUE(printed);
        const QSize sheet = settings.paper.fullRectPoints().size() / 4;
        auto picture = printed.value().page(0).thumbnail(sheet);
        ASSERT_TRUE(picture);
        const QImage& image = picture.value();
        ASSERT_EQ(image.size(), sheet);
        // Filled: inked up to every edge of the sheet.
        for (const QPoint& edge : {QPoint(1, image.height() / 2), QPoint(image.width() - 2, image.height() / 2),
                                   QPoint(image.width() / 2, 1), QPoint(image.width() / 2, image.height() - 2)})
            EXPECT_LT(qGray(image.pixel(edge)), 200) << edge.x() << "," << edge.y();
        // The page's top half (red) to the sheet's left when turned, else at its top.
        const int w = image.width(), h = image.height();
        const QPoint redAt = c.turned ? QPoint(w / 4, h / 2) : QPoint(w / 2, h / 4);
        const QPoint blueAt = c.turned ? QPoint(3 * w / 4, h / 2) : QPoint(w / 2, 3 * h / 4);
        EXPECT_TRUE(near(image.pixelColor(redAt), Qt::red)) << image.pixelColor(redAt).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(blueAt), Qt::blue)) << image.pixelColor(blueAt).name().toStdString();
    }
}

// Cancelled right after it starts, long before its pages are placed, a
// print ends cancelled and the folder keeps what it had: no file, or the
// older one. So it does when the job goes away mid-print (its window closed).
TEST_F(EditorPrintTest, CancelPartWayLeavesNoOutput)
{
    struct Case {
        const char* name;
        bool fileThere;
        bool jobGoes;
    };
    const Case cases[] = {
        {"new file", false, false},
        {"over an older file", true, false},
        {"the job goes away", false, true},
    };
    const PdfDocument source = longDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = printTarget(c.fileThere);
        auto copy = source.clone();
        ASSERT_TRUE(copy);
        auto job =
            std::make_unique<EditorPrintJob>(filePrinter(path), copy.value(), pagesFrom(0, source.pageCount() - 1));
        Outcome outcome;
        record(*job, outcome);
        job->start();
        if (c.jobGoes) {
            job.reset();
            // The worker stops on its own and takes its private file along.
            test::waitFor([&] { return folderEntries().isEmpty(); });
            continue;
        }
        job->cancel();
        test::waitFor([&] { return outcome.status.has_value(); });
        ASSERT_FALSE(outcome.status->ok());
        EXPECT_EQ(outcome.status->error().reason, SaveErrorReason::Cancelled);
        EXPECT_LT(outcome.progress.size(), size_t(source.pageCount()));
        EXPECT_FALSE(job->isRunning());
        if (c.fileThere) {
            EXPECT_EQ(printedBytes(path), QByteArray("an older print"));
            EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.pdf")});
        } else {
            EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u", ").toStdString();
        }
    }
}

// What a printer is sent besides the pages: the paper by name, copies and
// collation, sides (a landscape sheet turns on its short edge), order and
// colour, then the print service's own options the dialog collected but
// its page list.
TEST(EditorPrintJobOptions, APrinterIsToldTheDialogsChoices)
{
    using Options = QList<QPair<QByteArray, QByteArray>>;
    EditorPrintJob::Settings plain;
    plain.printerName = QStringLiteral("office");
    plain.paper = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    EXPECT_EQ(plain.jobOptions(), (Options{{"media", "A4"}, {"sides", "one-sided"}}));

    EditorPrintJob::Settings chosen = plain;
    chosen.paper.setOrientation(QPageLayout::Landscape);
    chosen.copies = 3;
    chosen.collate = true;
    chosen.duplex = QPrinter::DuplexAuto;
    chosen.lastPageFirst = true;
    chosen.grayscale = true;
    chosen.serviceOptions = {QStringLiteral("number-up"), QStringLiteral("2"), QStringLiteral("job-priority"),
                             QStringLiteral("80")};
    EXPECT_EQ(chosen.jobOptions(), (Options{{"media", "A4"},
                                            {"copies", "3"},
                                            {"Collate", "True"},
                                            {"sides", "two-sided-short-edge"},
                                            {"outputorder", "reverse"},
                                            {"print-color-mode", "monochrome"},
                                            {"number-up", "2"},
                                            {"job-priority", "80"}}));
    // A printer makes the copies itself: the job places each page once.
    EditorPrintJob job(chosen, PdfDocument(), pagesFrom(0, 4));
    EXPECT_EQ(job.pageTotal(), 5);

    // The pages the dialog chose are placed by the job, so the print service
    // is not told them again (it would pick from the pages already picked).
    EditorPrintJob::Settings listed = plain;
    listed.serviceOptions = {QStringLiteral("page-ranges"), QStringLiteral("2-3"), QStringLiteral("number-up"),
                             QStringLiteral("2")};
    EXPECT_EQ(listed.jobOptions(), (Options{{"media", "A4"}, {"sides", "one-sided"}, {"number-up", "2"}}));
}

// The pages the dialog chose, 0-based: every page, its from … to, or the
// ranges typed into its Pages field, leaving out pages past the end.
TEST(EditorPrintJobPages, AreThePagesTheDialogChose)
{
    struct Case {
        const char* name;
        QPrinter::PrintRange range;
        const char* ranges;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {"every page", QPrinter::AllPages, "", {0, 1, 2, 3, 4}},
        {"from 2 to 3", QPrinter::PageRange, "2-3", {1, 2}},
        {"a list", QPrinter::PageRange, "1,3-4", {0, 2, 3}},
        {"past the end", QPrinter::PageRange, "4-9", {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrintRange(c.range);
        printer.setPageRanges(QPageRanges::fromString(QString::fromLatin1(c.ranges)));
        EXPECT_EQ(EditorPrintJob::chosenPages(printer, 5), c.pages);
    }
}

// The print dialog's Pages field takes ranges and lists of pages of the
// document; what is no page of it (malformed, or past the last page) the
// dialog refuses with its message and stays open.
TEST(EditorPrintDialogTest, ThePagesFieldTakesRangesOfTheDocument)
{
    struct Case {
        const char* typed;
        const char* taken; // the printer's ranges once accepted; none: refused
    };
    const Case cases[] = {
        {"2-3", "2-3"},
        {"1, 3-4", "1,3-4"},
        {"x", nullptr},
        {"7-9", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QPrinter printer(QPrinter::HighResolution);
        EditorPrintDialog dialog(&printer, 5);
        auto* pages = dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
        if (!pages || !field)
            GTEST_SKIP() << "this print dialog has no Pages field";
        // The field serves printers; none may be set up here, so it is
        // reached as it is with one.
        pages->setEnabled(true);
        pages->setChecked(true);
        field->setEnabled(true);
        field->setText(QString::fromLatin1(c.typed));
        // A refusal is a message box of its own, closed here once seen.
        QStringList messages;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&messages] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        closer.start(10);
        dialog.accept();
        closer.stop();
        if (c.taken) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
            EXPECT_EQ(printer.pageRanges().toString(), QString::fromLatin1(c.taken));
        } else {
            EXPECT_EQ(messages.size(), 1);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
    }
}

// The save controller's Print on its session: the dialog's choices go to
// the job, the progress sheet covers the run and names the page under way,
// its Cancel stops the print without an alert, and a print that cannot be
// written shows "Print Failed" with its reason.
class EditorPrintCommandTest : public EditorPrintTest {
protected:
    test::SessionPieces pieces;
    EditorSaveController save{pieces.session};
    std::vector<SaveError> alerts;
    std::optional<SaveStatus> finished;
    QString target;
    QString pagesAsked; // what the dialog's Pages field got, if anything
    int printDialogs = 0;

    void SetUp() override
    {
        EditorPrintTest::SetUp();
        pieces.loader.setPendingDocument(colouredDocument());
        pieces.loader.loadPendingDocument();
        test::waitFor([this] { return pieces.loader.isLoaded(); });
        test::ScriptedSavePrompts& prompts = test::scriptSavePrompts(save);
        prompts.printFailure = [this](const SaveError& error) { alerts.push_back(error); };
        prompts.print = [this](QPrinter& printer, int) {
            ++printDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            if (!pagesAsked.isEmpty()) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setPageRanges(QPageRanges::fromString(pagesAsked));
            }
            return true;
        };
        QObject::connect(&save, &EditorSaveController::printFinished, &save,
                         [this](const SaveStatus& status) { finished = status; });
    }

    // The progress sheet shown now, if any.
    static QDialog* sheet()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->findChild<QProgressBar*>() ? dialog : nullptr;
    }
    static bool sheetShows(const QString& text)
    {
        if (!sheet())
            return false;
        for (const QLabel* label : sheet()->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }
    static DSButton* sheetButton()
    {
        return sheet() ? dynamic_cast<DSButton*>(sheet()->findChild<QPushButton*>()) : nullptr;
    }
};

TEST_F(EditorPrintCommandTest, PrintsBehindTheSheetThenDismissesIt)
{
    // A red box the user drew on page 1 is printed into the page.
    ShapeAnnotation box;
    box.id = QUuid::createUuid();
    box.pageIndex = 0;
    box.bounds = QRectF(60, 60, 120, 80);
    box.color = QStringLiteral("#FF0000");
    box.fillColor = QStringLiteral("#FF0000");
    box.lineWidth = 4;
    box.shapeType = ShapeType::rectangle;
    box.startPoint = box.bounds.topLeft();
    box.endPoint = box.bounds.bottomRight();
    pieces.session.store->addAnnotations({AnyAnnotation(box)});

    target = folder + QStringLiteral("/Printed.pdf");
    ASSERT_TRUE(save.printDocument(nullptr).ok());
    ASSERT_NE(sheet(), nullptr) << "the progress sheet shows while the print runs";
    EXPECT_TRUE(sheetShows(Strings::format(Strings::navPageOfFormat(), 1, 5)));
    EXPECT_TRUE(save.isPrinting());
    EXPECT_TRUE(save.printDocument(nullptr).ok());
    EXPECT_EQ(printDialogs, 1) << "a second Print is not started";
    test::waitFor([&] { return finished.has_value(); });
    EXPECT_TRUE(finished->ok());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(alerts.empty());
    auto printed = PdfDocument::openFile(target);
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed.value().pageCount(), 5);
    for (int i = 0; i < 2; ++i) {
        const PdfPage page = printed.value().page(i);
        EXPECT_TRUE(page.annotations().isEmpty()) << "drawn into the page, not left as an annotation";
        auto picture = page.thumbnail(QSize(153, 198));
        ASSERT_TRUE(picture);
        int red = 0;
        for (int y = 0; y < picture.value().height(); ++y)
            for (int x = 0; x < picture.value().width(); ++x)
                red += near(picture.value().pixelColor(x, y), Qt::red) ? 1 : 0;
        if (i == 0)
            EXPECT_GT(red, 100) << "the box on page 1";
        else
            EXPECT_EQ(red, 0) << "page 2 has no box";
    }
}

// The sheet holds its own editor window and no other: while a print runs,
// a click in another window of the program is taken, one in the printing
// window is not.
TEST_F(EditorPrintCommandTest, OtherWindowsTakeInputWhileAPrintRuns)
{
    pieces.session.pdfDocument = longDocument();
    struct Window {
        QWidget window;
        QPushButton* button = new QPushButton(QStringLiteral("Press"), &window);
        int presses = 0;
        Window()
        {
            window.resize(300, 200);
            button->setGeometry(20, 20, 120, 40);
            QObject::connect(button, &QPushButton::clicked, [this] { ++presses; });
            window.show();
        }
    };
    Window printing;
    Window other;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&printing.window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other.window));

    target = folder + QStringLiteral("/Printed.pdf");
    ASSERT_TRUE(save.printDocument(printing.button).ok());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(save.isPrinting());
    // Clicks as the window system hands them in (which modality filters).
    for (Window* window : {&other, &printing})
        QTest::mouseClick(window->window.windowHandle(), Qt::LeftButton, {}, window->button->geometry().center());
    EXPECT_TRUE(save.isPrinting()) << "the clicks came while the print ran";
    EXPECT_EQ(other.presses, 1);
    EXPECT_EQ(printing.presses, 0);
    test::waitFor([&] { return finished.has_value(); });
    EXPECT_TRUE(finished->ok()) << finished->error().detail.toStdString();
}

TEST_F(EditorPrintCommandTest, CancelOnTheSheetStopsThePrintWithoutAnAlert)
{
    target = folder + QStringLiteral("/Printed.pdf");
    pieces.session.pdfDocument = longDocument();
    ASSERT_TRUE(save.printDocument(nullptr).ok());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheetShows(Strings::format(Strings::navPageOfFormat(), 1, 600)));
    auto* cancel = dynamic_cast<DSButton*>(sheet()->findChild<QPushButton*>());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->label()->text(), Strings::commonCancel());
    cancel->click();
    test::waitFor([&] { return finished.has_value(); });
    ASSERT_FALSE(finished->ok());
    EXPECT_EQ(finished->error().reason, SaveErrorReason::Cancelled);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

// Cancel clicked once every page is placed, before the file is written,
// while it is written or as it is put on the disk, still stops the print:
// nothing is published, the folder keeps what it had, and a file being
// written is written no further. A print left alone keeps its sheet until
// its file is there.
TEST_F(EditorPrintCommandTest, ALateCancelStopsThePrintAndTheSheetLastsUntilTheFileIsThere)
{
    struct Case {
        const char* name;
        WriteFaults::Step heldAt; // where the worker waits for the test
        bool cancel;
        bool olderFileThere;
    };
    const Case cases[] = {
        {"cancelled once the last page is placed", WriteFaults::Step::make, true, false},
        {"cancelled while the file is written", WriteFaults::Step::write, true, false},
        {"cancelled as the file goes onto the disk", WriteFaults::Step::sync, true, false},
        {"the same over an older file", WriteFaults::Step::sync, true, true},
        {"left to finish", WriteFaults::Step::write, false, false},
    };
    const int pages = 600;
    pieces.session.pdfDocument = longDocument(pages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target = printTarget(c.olderFileThere);
        finished.reset();
        // The print's worker waits as it makes the file, at its first write
        // into it, or at the sync once it is written, until the test lets it
        // go on.
        // What this thread writes (the print's bytes) goes on.
        const std::thread::id self = std::this_thread::get_id();
        std::atomic<bool> waiting{false};
        std::atomic<bool> goOn{false};
        std::atomic<bool> held{false};
        std::atomic<int> writesAfter{0}; // pieces written after the held one
        std::atomic<bool> synced{false};
        struct Release {
            std::atomic<bool>& goOn;
            ~Release() { goOn = true; } // however the case ends
        } release{goOn};
        test::FailingWrites hold(
            [&](WriteFaults::Step step) {
                if (std::this_thread::get_id() == self)
                    return 0;
                if (step == WriteFaults::Step::sync)
                    synced = true;
                if (step == WriteFaults::Step::write && held)
                    ++writesAfter;
                if (step == c.heldAt && !held.exchange(true)) {
                    waiting = true;
                    while (!goOn)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return 0;
            },
            test::FailingWrites::On::anyThread);
        ASSERT_TRUE(save.printDocument(nullptr).ok());
        test::waitFor([&] { return waiting.load(); });
        // The sheet shows the last page while the file is written.
        test::waitFor([&] { return sheetShows(Strings::format(Strings::navPageOfFormat(), pages, pages)); });
        if (c.cancel) {
            auto* cancel = dynamic_cast<DSButton*>(sheet()->findChild<QPushButton*>());
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        }
        EXPECT_FALSE(finished.has_value());
        goOn = true;
        // What the folder holds at the moment the sheet goes.
        std::optional<QByteArray> whenTheSheetWent;
        test::waitFor([&] {
            if (sheet() == nullptr && !whenTheSheetWent)
                whenTheSheetWent = printedBytes(target);
            return finished.has_value();
        });
        ASSERT_TRUE(whenTheSheetWent.has_value()) << "the sheet went before the print finished";
        EXPECT_TRUE(alerts.empty());
        if (c.cancel) {
            ASSERT_FALSE(finished->ok());
            EXPECT_EQ(finished->error().reason, SaveErrorReason::Cancelled);
            if (c.heldAt != WriteFaults::Step::sync) {
                EXPECT_EQ(writesAfter, 0) << "the file was written on after the Cancel";
                EXPECT_FALSE(synced);
            }
            EXPECT_EQ(folderEntries(), c.olderFileThere ? QStringList{QStringLiteral("out.pdf")} : QStringList());
            if (c.olderFileThere) {
                EXPECT_EQ(printedBytes(target), QByteArray("an older print"));
            }
        } else {
            ASSERT_TRUE(finished->ok()) << finished->error().detail.toStdString();
            // The file is written in many pieces, so a Cancel after the
            // first one has more to stop.
            EXPECT_GT(writesAfter, 1);
            EXPECT_TRUE(whenTheSheetWent->startsWith("%PDF-")) << "the file was there when the sheet went";
            auto printed = PdfDocument::openFile(target);
            ASSERT_TRUE(printed);
            EXPECT_EQ(printed.value().pageCount(), pages);
        }
    }
}

// A Cancel that comes once the file is going into place cannot stop it:
// the print ends done with the whole file there, and the sheet, rather than
// going without a word, says the file was already written and stays until
// its button, now OK, closes it. So it is when the file went into place
// before the sheet heard of it.
TEST_F(EditorPrintCommandTest, ACancelAfterTheFileWentIntoPlaceIsAnsweredOnTheSheet)
{
    struct Case {
        const char* name;
        bool heldAsItGoesIntoPlace; // else: in place before the sheet heard
        bool olderFileThere;
    };
    const Case cases[] = {
        {"as the file gets its name", true, false},
        {"as the file replaces an older one", true, true},
        {"the file there before the sheet heard", false, false},
    };
    const int pages = 40;
    pieces.session.pdfDocument = longDocument(pages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target = printTarget(c.olderFileThere);
        finished.reset();
        // The worker waits, once the go-ahead is given, where the file gets
        // its name or replaces the target, until the test lets it go on.
        const std::thread::id self = std::this_thread::get_id();
        std::atomic<bool> waiting{false};
        std::atomic<bool> goOn{!c.heldAsItGoesIntoPlace};
        struct Release {
            std::atomic<bool>& goOn;
            ~Release() { goOn = true; } // however the case ends
        } release{goOn};
        test::FailingWrites hold(
            [&](WriteFaults::Step step) {
                const bool intoPlace = step == WriteFaults::Step::link || step == WriteFaults::Step::rename;
                if (std::this_thread::get_id() != self && intoPlace && !waiting.exchange(true)) {
                    while (!goOn)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return 0;
            },
            test::FailingWrites::On::anyThread);
        ASSERT_TRUE(save.printDocument(nullptr).ok());
        if (c.heldAsItGoesIntoPlace) {
            test::waitFor([&] { return waiting.load(); });
        } else {
            // No event is handled meanwhile, so the sheet has not heard.
            while (!printedBytes(target).startsWith("%PDF-"))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        DSButton* button = sheetButton();
        ASSERT_NE(button, nullptr);
        button->click();
        goOn = true;
        test::waitFor([&] { return finished.has_value(); });
        ASSERT_TRUE(finished->ok()) << finished->error().detail.toStdString();
        auto printed = PdfDocument::openFile(target);
        ASSERT_TRUE(printed);
        EXPECT_EQ(printed.value().pageCount(), pages);
        EXPECT_TRUE(alerts.empty());

        QCoreApplication::processEvents();
        EXPECT_TRUE(sheetShows(Strings::format(Strings::printAlreadyWritten(), QStringLiteral("out.pdf"))));
        button = sheetButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->label()->text(), Strings::commonOK());
        ASSERT_TRUE(button->isEnabled());
        button->click();
        test::waitFor([] { return sheet() == nullptr; });
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.pdf")});
    }
}

// The pages the dialog chose are the pages printed, a range or a list.
TEST_F(EditorPrintCommandTest, PrintsThePagesTheDialogChose)
{
    struct Case {
        const char* asked;
        std::vector<int> printed; // 1-based
    };
    const Case cases[] = {
        {"2-3", {2, 3}},
        {"1,4-5", {1, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        target = printTarget(false);
        pagesAsked = QString::fromLatin1(c.asked);
        finished.reset();
        ASSERT_TRUE(save.printDocument(nullptr).ok());
        test::waitFor([&] { return finished.has_value(); });
        ASSERT_TRUE(finished->ok()) << finished->error().detail.toStdString();
        auto printed = PdfDocument::openFile(target);
        ASSERT_TRUE(printed);
        std::vector<int> found;
        for (int i = 0; i < printed.value().pageCount(); ++i)
            found.push_back(sourcePageOf(printed.value().page(i)));
        EXPECT_EQ(found, c.printed);
    }
}

TEST_F(EditorPrintCommandTest, AFileThatCannotBeWrittenShowsPrintFailedWithTheReason)
{
    target = folder + QStringLiteral("/no such folder/Printed.pdf");
    ASSERT_TRUE(save.printDocument(nullptr).ok());
    test::waitFor([&] { return finished.has_value(); });
    ASSERT_FALSE(finished->ok());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].reason, SaveErrorReason::WriteFailed);
    EXPECT_FALSE(alerts[0].detail.isEmpty());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(folderEntries().isEmpty());
}
