/*
 * Sends Undo and Redo to the text field that holds the keyboard focus. in() captures that field
 * once, and the other methods keep working on it even if the focus moves on. The field is held by
 * a QPointer, which turns null when the widget is destroyed; every cast then fails, so canUndo and
 * canRedo answer false and undo and redo do nothing.
 */
#include "editor/FocusedTextUndo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace davu {

std::optional<FocusedTextUndo> FocusedTextUndo::in(const QWidget& window)
{
    QWidget* focus = QApplication::focusWidget();
    // The focus widget is application-wide, so a field in another top-level window must be turned
    // away. Comparing window() on both sides lets the caller pass a child widget too.
    if (!focus || focus->window() != window.window())
        return std::nullopt;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return FocusedTextUndo(focus);
    return std::nullopt;
}

bool FocusedTextUndo::canUndo() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_field))
        return line->isUndoAvailable();
    // The history belongs to the text document, so availability is asked there and not of the
    // widget.
    if (auto* text = qobject_cast<QTextEdit*>(m_field))
        return text->document()->isUndoAvailable();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
        return plain->document()->isUndoAvailable();
    return false;
}

bool FocusedTextUndo::canRedo() const
{
    if (auto* line = qobject_cast<QLineEdit*>(m_field))
        return line->isRedoAvailable();
    if (auto* text = qobject_cast<QTextEdit*>(m_field))
        return text->document()->isRedoAvailable();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
        return plain->document()->isRedoAvailable();
    return false;
}

void FocusedTextUndo::undo() const
{
    if (!canUndo())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(m_field))
        line->undo();
    else if (auto* text = qobject_cast<QTextEdit*>(m_field))
        text->undo();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
        plain->undo();
}

void FocusedTextUndo::redo() const
{
    if (!canRedo())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(m_field))
        line->redo();
    else if (auto* text = qobject_cast<QTextEdit*>(m_field))
        text->redo();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_field))
        plain->redo();
}

} // namespace davu
