#pragma once

#include "platform/gui/PageGeometry.h"

#include <QPointF>
#include <QString>
#include <Qt>

namespace davu {

// What a tool needs of the platform event behind a pointer call.
struct ToolEvent {
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // 1 for a single press, 2 for the second press of a double click, and so
    // on; 0 for moves and drags.
    int clickCount = 0;
    // Milliseconds on a monotonic clock (the platform event's timestamp).
    qint64 timestamp = 0;
    Qt::MouseButton button = Qt::NoButton;

    bool shift() const { return modifiers.testFlag(Qt::ShiftModifier); }
    bool command() const { return modifiers.testFlag(Qt::ControlModifier); }
    bool option() const { return modifiers.testFlag(Qt::AltModifier); }
    bool operator==(const ToolEvent&) const = default;
};

// One pointer event as a tool sees it. The page is the one nearest the pointer
// at the press, kept for the whole drag, so pdfPoint may lie outside its box.
struct ToolMouse {
    QPointF pdfPoint;    // page space of `page` (points, y up), not clamped
    QPointF viewPoint;   // the page view's coordinates
    QPointF canvasPoint; // the annotation canvas's coordinates; viewPoint without a canvas
    PageGeometry page;   // the page's displayed box and rotation
    int pageIndex = 0;   // 0-based; 0 when the document cannot be asked
    ToolEvent event;

    bool operator==(const ToolMouse&) const = default;
};

// A key press offered to the tool. Keys are Qt key codes; the keys the tools
// test are Qt::Key_Return, Key_Enter (keypad), Key_Backspace (the Delete key
// of the keyboard), Key_Delete (forward delete), Key_Escape and the arrows.
struct ToolKeyEvent {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
    bool isAutoRepeat = false;
    // Arrived as a shortcut (Ctrl held) before the menus saw it.
    bool isShortcut = false;
    qint64 timestamp = 0;

    bool shift() const { return modifiers.testFlag(Qt::ShiftModifier); }
    bool command() const { return modifiers.testFlag(Qt::ControlModifier); }
    bool operator==(const ToolKeyEvent&) const = default;
};

// One step of a two-finger trackpad rotation.
struct ToolRotateGesture {
    enum class Phase { began, changed, ended };
    Phase phase = Phase::changed;
    // Degrees this step, clockwise positive (the platform reports
    // counter-clockwise positive, so the value is negated on the way in).
    double rotation = 0;
    QPointF canvasPoint;
    bool shift = false;

    bool operator==(const ToolRotateGesture&) const = default;
};

} // namespace davu
