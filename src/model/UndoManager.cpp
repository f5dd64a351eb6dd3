/*
 * Collects undo actions into groups and moves groups between an undo and a redo stack.
 * Registration fills an open group, which a queued call closes onto the undo stack. Undo and redo
 * run a group while m_collecting points at its opposite, so the inverses registered by the actions
 * build the step back.
 */
#include "model/UndoManager.h"

#include <QMetaObject>

namespace davu {

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}
UndoManager::~UndoManager() = default;

void UndoManager::scheduleClose()
{
    // One queued call is enough. After an early closeGroup() it stays pending and closes whatever
    // group is open when it arrives.
    if (m_closeScheduled)
        return;
    m_closeScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_closeScheduled = false;
        closeGroup();
    }, Qt::QueuedConnection);
}

void UndoManager::registerUndo(Action action)
{
    if (!action)
        return;
    if (m_collecting) {
        // Inverse of a step being undone or redone: it forms the opposite step.
        m_collecting->actions.push_back(std::move(action));
        return;
    }
    if (!m_groupOpen) {
        m_groupOpen = true;
        m_open = Group{};
        scheduleClose();
    }
    m_open.actions.push_back(std::move(action));
    // A new edit makes the undone steps unreachable.
    if (!m_redo.empty())
        m_redo.clear();
}

void UndoManager::setActionName(const QString& name)
{
    if (m_collecting)
        m_collecting->name = name;
    else if (m_groupOpen)
        m_open.name = name;
    else if (!m_undo.empty())
        m_undo.back().name = name;
    emit changed();
}

void UndoManager::closeGroup()
{
    if (!m_groupOpen)
        return;
    m_groupOpen = false;
    if (!m_open.actions.empty())
        m_undo.push_back(std::move(m_open));
    m_open = Group{};
    emit changed();
}

// An open group counts, since undo() closes it first.
bool UndoManager::canUndo() const { return !m_undo.empty() || (m_groupOpen && !m_open.actions.empty()); }
bool UndoManager::canRedo() const { return !m_redo.empty(); }

QString UndoManager::undoActionName() const
{
    if (m_groupOpen && !m_open.actions.empty())
        return m_open.name;
    return m_undo.empty() ? QString() : m_undo.back().name;
}

QString UndoManager::redoActionName() const { return m_redo.empty() ? QString() : m_redo.back().name; }

void UndoManager::runGroup(std::vector<Group>& from, std::vector<Group>& to, State state)
{
    // Taken off its stack before the actions run. Actions registered as A, B run as B, A; their
    // inverses are collected in that order, so the opposite step runs A's inverse first.
    Group group = std::move(from.back());
    from.pop_back();
    Group opposite;
    opposite.name = group.name;
    m_state = state;
    m_collecting = &opposite;
    // Actions of a group run last-registered first.
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it)
        (*it)();
    m_collecting = nullptr;
    m_state = State::idle;
    // A group whose actions registered no inverse leaves nothing to redo or undo.
    if (!opposite.actions.empty())
        to.push_back(std::move(opposite));
    emit changed();
}

void UndoManager::undo()
{
    // Ignores a nested call made by a running action.
    if (m_state != State::idle)
        return;
    closeGroup();
    if (m_undo.empty())
        return;
    emit willUndo();
    runGroup(m_undo, m_redo, State::undoing);
}

void UndoManager::redo()
{
    if (m_state != State::idle)
        return;
    closeGroup();
    if (m_redo.empty())
        return;
    emit willRedo();
    runGroup(m_redo, m_undo, State::redoing);
}

void UndoManager::removeAllActions()
{
    m_undo.clear();
    m_redo.clear();
    m_open = Group{};
    m_groupOpen = false;
    emit changed();
}

} // namespace davu
