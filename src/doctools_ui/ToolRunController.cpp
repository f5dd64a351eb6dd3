/*
 * Takes one job to a worker thread and brings its answer back to the UI thread. start() puts up
 * the progress sheet and sends off the job, which does the work, publishes the outputs and then
 * queues finish(). finish() takes the sheet down and calls onFinished or onFailed, whichever fits,
 * if it is set. The worker holds the controller and the sheet weakly, since either may be gone
 * before the job ends.
 */
#include "doctools_ui/ToolRunController.h"

#include "doctools_ui/ToolProgressController.h"
#include "platform/core/Dispatch.h"

#include <QMetaObject>

#include <memory>

namespace davu {

ToolRunController::ToolRunController(QObject* parent) : QObject(parent) {}

// Only the sheet goes away here. A job still at work carries on, and its answer is dropped once it
// finds the controller gone.
ToolRunController::~ToolRunController()
{
    if (m_progress)
        m_progress->dismiss();
}

void ToolRunController::start(ToolRunRequest request, QWidget* presenter)
{
    if (m_progress)
        m_progress->deleteLater();
    m_progress = new ToolProgressController(this);
    if (presenter)
        m_progress->present(presenter);
    m_running = true;

    QPointer<ToolProgressController> sheet = m_progress;
    QPointer<ToolRunController> self = this;
    // Each report hops to the UI thread on its own; the engine never waits.
    ToolProgressFn progress = [sheet](double fraction) {
        if (!sheet)
            return;
        QMetaObject::invokeMethod(
            sheet.data(),
            [sheet, fraction] {
                if (sheet)
                    sheet->update(fraction);
            },
            Qt::QueuedConnection);
    };
    // Shared, because both the worker's job and the queued answer need the request, and the answer
    // runs after start() has returned.
    auto shared = std::make_shared<ToolRunRequest>(std::move(request));
    Dispatch::background([self, shared, progress = std::move(progress)] {
        ToolResult<PublishedOutputs> result = [&]() -> ToolResult<PublishedOutputs> {
            // Outputs of a protected input are kept in memory until they are protected.
            ToolRun run(ToolRun::Options{shared->outputFolder, progress, nullptr, ToolStaging::privateFolder,
                                         shared->protection});
            // A failure returns before publish(), so the outputs of a failed job are not
            // published.
            if (auto status = shared->work ? shared->work(run) : ToolStatus(); !status)
                return ToolResult<PublishedOutputs>::failure(status.error());
            return run.publish();
        }();
        if (!self)
            return;
        // The final answer is queued after every progress report.
        QMetaObject::invokeMethod(
            self.data(),
            [self, shared, result = std::move(result)]() mutable {
                if (self)
                    self->finish(std::move(result), std::move(*shared));
            },
            Qt::QueuedConnection);
    });
}

void ToolRunController::finish(ToolResult<PublishedOutputs> result, ToolRunRequest request)
{
    // Cleared before the callbacks, so one that starts another run already sees this controller as
    // idle.
    m_running = false;
    if (m_progress)
        m_progress->dismiss();
    if (!result) {
        if (onFailed)
            onFailed(result.error().localizedDescription());
        return;
    }
    // editorAvailable stays false here; ToolsRouter fills it in before it makes the report.
    ToolResultFacts facts;
    facts.outputs = result.value().paths;
    facts.sizeBefore = request.sizeBefore;
    facts.passwordReapplied = result.value().reprotected;
    facts.newPassword = request.newPassword;
    facts.notes = result.value().notes;
    if (onFinished)
        onFinished(facts);
}

} // namespace davu
