/*
 * Decides which keys the editor keeps and turns them into callbacks. A key may first arrive as a
 * ShortcutOverride, which event accepts so that it comes back as an ordinary press; keyPressEvent
 * then offers it to handleKey, and what that refuses goes to QTextEdit. The key tests in event and
 * handleKey have to change together.
 */
#include "pageedit/InlineEditTextView.h"

#include <QKeyEvent>

namespace davu {

InlineEditTextView::InlineEditTextView(QWidget* parent) : QTextEdit(parent) {}

bool InlineEditTextView::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Enter on the keypad carries the keypad flag; dropping it lets Ctrl+Enter there match like
    // Ctrl+Return.
    const Qt::KeyboardModifiers relevant = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape && relevant == Qt::NoModifier) {
        if (!onCancel)
            return false;
        onCancel();
        return true;
    }
    // Only Ctrl alone: Ctrl+Shift+B and the like stay with the text view.
    if (relevant != Qt::ControlModifier)
        return false;
    switch (key) {
    // Taken even when no callback is set, unlike Escape and Ctrl+Return, which fall through to
    // QTextEdit without one.
    case Qt::Key_B:
        if (onToggleTrait)
            onToggleTrait(Trait::bold);
        return true;
    case Qt::Key_I:
        if (onToggleTrait)
            onToggleTrait(Trait::italic);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!onDone)
            return false;
        onDone();
        return true;
    default:
        return false;
    }
}

bool InlineEditTextView::event(QEvent* event)
{
    // Shortcuts of the window must not take these keys while the box has focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers relevant = key->modifiers() & ~Qt::KeypadModifier;
        const bool ours = (relevant == Qt::ControlModifier
                           && (key->key() == Qt::Key_B || key->key() == Qt::Key_I
                               || ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && onDone)))
                          || (relevant == Qt::NoModifier && key->key() == Qt::Key_Escape && onCancel);
        if (ours) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void InlineEditTextView::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

} // namespace davu
