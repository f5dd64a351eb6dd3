#include "editor/EditorPrintSheet.h"

#include "design/DSButton.h"
#include "doctools_ui/ToolProgressController.h"
#include "editor/EditorPrintJob.h"
#include "strings/Strings.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>

#include <algorithm>

namespace davu {

namespace {

// Where the print went, which a Cancel came too late to stop.
QString tooLateText(const EditorPrintJob::Settings& settings)
{
    return settings.outputFile.isEmpty()
               ? Strings::format(Strings::printAlreadySent(), settings.printerName)
               : Strings::format(Strings::printAlreadyWritten(), QFileInfo(settings.outputFile).fileName());
}

} // namespace

EditorPrintSheet::EditorPrintSheet(QObject* parent)
    : QObject(parent)
    , m_progress(new ToolProgressController(this))
{
    QPointer<EditorPrintSheet> self(this);
    auto* button = new DSButton(
        Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
        [self] {
            if (!self || !self->m_button || !self->m_button->isEnabled())
                return;
            if (self->m_tellingTooLate) {
                self->dismiss();
                return;
            }
            // The page under way still finishes.
            self->m_button->setEnabled(false);
            emit self->cancelRequested();
        },
        32);
    button->setShortcut(QKeySequence(Qt::Key_Escape));
    m_button = button;
    // Under the tools' label and bar, so the sheet keeps their look.
    if (auto* stack = qobject_cast<QBoxLayout*>(m_progress->view()->layout()))
        stack->addWidget(button, 0, Qt::AlignRight);
}

EditorPrintSheet::~EditorPrintSheet() = default;

void EditorPrintSheet::follow(EditorPrintJob& job, QWidget* parent)
{
    connect(&job, &EditorPrintJob::progressed, this, &EditorPrintSheet::update);
    // The job answers at once whether the Cancel came in time; the sheet
    // keeps the answer for when the print ends.
    connect(this, &EditorPrintSheet::cancelRequested, &job,
            [this, &job] { m_cancelTooLate = job.cancel() == EditorPrintJob::CancelOutcome::tooLate; });
    connect(&job, &EditorPrintJob::finished, this, [this, &job](const SaveStatus& status) {
        if (status.ok() && m_cancelTooLate)
            showTooLate(tooLateText(job.settings()));
        else
            dismiss();
    });
    present(parent, job.pageTotal());
}

void EditorPrintSheet::present(QWidget* parent, int total)
{
    update(0, total);
    m_progress->present(parent);
}

void EditorPrintSheet::update(int done, int total)
{
    if (total < 1 || m_tellingTooLate)
        return;
    const int under = std::clamp(done + 1, 1, total);
    m_progress->update(double(done) / total, Strings::format(Strings::navPageOfFormat(), under, total));
}

void EditorPrintSheet::dismiss()
{
    m_progress->dismiss();
    if (!m_closed) {
        m_closed = true;
        emit closed();
    }
}

void EditorPrintSheet::showTooLate(const QString& message)
{
    m_tellingTooLate = true;
    m_progress->label()->setWordWrap(true);
    m_progress->update(1.0, message);
    // The sheet grows to hold the message's lines.
    QWidget* view = m_progress->view();
    view->adjustSize();
    if (view->window() != view)
        view->window()->adjustSize();
    if (auto* button = dynamic_cast<DSButton*>(m_button.data())) {
        button->setTitle(Strings::commonOK());
        button->setEnabled(true);
    }
}

} // namespace davu
