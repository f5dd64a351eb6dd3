// Printing off the UI thread: every page of the range reaches the file in
// order as a picture, progress comes back in order, the UI thread goes on
// handling events meanwhile, and a cancelled or failed print leaves the
// folder as it was.
#include "design/DSButton.h"
#include "editor/EditorPrintJob.h"
#include "editor/EditorSaveController.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include "editor/SessionPieces.h"
#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"
#include "support/ScriptedSavePrompts.h"
#include "support/SlowPdf.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace davu;

namespace {

// A print that never ends is the fault these bounds catch.
constexpr int hangBoundMs = 60000;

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

// A plain page, one that draws for as long as it is let, another plain one.
PdfDocument documentWithASlowPage()
{
    auto plain = PdfDocument::openData(test::PdfFixtureBuilder().addPages(2).build());
    auto slow = PdfDocument::openData(test::slowRenderingPdf());
    if (!plain || !slow)
        return {};
    auto joined = PdfDocument::assemble({plain.value(), slow.value()}, {{0, 0}, {1, 0}, {0, 1}});
    return joined ? std::move(joined).value() : PdfDocument();
}

std::unique_ptr<QPrinter> filePrinter(const QString& path)
{
    // Screen resolution keeps the pictures small; the path is the same.
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

QByteArray printedBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until `done` holds or the hang bound passes.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < hangBoundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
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

// Every page of the range goes into the file in order, as one picture each
// (no text of the source comes along), and progress counts them one by one.
// A file already there is replaced only by the finished print.
TEST_F(EditorPrintTest, PrintsTheRangeIntoTheFileAndReportsEachPageInOrder)
{
    DAVU_REQUIRE_TOOLS("pdfinfo");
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
        EditorPrintJob job(filePrinter(path), colouredDocument(), c.first, c.last);
        Outcome outcome;
        record(job, outcome);
        job.start();
        ASSERT_TRUE(spinUntil([&] { return outcome.status.has_value(); }));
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
        auto printed = PdfDocument::openFile(path);
        ASSERT_TRUE(printed);
        ASSERT_EQ(printed.value().pageCount(), total);
        for (int i = 0; i < total; ++i) {
            const PdfPage page = printed.value().page(i);
            EXPECT_TRUE(page.string().trimmed().isEmpty()) << "page " << i + 1 << " carries text";
            const QColor expectedColour = pageColours[c.first + i];
            const QColor found = middleColour(page);
            EXPECT_TRUE(near(found, expectedColour))
                << "page " << i + 1 << " is " << found.name().toStdString() << ", expected "
                << expectedColour.name().toStdString();
        }
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.pdf")}) << "nothing else left beside it";
    }
}

// Cancelled while a page renders (one that would draw for hours), the print
// stops at once and the folder keeps what it had: no file, or the older one.
// So it does when the job goes away mid-print (its window closed).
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = printTarget(c.fileThere);
        auto job = std::make_unique<EditorPrintJob>(filePrinter(path), documentWithASlowPage(), 0, 2);
        Outcome outcome;
        record(*job, outcome);
        bool firstPageIn = false;
        QObject::connect(job.get(), &EditorPrintJob::progressed, job.get(), [&](int done, int) {
            firstPageIn = true;
            if (done == 1 && !c.jobGoes)
                job->cancel();
        });
        job->start();
        if (c.jobGoes) {
            ASSERT_TRUE(spinUntil([&] { return firstPageIn; }));
            job.reset();
            // The worker stops on its own and takes its private file along.
            EXPECT_TRUE(spinUntil([&] { return folderEntries().isEmpty(); }))
                << folderEntries().join(u", ").toStdString();
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return outcome.status.has_value(); }));
        ASSERT_FALSE(outcome.status->ok());
        EXPECT_EQ(outcome.status->error().reason, SaveErrorReason::Cancelled);
        EXPECT_EQ(outcome.progress, (std::vector<std::pair<int, int>>{{1, 3}}));
        EXPECT_FALSE(job->isRunning());
        if (c.fileThere) {
            EXPECT_EQ(printedBytes(path), QByteArray("an older print"));
            EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("out.pdf")});
        } else {
            EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u", ").toStdString();
        }
    }
}

// The UI thread handles its events while pages render: a timer fires again
// and again while the print is under way (here on a page that would draw for
// hours), and then the print is cancelled from it.
TEST_F(EditorPrintTest, UiThreadKeepsHandlingEventsWhileThePrintRuns)
{
    const QString path = folder + QStringLiteral("/out.pdf");
    EditorPrintJob job(filePrinter(path), documentWithASlowPage(), 0, 2);
    Outcome outcome;
    record(job, outcome);
    int firedWhileRunning = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, &job, [&] {
        if (!job.isRunning() || outcome.status)
            return;
        if (++firedWhileRunning == 5)
            job.cancel();
    });
    job.start();
    timer.start();
    ASSERT_TRUE(spinUntil([&] { return outcome.status.has_value(); }));
    timer.stop();
    EXPECT_GE(firedWhileRunning, 5);
    ASSERT_FALSE(outcome.status->ok());
    EXPECT_EQ(outcome.status->error().reason, SaveErrorReason::Cancelled);
    EXPECT_TRUE(folderEntries().isEmpty());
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
    int printDialogs = 0;

    void SetUp() override
    {
        EditorPrintTest::SetUp();
        pieces.loader.setPendingDocument(colouredDocument());
        pieces.loader.loadPendingDocument();
        ASSERT_TRUE(QTest::qWaitFor([this] { return pieces.loader.isLoaded(); }, 10000));
        test::ScriptedSavePrompts& prompts = test::scriptSavePrompts(save);
        prompts.printFailure = [this](const SaveError& error) { alerts.push_back(error); };
        prompts.print = [this](QPrinter& printer, int) {
            ++printDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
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
};

TEST_F(EditorPrintCommandTest, PrintsBehindTheSheetThenDismissesIt)
{
    target = folder + QStringLiteral("/Printed.pdf");
    ASSERT_TRUE(save.printDocument(nullptr).ok());
    ASSERT_NE(sheet(), nullptr) << "the progress sheet shows while the print runs";
    EXPECT_TRUE(sheetShows(Strings::format(Strings::navPageOfFormat(), 1, 5)));
    EXPECT_TRUE(save.isPrinting());
    EXPECT_TRUE(save.printDocument(nullptr).ok());
    EXPECT_EQ(printDialogs, 1) << "a second Print is not started";
    ASSERT_TRUE(spinUntil([&] { return finished.has_value(); }));
    EXPECT_TRUE(finished->ok());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(alerts.empty());
    auto printed = PdfDocument::openFile(target);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed.value().pageCount(), 5);
}

TEST_F(EditorPrintCommandTest, CancelOnTheSheetStopsThePrintWithoutAnAlert)
{
    target = folder + QStringLiteral("/Printed.pdf");
    save.exportBytes = [](bool) {
        auto bytes = documentWithASlowPage().writeToData();
        return bytes ? SaveResult<QByteArray>(std::move(bytes).value())
                     : SaveResult<QByteArray>::failure({SaveErrorReason::EncodeFailed, QString()});
    };
    ASSERT_TRUE(save.printDocument(nullptr).ok());
    ASSERT_NE(sheet(), nullptr);
    // Page 1 is in; page 2 draws until it is stopped.
    const QString secondPage = Strings::format(Strings::navPageOfFormat(), 2, 3);
    ASSERT_TRUE(spinUntil([&] { return sheetShows(secondPage); }));
    auto* cancel = dynamic_cast<DSButton*>(sheet()->findChild<QPushButton*>());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->label()->text(), Strings::commonCancel());
    cancel->click();
    ASSERT_TRUE(spinUntil([&] { return finished.has_value(); }));
    ASSERT_FALSE(finished->ok());
    EXPECT_EQ(finished->error().reason, SaveErrorReason::Cancelled);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(EditorPrintCommandTest, AFileThatCannotBeWrittenShowsPrintFailedWithTheReason)
{
    target = folder + QStringLiteral("/no such folder/Printed.pdf");
    ASSERT_TRUE(save.printDocument(nullptr).ok());
    ASSERT_TRUE(spinUntil([&] { return finished.has_value(); }));
    ASSERT_FALSE(finished->ok());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].reason, SaveErrorReason::WriteFailed);
    EXPECT_FALSE(alerts[0].detail.isEmpty());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(folderEntries().isEmpty());
}
