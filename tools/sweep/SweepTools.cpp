/*
 * Runs one document tool without a person by filling the router's hooks with ready answers and
 * recorders. The file pick, password and option hooks reply at once, while the error, notice and
 * result hooks copy what they are given into the outcome and raise a shared flag. That flag,
 * together with the router's own running state, decides when the wait at the end is over.
 */
#include "SweepTools.h"
#include "SweepWait.h"

#include "doctools_ui/ToolCatalogue.h"
#include "doctools_ui/ToolOptionsSheet.h"
#include "doctools_ui/ToolsRouter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

namespace davu::sweep {

ToolOutcome runTool(const QString& toolId, const QString& path, const QString& outputFolder)
{
    ToolOutcome outcome;
    QWidget page;
    page.show();
    ToolsRouter router(&page);
    router.outputFolder = outputFolder;
    QDir().mkpath(outputFolder);
    bool answered = false;
    router.hooks.pickFiles = [path](const ToolFilePick&) { return QStringList{path}; };
    router.hooks.promptPassword = [](const QString&) { return std::optional<QString>(); };
    router.hooks.askResultPassword = [](const QString&) { return ResultPasswordAnswer{}; };
    router.hooks.showError = [&](const QString& message) {
        outcome.errors.append(message);
        answered = true;
    };
    router.hooks.showNotice = [&](const QString& message) {
        outcome.notices.append(message);
        answered = true;
    };
    router.hooks.showResult = [&](const ToolResultReport& report, const QStringList& outputs) {
        outcome.reportTitle = report.title;
        outcome.reportText = report.text;
        outcome.outputs = outputs;
        answered = true;
    };
    router.onOpenEditor = [](const QString&, const std::optional<EditorLaunchAction>&) {};
    // The tool's own sheet, with the values its controls start with, as a
    // user who presses the action button at once gives them.
    router.hooks.showOptions = [&](const ToolTask& task, const ToolOptionsRequest& request) {
        ToolOptionsSheetController sheet(task.title, std::nullopt, std::nullopt, request.rows, request.actionTitle,
                                         request.validate, request.submit);
        sheet.view();
        const ToolOptionValues values = sheet.collect();
        for (auto it = values.strings.begin(); it != values.strings.end(); ++it)
            outcome.sheetStrings.append(it.key() + QLatin1Char('=') + it.value());
        // A refusal returns before submit, so `started` stays false, and it counts as an answer
        // because no alert hook need follow to end the wait.
        if (request.validate) {
            if (const std::optional<QString> refusal = request.validate(values)) {
                outcome.sheetRefusals.append(*refusal);
                answered = true;
                return;
            }
        }
        // Set before submit so that the check after the loop goes on to wait even if the router
        // does not yet report itself running.
        outcome.started = true;
        request.submit(values);
    };
    for (const ToolTask& task : ToolTask::all()) {
        if (task.id == toolId) {
            router.run(task);
            break;
        }
    }
    // Nothing shown and nothing running: the flow stopped without a word.
    if (!answered && !router.isRunning() && !outcome.started) {
        // An id that matches no task also ends here, finished but not started, with every list
        // empty.
        outcome.finished = true;
        return outcome;
    }
    // An alert alone is not enough, since the router may still be running when it comes; after
    // 600000 ms, ten minutes, `finished` is false.
    outcome.finished = waitFor([&] { return answered && !router.isRunning(); });
    return outcome;
}

} // namespace davu::sweep
