#include "doctools_ui/ToolResultAlert.h"

#include "design/WidgetText.h"
#include "strings/Strings.h"

#include <QPushButton>

namespace davu {

ToolResultAlert::ToolResultAlert(const ToolResultReport& report, QWidget* parent)
    : QMessageBox(QMessageBox::Information, report.title, report.title, QMessageBox::NoButton, parent)
{
    setInformativeText(report.text);
    // One role for all three keeps them in the order they are added.
    m_reveal = addButton(mnemonicSafe(Strings::toolsRevealInFinder()), QMessageBox::ActionRole);
    if (report.offersOpenInEditor)
        m_open = addButton(mnemonicSafe(Strings::toolsOpenInEditor()), QMessageBox::ActionRole);
    m_done = addButton(mnemonicSafe(Strings::commonDone()), QMessageBox::ActionRole);
    setDefaultButton(m_done);
    setEscapeButton(m_done);
}

} // namespace davu
