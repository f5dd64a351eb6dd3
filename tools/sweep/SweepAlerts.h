#pragma once
// Answers every modal dialog the editor runs while the sweep drives it, as a
// user who presses Escape would, and keeps what each one said: a save that
// fails or refuses shows its reason in such a dialog.
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace davu::sweep {

class SweepAlerts {
public:
    SweepAlerts();
    ~SweepAlerts();
    SweepAlerts(const SweepAlerts&) = delete;
    SweepAlerts& operator=(const SweepAlerts&) = delete;

    // A dialog the sweep itself works in (the page manager): left open.
    void keepOpen(QWidget* dialog) { m_kept = dialog; }
    // Notes an alert shown another way (the export prompts' closures).
    void note(const QString& text) { m_texts.append(text); }
    const QStringList& texts() const { return m_texts; }

private:
    void closeModal();

    std::unique_ptr<QTimer> m_timer;
    QPointer<QWidget> m_kept;
    QStringList m_texts;
};

} // namespace davu::sweep
