/*
 * Routes keys for the view in a fixed order: the active tool, then selection commands on the
 * annotation store, then page navigation, and last the QWidget default. handleShortcut sees a key
 * earlier, as a shortcut override, and offers it to the layer callback and the tool. When one of
 * them uses it, m_consumedShortcutKey remembers the key so that keyPressEvent swallows the press
 * that follows instead of acting twice.
 */
#include "tools/controllers/InteractionView.h"

#include "model/AnnotationStore.h"
#include "platform/ui/PageView.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolController.h"

#include <QKeyEvent>

namespace davu {

ToolKeyEvent InteractionView::toolKey(const QKeyEvent* e)
{
    ToolKeyEvent k;
    k.key = e->key();
    k.modifiers = e->modifiers();
    k.text = e->text();
    k.isAutoRepeat = e->isAutoRepeat();
    k.isShortcut = e->type() == QEvent::ShortcutOverride;
    k.timestamp = qint64(e->timestamp());
    return k;
}

std::optional<bool> InteractionView::layerShortcutDirection(int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits, such as the keypad flag, are masked out so they can't spoil the exact
    // Ctrl+Shift comparison.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != (Qt::ShiftModifier | Qt::ControlModifier))
        return std::nullopt;
    // With Shift held, many keyboard layouts report the brace instead of the bracket, so both
    // count.
    if (key == Qt::Key_BracketRight || key == Qt::Key_BraceRight)
        return true;
    if (key == Qt::Key_BracketLeft || key == Qt::Key_BraceLeft)
        return false;
    return std::nullopt;
}

bool InteractionView::handleKey(const ToolKeyEvent& key)
{
    if (m_controller && m_controller->keyDown(key))
        return true;
    const auto store = m_store.lock();
    if (!store)
        return false;
    // Reached when the tool left Escape unused; it then clears text, multiple and single selection
    // together.
    if (key.key == Qt::Key_Escape) {
        if (PageView* view = pageView())
            view->clearTextSelection();
        store->clearMultiSelection();
        store->select(std::nullopt);
        return true;
    }
    if (key.key == Qt::Key_Backspace || key.key == Qt::Key_Delete) {
        // Never while a gesture holds a continuous change open: removing its
        // annotation then would tangle the gesture's undo step.
        const bool gestureRuns = m_controller && m_controller->context().toolState().isInteracting();
        // Reported as used although nothing is removed, so the key doesn't go on to page
        // navigation.
        if (store->isContinuousChangeRunning() || gestureRuns)
            return true;
        if (m_controller && !store->multiSelectedIDs().isEmpty() && m_controller->deleteMultiSelection())
            return true;
        // A copy: removing clears the store's own selection field.
        if (const std::optional<QUuid> id = store->selectedAnnotationID())
            if (const auto a = store->annotationWithID(*id); a && !a->isLocked())
                store->removeAnnotation(*id, false);
        // Also used up when nothing is selected or the selected annotation is locked.
        return true;
    }
    return false;
}

void InteractionView::keyPressEvent(QKeyEvent* e)
{
    if (m_consumedShortcutKey && *m_consumedShortcutKey == e->key()) {
        m_consumedShortcutKey.reset();
        e->accept();
        return;
    }
    // A press of a different key drops the record and is then handled normally.
    m_consumedShortcutKey.reset();
    if (handleKey(toolKey(e))) {
        e->accept();
        return;
    }
    // Keys no tool used move through the pages.
    if (PageView* view = pageView(); view && view->handleNavigationKey(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool InteractionView::handleShortcut(QKeyEvent* e)
{
    if (!hasFocus())
        return false;
    bool used = false;
    if (const auto forward = layerShortcutDirection(e->key(), e->modifiers()); forward && onLayerShortcut)
        used = onLayerShortcut(*forward);
    // The tool is asked only if the layer callback did not use the key.
    if (!used && e->modifiers().testFlag(Qt::ControlModifier) && m_controller && m_controller->wantsShortcutKeys())
        used = m_controller->keyDown(toolKey(e));
    if (!used)
        return false;
    // Accepting the override keeps the menus from acting; the key press that
    // follows is ours and already handled.
    m_consumedShortcutKey = e->key();
    e->accept();
    return true;
}

} // namespace davu
