#pragma once
// The sheet over the editor while a print runs: the document tools' progress
// sheet (a label above a bar), its label naming the page under way and the
// total ("Page 3 / 113"), its bar the pages done, with a Cancel button.
//
// It follows one print. A Cancel the print takes in time ends the sheet with
// the print, and nothing is written or sent. One that comes after the file
// went into place (or the job to the printer) cannot undo that: the sheet
// then says so and stays until its button, now OK, closes it.
#include <QObject>
#include <QPointer>
#include <QPushButton>

class QWidget;

namespace davu {

class EditorPrintJob;
class ToolProgressController;

class EditorPrintSheet : public QObject {
    Q_OBJECT
public:
    explicit EditorPrintSheet(QObject* parent = nullptr);
    ~EditorPrintSheet() override;

    // Presents the sheet over `parent`'s window for `job`, not yet started:
    // its pages as they are placed, Cancel asked of it, and its end.
    // Connect to the job's finished() after this, so the sheet is gone (or
    // has said its word) before anything else answers the outcome.
    void follow(EditorPrintJob& job, QWidget* parent);

    // Window-modal over a visible parent's window, else application-modal.
    void present(QWidget* parent, int total);
    // `done` of `total` pages are in the printer.
    void update(int done, int total);
    void dismiss();
    // The print went through though Cancel was asked: `message` over a full
    // bar, and the button closes the sheet.
    void showTooLate(const QString& message);

    ToolProgressController* progress() const { return m_progress; }

signals:
    // Once: Cancel was clicked (or Esc pressed).
    void cancelRequested();
    // Once: the sheet is gone, with the print or closed after its message.
    void closed();

private:
    ToolProgressController* m_progress = nullptr;
    QPointer<QPushButton> m_button;
    bool m_cancelTooLate = false; // the print refused the Cancel
    bool m_tellingTooLate = false;
    bool m_closed = false;
};

} // namespace davu
