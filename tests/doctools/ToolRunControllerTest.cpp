/*
 * Runs tool work through the controller and checks what comes back: published files, the facts or
 * error handed to the callbacks, and the progress sheet. A test builds a request whose work
 * function stages files or reports progress, starts it, and waits until a callback has stored a
 * result. The work runs off the test's thread, so what it shares with the test is either read
 * after the run has ended or atomic.
 */
#include "doctools_ui/ToolRunController.h"

#include "DoctoolsTestSupport.h"
#include "doctools/PageOrganisation.h"
#include "doctools_ui/ToolProgressController.h"
#include "platform/core/Paths.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QDir>
#include <QProgressBar>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace davu::test {
namespace {

struct RunAnswer {
    std::optional<ToolResultFacts> facts;
    std::optional<QString> error;
};

RunAnswer runToolAndWait(ToolRunController& runner, ToolRunRequest request, QWidget* presenter)
{
    RunAnswer answer;
    // The callbacks write to a local, so they are good for this run only. Each call replaces them
    // before it starts the runner, which lets one runner serve several runs in turn.
    runner.onFinished = [&](const ToolResultFacts& facts) { answer.facts = facts; };
    runner.onFailed = [&](const QString& message) { answer.error = message; };
    runner.start(std::move(request), presenter);
    EXPECT_TRUE(runner.isRunning());
    test::waitFor([&] { return answer.facts || answer.error; });
    EXPECT_FALSE(runner.isRunning());
    return answer;
}

TEST(ToolRunControllerTest, OutputsArePublishedAndKeepTheInputPassword)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QWidget window;
    window.resize(600, 400);
    window.show();
    const PdfDocument document = openPdf(labelledPdf(3));
    ToolRunController runner;

    struct Case {
        const char* name;
        QString password;
        bool newPassword;
    };
    for (const Case& c : {Case{"unprotected", QString(), false}, Case{"kept", QStringLiteral("s3cret"), false},
                          Case{"new", QStringLiteral("chosen"), true}}) {
        SCOPED_TRACE(c.name);
        ToolRunRequest request;
        // Where the engine's output waited, and a note the engine adds.
        auto staged = std::make_shared<QString>();
        // The lambda holds its own document object and a share of the string, so neither depends
        // on this scope while the run lasts. The string is read only after the result has arrived.
        request.work = [document, staged](ToolRun& run) {
            const ToolStatus status = writeReversedPages(run, document, QStringLiteral("report"));
            *staged = run.stagedPaths().value(0);
            run.addNote(QStringLiteral("Left out: a.png"));
            return status;
        };
        request.protection = PdfOutputProtection::withPassword(c.password);
        request.newPassword = c.newPassword;
        request.outputFolder = out.path();
        const RunAnswer answer = runToolAndWait(runner, std::move(request), &window);
        ASSERT_TRUE(answer.facts) << answer.error.value_or(QString()).toStdString();
        ASSERT_EQ(answer.facts->outputs.size(), 1);
        const QString output = answer.facts->outputs.front();
        EXPECT_EQ(QFileInfo(output).absolutePath(), QDir(out.path()).absolutePath());
        // A new password counts as reapplied too: for "new" both flags are true, for "kept" only
        // this one, for "unprotected" neither.
        EXPECT_EQ(answer.facts->passwordReapplied, !c.password.isEmpty());
        EXPECT_EQ(answer.facts->newPassword, c.newPassword);
        EXPECT_FALSE(runner.progress()->isPresented());
        EXPECT_EQ(answer.facts->notes, QStringList{QStringLiteral("Left out: a.png")});
        // An output that gets a password waited in memory, never plain on a disk.
        const QString root = c.password.isEmpty() ? Paths::privateTemporaryRoot() : Paths::privateMemoryRoot();
        // An empty root would turn the prefix into "/", which any absolute path matches, so it is
        // ruled out first. The added slash keeps out a sibling folder whose name merely begins
        // like the root.
        EXPECT_TRUE(!root.isEmpty() && staged->startsWith(root + QLatin1Char('/'))) << staged->toStdString();

        auto reopened = PdfDocument::openFile(output);
        ASSERT_TRUE(reopened.ok());
        PdfDocument doc = reopened.value();
        EXPECT_EQ(doc.isLocked(), !c.password.isEmpty());
        if (doc.isLocked()) {
            EXPECT_TRUE(doc.unlock(c.password));
        }
        EXPECT_EQ(pageTexts(doc), (QStringList{"P3", "P2", "P1"}));
    }
}

TEST(ToolRunControllerTest, AFailedRunReportsTheEngineTextAndLeavesNothing)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ToolRunController runner;
    ToolRunRequest request;
    request.outputFolder = out.path();
    // A partly written staged file and a report of half the progress come before the failure, so
    // there is something to clear away when the run fails.
    request.work = [](ToolRun& run) -> ToolStatus {
        auto staged = run.stageFile(QStringLiteral("half"), QStringLiteral("pdf"));
        if (staged.ok()) {
            QFile file(staged.value());
            if (file.open(QIODevice::WriteOnly))
                file.write("%PDF-1.4\n");
        }
        run.report(0.5);
        return toolFailure(ToolEngineError::message(QStringLiteral("Could not write the output file.")));
    };
    const RunAnswer answer = runToolAndWait(runner, std::move(request), nullptr);
    EXPECT_FALSE(answer.facts);
    EXPECT_EQ(answer.error, QStringLiteral("Could not write the output file."));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A long run moves the sheet's bar with each report while it lasts, not only
// at its end: the engine waits after each page until the sheet shows it.
TEST(ToolRunControllerTest, TheSheetsBarFollowsEachReportWhileTheRunLasts)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QWidget window;
    window.resize(600, 400);
    window.show();
    ToolRunController runner;
    std::atomic<int> shownPages{0};
    constexpr int pages = 4;
    ToolRunRequest request;
    request.outputFolder = out.path();
    request.work = [&shownPages](ToolRun& run) -> ToolStatus {
        for (int page = 1; page <= pages; ++page) {
            run.report(double(page) / pages);
            // Holding the work here keeps a later report from hiding a missed one: page 2 is not
            // reported until the bar has been seen at page 1's value.
            while (shownPages.load() < page)
                QThread::msleep(2);
        }
        return {};
    };
    std::optional<ToolResultFacts> facts;
    runner.onFinished = [&facts](const ToolResultFacts& f) { facts = f; };
    runner.start(std::move(request), &window);
    ASSERT_TRUE(runner.progress()->isPresented());
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        // The bar counts in thousandths, so the four pages must show as 250, 500, 750 and 1000.
        test::waitFor([&] { return runner.progress()->bar()->value() == page * 1000 / pages; });
        shownPages = page;
    }
    // The work refers to shownPages and the callback to facts, both locals, so the run has to end
    // before they go out of scope.
    test::waitFor([&] { return facts.has_value(); });
}

} // namespace
} // namespace davu::test
