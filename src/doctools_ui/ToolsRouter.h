#pragma once
// Runs a tool chosen on the Tools page: picks its input, unlocks it, runs its
// engine behind the progress sheet and reports the result or the error. The
// dialogs are hooks so the flows can be driven without a user; by default
// they are the desktop's own, attached to the presenter's window.

#include "doctools_ui/ToolCatalogue.h"
#include "doctools_ui/ToolInputUnlocking.h"
#include "doctools_ui/ToolResultReport.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace davu {

class ToolRunController;

class ToolsRouter : public QObject {
public:
    struct Hooks {
        std::function<QStringList(bool multiple)> pickPDFs; // empty: cancelled
        ToolPasswordPrompt promptPassword;
        std::function<void(const QString& message)> showError;
        std::function<void(const ToolResultReport& report, const QStringList& outputs)> showResult;
    };

    explicit ToolsRouter(QWidget* presenter);

    // The tools that reach a flow here.
    static bool handles(const QString& toolID);
    // False when the tool has no flow yet; nothing is shown then.
    bool run(const ToolTask& task);

    Hooks hooks;
    std::function<void(const QString& path)> onOpenEditor;
    QString outputFolder; // empty: the user's Documents folder
    ToolRunController* runner() const { return m_runner; }

private:
    void runSingleDocument(const ToolTask& task);
    void presentResult(const ToolResultReport& report, const QStringList& outputs);

    QPointer<QWidget> m_presenter;
    ToolRunController* m_runner;
};

} // namespace davu
