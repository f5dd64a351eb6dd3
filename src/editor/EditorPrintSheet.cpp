#include "editor/EditorPrintSheet.h"

#include "design/DSButton.h"
#include "doctools_ui/ToolProgressController.h"
#include "strings/Strings.h"

#include <QBoxLayout>
#include <QKeySequence>

#include <algorithm>

namespace davu {

EditorPrintSheet::EditorPrintSheet(QObject* parent)
    : QObject(parent)
    , m_progress(new ToolProgressController(this))
{
    QPointer<EditorPrintSheet> self(this);
    auto* cancel = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
                                [self] {
                                    if (!self || !self->m_cancel || !self->m_cancel->isEnabled())
                                        return;
                                    // The page under way still finishes.
                                    self->m_cancel->setEnabled(false);
                                    emit self->cancelRequested();
                                },
                                32);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    m_cancel = cancel;
    // Under the tools' label and bar, so the sheet keeps their look.
    if (auto* stack = qobject_cast<QBoxLayout*>(m_progress->view()->layout()))
        stack->addWidget(cancel, 0, Qt::AlignRight);
}

EditorPrintSheet::~EditorPrintSheet() = default;

void EditorPrintSheet::present(QWidget* parent, int total)
{
    update(0, total);
    m_progress->present(parent);
}

void EditorPrintSheet::update(int done, int total)
{
    if (total < 1)
        return;
    const int under = std::clamp(done + 1, 1, total);
    m_progress->update(double(done) / total, Strings::format(Strings::navPageOfFormat(), under, total));
}

void EditorPrintSheet::dismiss()
{
    m_progress->dismiss();
}

} // namespace davu
