/*
 * Runs a repeating timer that finds the active modal widget, notes its class, title and texts,
 * then dismisses it, so a call blocked in a dialog's own event loop can return. Each tick handles
 * one dialog; one still open beneath it waits for a later tick.
 */
#include "SweepAlerts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>

namespace davu::sweep {

SweepAlerts::SweepAlerts() : m_timer(std::make_unique<QTimer>())
{
    // Modal dialogs run their own event loop, in which this timer still fires.
    m_timer->setInterval(25);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { closeModal(); });
    m_timer->start();
}

SweepAlerts::~SweepAlerts() = default;

void SweepAlerts::closeModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    // The kept dialog stays open, but a message box raised over it is the active modal widget and
    // is still answered.
    if (!modal || modal == m_kept)
        return;
    QString text = modal->metaObject()->className() + QStringLiteral(": ") + modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        text += QStringLiteral(" | ") + box->text();
        if (!box->informativeText().isEmpty())
            text += QStringLiteral(" | ") + box->informativeText();
    } else {
        for (const QLabel* label : modal->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                text += QStringLiteral(" | ") + label->text();
        }
    }
    m_texts.append(text.simplified());
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

} // namespace davu::sweep
