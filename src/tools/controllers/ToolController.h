#pragma once

#include "tools/controllers/ToolMouse.h"

#include <QCursor>
#include <optional>

namespace davu {

class ToolContext;

// The contract of every annotation tool. The interaction view turns pointer,
// key and rotation events over the pages into these calls, in this order for
// one gesture: mouseDown, then per drag step mouseDragged followed by cursor,
// then mouseUp; hover gives mouseMoved followed by cursor. A tool that does
// not override a call keeps the default: nothing, false or no cursor.
class ToolController {
public:
    explicit ToolController(ToolContext& context) : m_context(context) {}
    virtual ~ToolController() = default;
    ToolController(const ToolController&) = delete;
    ToolController& operator=(const ToolController&) = delete;

    // The context the tool was created with, for its whole life.
    ToolContext& context() const { return m_context; }

    virtual void mouseDown(const ToolMouse&) {}
    virtual void mouseDragged(const ToolMouse&) {}
    virtual void mouseUp(const ToolMouse&) {}
    virtual void mouseMoved(const ToolMouse&) {}
    // True when the tool handled the key and nothing else may act on it.
    virtual bool keyDown(const ToolKeyEvent&) { return false; }
    // The cursor to show here; none means the standard arrow.
    virtual std::optional<QCursor> cursor(const ToolMouse&) { return std::nullopt; }
    // True when the tool used this rotation step.
    virtual bool rotate(const ToolRotateGesture&) { return false; }

    // The select tools drop a running gesture when another tool is chosen;
    // others have nothing to cancel.
    virtual void cancelInteraction() {}
    // The multi-select tool deletes its multi-selection on Delete and answers
    // true; other tools leave Delete to the interaction view.
    virtual bool deleteMultiSelection() { return false; }
    // The select tool also sees Ctrl shortcuts (copy, lock…) before the menus.
    virtual bool wantsShortcutKeys() const { return false; }
    // A gesture of the tool is under way (a drag, or a trackpad rotation that
    // has been accepted): the editor keeps Undo and Redo disabled meanwhile,
    // together with the tool state's isInteracting and the store's continuous change.
    virtual bool hasOpenGesture() const { return false; }
    // Presses that the select tool does not take (no annotation under them)
    // belong to the page: text selection and the document's own links.
    // allowsPageReading tells that the tool leaves such presses at all (for
    // the hover cursor), leftPressToPage that it left the last one.
    virtual bool allowsPageReading() const { return false; }
    virtual bool leftPressToPage() const { return false; }

private:
    ToolContext& m_context;
};

} // namespace davu
