/*
 * Shows an EditorAlert as a modal message box and turns the pressed button back into its index in
 * the alert's list.
 */
#include "editor/EditorExportPrompts.h"

#include "design/WidgetText.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace davu {

int runEditorAlertBox(const EditorAlert& alert, QWidget* parent)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), alert.message, QMessageBox::NoButton, parent);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    for (const QString& title : alert.buttons)
        buttons << box.addButton(mnemonicSafe(title), buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
    // front() and back() need a list that is not empty.
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
        // Without an escape button a box of action buttons ignores Escape.
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    // With three buttons, pressing the last gives 2; a clicked button that is not in the list
    // gives -1.
    return int(buttons.indexOf(box.clickedButton()));
}

} // namespace davu
