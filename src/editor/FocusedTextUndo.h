#pragma once
// The undo history of the text field that has the keyboard focus in a
// window: Undo and Redo go to it before the editor's own history.
#include <QPointer>
#include <QWidget>

#include <optional>

namespace davu {

class FocusedTextUndo {
public:
    // The focused line, text or plain-text field of window; none when the
    // focus is elsewhere.
    static std::optional<FocusedTextUndo> in(const QWidget& window);

    bool canUndo() const;
    bool canRedo() const;
    void undo() const;
    void redo() const;

private:
    explicit FocusedTextUndo(QWidget* field) : m_field(field) {}

    QPointer<QWidget> m_field;
};

} // namespace davu
