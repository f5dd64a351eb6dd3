#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace davu {

// Undo history grouped by user operation. Every registration made while one pass of the
// event loop runs joins one group; the group closes when control returns to the loop
// (closeGroup() closes it at once, for tests and for callers that need a boundary).
// An action registered while undoing lands on the redo stack, while redoing on the
// undo stack, and otherwise clears the redo stack.
class UndoManager : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    void registerUndo(Action action);
    // Names the open group (or, when none is open, the last closed one).
    void setActionName(const QString& name);

    bool canUndo() const;
    bool canRedo() const;
    bool isUndoing() const { return m_state == State::undoing; }
    bool isRedoing() const { return m_state == State::redoing; }
    QString undoActionName() const;
    QString redoActionName() const;

    void undo();
    void redo();
    void closeGroup();
    void removeAllActions();

signals:
    // Sent synchronously before the actions of an undo or redo run.
    void willUndo();
    void willRedo();
    // The undo or redo availability or titles may have changed.
    void changed();

private:
    struct Group {
        std::vector<Action> actions;
        QString name;
    };
    enum class State { idle, undoing, redoing };

    void scheduleClose();
    void runGroup(std::vector<Group>& from, std::vector<Group>& to, State state);

    std::vector<Group> m_undo;
    std::vector<Group> m_redo;
    Group m_open;
    bool m_groupOpen = false;
    bool m_closeScheduled = false;
    State m_state = State::idle;
    Group* m_collecting = nullptr;
};

} // namespace davu
