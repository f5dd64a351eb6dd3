/*
 * Looks up the flow for a tool and gives it the steps it is built from. A flow picks and unlocks
 * its inputs, may show an option sheet, and ends in startRun(), whose callbacks show the report or
 * the error and then emit runEnded(). The dialogs are reached through the hooks; with no hook set,
 * picking counts as cancelled and messages, sheets and reports are skipped.
 */
#include "doctools_ui/ToolsRouter.h"

#include "platform/core/Paths.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace davu {

// Only the last extension is cut off: "plan.v2.pdf" gives "plan.v2".
QString toolBaseName(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

// The presenter is also the parent object, so the router is deleted together with it.
ToolsRouter::ToolsRouter(QWidget* presenter) : QObject(presenter), m_presenter(presenter)
{
    installDesktopHooks();
}

void ToolsRouter::run(const ToolTask& task)
{
    if (ToolFlow flow = flowFor(task.id))
        flow(*this, task);
    else
        showUnavailable();
}

QStringList ToolsRouter::pickFiles(const ToolFilePick& pick)
{
    return hooks.pickFiles ? hooks.pickFiles(pick) : QStringList();
}

QStringList ToolsRouter::pickPDFs(bool multiple)
{
    return pickFiles({multiple ? Strings::toolsPickPDFs() : Strings::toolsPickPDF(),
                      QStringLiteral("PDF (*.pdf *.PDF)"), multiple});
}

ToolInputs ToolsRouter::unlockInputs(const QStringList& paths)
{
    return unlockToolInputs(paths, hooks.promptPassword, hooks.showError);
}

std::optional<ToolInput> ToolsRouter::pickAndUnlockPDF()
{
    const QStringList chosen = pickPDFs(false);
    if (chosen.isEmpty())
        return std::nullopt;
    // Takes the first path only, even if the hook hands back several.
    ToolInputs opened = unlockInputs(chosen.mid(0, 1));
    if (opened.inputs.empty())
        return std::nullopt;
    return opened.inputs.front();
}

void ToolsRouter::openInEditor(const std::optional<EditorLaunchAction>& action)
{
    const QStringList chosen = pickPDFs(false);
    if (chosen.isEmpty() || !onOpenEditor)
        return;
    onOpenEditor(chosen.front(), action);
}

void ToolsRouter::makeOptionsSheet(const ToolTask& task, ToolOptionsRequest request)
{
    if (!hooks.showOptions)
        return;
    // The submit runs later, from the sheet: it must not outlive the router.
    QPointer<ToolsRouter> self = this;
    // The caller's submit is taken out before the field is overwritten, so that the wrapper can
    // call it.
    auto submit = std::move(request.submit);
    request.submit = [self, submit](const ToolOptionValues& values) {
        if (self && submit)
            submit(values);
    };
    hooks.showOptions(task, request);
}

void ToolsRouter::startRun(ToolRunRequest request)
{
    // The Documents folder may not exist yet on a fresh account.
    const QString folder = outputFolder.isEmpty() ? Paths::documentsFolder() : outputFolder;
    QDir().mkpath(folder);
    request.outputFolder = folder;

    // An idle runner is let go at once. One still at work is kept, and its own callback deletes it
    // when it sees that m_runner points to a newer one.
    if (m_runner && !m_runner->isRunning())
        m_runner->deleteLater();
    auto* runner = new ToolRunController(this);
    m_runner = runner;
    // Both callbacks are set before start(). They use deleteLater() because the runner is still
    // inside its own finish() when they run.
    runner->onFinished = [this, runner](const ToolResultFacts& result) {
        ToolResultFacts facts = result;
        // The report offers the editor only if someone listens for it, and only the router knows
        // that.
        facts.editorAvailable = bool(onOpenEditor);
        if (auto report = ToolResultReport::make(facts); report && hooks.showResult)
            hooks.showResult(*report, facts.outputs);
        if (runner != m_runner)
            runner->deleteLater();
        Q_EMIT runEnded();
    };
    runner->onFailed = [this, runner](const QString& message) {
        showError(message);
        if (runner != m_runner)
            runner->deleteLater();
        Q_EMIT runEnded();
    };
    runner->start(std::move(request), m_presenter.data());
}

void ToolsRouter::showError(const QString& message)
{
    if (hooks.showError)
        hooks.showError(message);
}

void ToolsRouter::showUnavailable()
{
    if (hooks.showNotice)
        hooks.showNotice(Strings::toolsComingSoon());
}

} // namespace davu
