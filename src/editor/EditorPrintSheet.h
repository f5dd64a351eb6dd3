#pragma once
// The sheet over the editor while a print runs: the document tools' progress
// sheet (a label above a bar), its label naming the page under way and the
// total ("Page 3 / 113"), its bar the pages done, with a Cancel button.
#include <QObject>
#include <QPointer>
#include <QPushButton>

class QWidget;

namespace davu {

class ToolProgressController;

class EditorPrintSheet : public QObject {
    Q_OBJECT
public:
    explicit EditorPrintSheet(QObject* parent = nullptr);
    ~EditorPrintSheet() override;

    // Window-modal over a visible parent's window, else application-modal.
    void present(QWidget* parent, int total);
    // `done` of `total` pages are in the printer.
    void update(int done, int total);
    void dismiss();

    ToolProgressController* progress() const { return m_progress; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // Once: Cancel was clicked (or Esc pressed).
    void cancelRequested();

private:
    ToolProgressController* m_progress = nullptr;
    QPointer<QPushButton> m_cancel;
};

} // namespace davu
