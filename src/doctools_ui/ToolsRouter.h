#pragma once
// Runs a tool chosen on the Tools page: dispatches on the tool's id to its
// flow, and offers the flows their common steps: picking and unlocking the
// inputs, the option sheet, the run behind the progress sheet and the
// report. The dialogs are hooks so the flows can be driven without a user;
// by default they are the desktop's own, attached to the presenter's window.
//
// A flow is a plain function of the router and the task (ToolFlowTable.cpp
// lists them); whatever waits on the user holds the router weakly.

#include "doctools_ui/ToolCatalogue.h"
#include "doctools_ui/ToolInputUnlocking.h"
#include "doctools_ui/ToolOptionRow.h"
#include "doctools_ui/ToolResultReport.h"
#include "doctools_ui/ToolRunController.h"
#include "model/EditorLaunchAction.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace davu {

class ToolsRouter;

using ToolFlow = void (*)(ToolsRouter& router, const ToolTask& task);

// One open panel: its title, a name filter ("PDF (*.pdf)") and whether it
// takes several files.
struct ToolFilePick {
    QString title;
    QString filter;
    bool multiple = false;
};

// The answer to the prompt for a password of a result whose inputs had
// different passwords.
struct ResultPasswordAnswer {
    enum class Choice { lock, noPassword, cancel };
    Choice choice = Choice::cancel;
    QString password;     // lock: the password field as typed
    QString confirmation; // lock: the confirmation field as typed
};

class ToolsRouter : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The chosen paths in the panel's order; empty: cancelled.
        std::function<QStringList(const ToolFilePick& pick)> pickFiles;
        ToolPasswordPrompt promptPassword;
        // `error` is empty the first time and the reason of a refused answer after.
        std::function<ResultPasswordAnswer(const QString& error)> askResultPassword;
        std::function<void(const QString& message)> showError;
        std::function<void(const QString& message)> showNotice; // an alert with one OK button
        std::function<void(const ToolTask& task, const ToolOptionsRequest& request)> showOptions;
        std::function<void(const ToolResultReport& report, const QStringList& outputs)> showResult;
    };

    explicit ToolsRouter(QWidget* presenter);

    // The flow of a catalogue tool; none for the tools that are not available.
    static ToolFlow flowFor(ToolTaskID id);
    // The flow of the tool a task's id names; none for an id that names no tool.
    static ToolFlow flowFor(const QString& toolID);
    // Runs the tool's flow, or tells the user it is not available.
    void run(const ToolTask& task);

    // --- the steps the flows share ---
    QStringList pickPDFs(bool multiple);
    QStringList pickFiles(const ToolFilePick& pick);
    // Opens the paths in order, asking for the passwords of locked files.
    ToolInputs unlockInputs(const QStringList& paths);
    // One PDF picked and unlocked; none when cancelled, unreadable or not unlocked.
    std::optional<ToolInput> pickAndUnlockPDF();
    // Picks one PDF and hands it to the editor with `action`.
    void openInEditor(const std::optional<EditorLaunchAction>& action);
    void makeOptionsSheet(const ToolTask& task, ToolOptionsRequest request);
    // Runs the job behind the progress sheet, then reports its result or error.
    void startRun(ToolRunRequest request);
    void showError(const QString& message);
    void showUnavailable();

    Hooks hooks;
    std::function<void(const QString& path, const std::optional<EditorLaunchAction>& action)> onOpenEditor;
    QString outputFolder; // empty: the user's Documents folder (created when missing)
    QWidget* presenter() const { return m_presenter; }
    // The latest run (none before the first).
    ToolRunController* runner() const { return m_runner; }
    bool isRunning() const { return m_runner && m_runner->isRunning(); }

Q_SIGNALS:
    // A run's result or error has been shown.
    void runEnded();

private:
    void installDesktopHooks();
    void presentResult(const ToolResultReport& report, const QStringList& outputs);

    QPointer<QWidget> m_presenter;
    QPointer<ToolRunController> m_runner;
};

// A path's last component without its extension: what outputs are named after.
QString toolBaseName(const QString& path);

// The chosen files in the order they were picked (`clicked`, oldest first, a
// file picked again counting from its last pick); files never picked that
// way (names typed alone) follow in the order given.
QStringList inClickOrder(const QStringList& chosen, const QStringList& clicked);

} // namespace davu
