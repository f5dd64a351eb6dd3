#pragma once
// Runs one document tool off the UI thread behind the progress sheet: the
// engine stages its outputs in a ToolRun, publish() puts the input's
// protection on the PDFs and moves them into the output folder, and the answer comes
// back on the UI thread as the facts of the result report or an error text.
// A started run cannot be cancelled.

#include "doctools/ToolRun.h"
#include "doctools_ui/ToolProgressController.h"
#include "doctools_ui/ToolResultReport.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace davu {

struct ToolRunRequest {
    std::function<ToolStatus(ToolRun&)> work; // runs on a worker thread
    // What every PDF output carries: the input's own protection as a rule.
    PdfOutputProtection protection;
    std::optional<qint64> sizeBefore;         // the compress tool's input size
    bool newPassword = false;
    QString outputFolder; // empty: the user's Documents folder
};

class ToolRunController : public QObject {
public:
    explicit ToolRunController(QObject* parent = nullptr);
    ~ToolRunController() override;

    // The progress sheet covers the presenter's window while the run lasts
    // (no presenter: the run goes on without a sheet).
    void start(ToolRunRequest request, QWidget* presenter);
    bool isRunning() const { return m_running; }
    ToolProgressController* progress() const { return m_progress; }

    // Called on the UI thread once the sheet is gone.
    std::function<void(const ToolResultFacts&)> onFinished;
    std::function<void(const QString& message)> onFailed;

private:
    void finish(ToolResult<PublishedOutputs> result, ToolRunRequest request);

    QPointer<ToolProgressController> m_progress;
    bool m_running = false;
};

} // namespace davu
