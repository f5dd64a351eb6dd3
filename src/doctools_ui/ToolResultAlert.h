#pragma once
// The alert after a finished tool run: "Done", the report's lines, and the
// buttons Show in Folder, Open in Editor (when the report offers it) and
// Done, in that order.

#include "doctools_ui/ToolResultReport.h"

#include <QMessageBox>

class QPushButton;

namespace davu {

class ToolResultAlert : public QMessageBox {
public:
    ToolResultAlert(const ToolResultReport& report, QWidget* parent = nullptr);

    QPushButton* revealButton() const { return m_reveal; }
    QPushButton* openButton() const { return m_open; } // none when not offered
    QPushButton* doneButton() const { return m_done; }

private:
    QPushButton* m_reveal;
    QPushButton* m_open = nullptr;
    QPushButton* m_done;
};

} // namespace davu
