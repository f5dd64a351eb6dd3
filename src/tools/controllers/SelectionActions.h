#pragma once

#include "model/AnyAnnotation.h"

#include <QRectF>
#include <vector>

namespace davu::SelectionActions {

// The one kind-specific action of a single selection; declaration order is
// the list of all cases.
enum class Primary {
    none, editText, editChart, replaceImage, reverseArrow, deleteVertex, openNote, playAudio, viewFile, openLink,
    copyText, unlock
};

// One entry of the selection's context menu.
struct MenuEntry {
    enum class Kind {
        primary, separator, cut, copy, paste, duplicate, copyStyle, pasteStyle, align, bringToFront, sendToBack,
        lock, saveImage, deleteSelection
    };
    Kind kind = Kind::separator;
    Primary primaryAction = Primary::none; // only for Kind::primary

    static MenuEntry of(Kind kind) { return {kind, Primary::none}; }
    static MenuEntry primaryEntry(Primary p) { return {Kind::primary, p}; }
    bool operator==(const MenuEntry& other) const
    {
        return kind == other.kind && (kind != Kind::primary || primaryAction == other.primaryAction);
    }
};

// What the current selection allows.
struct State {
    Primary primary = Primary::none;
    qint64 multiCount = 0;
    bool canCopy = false;
    bool canDuplicate = false;
    bool canAlign = false;
    bool isEditable = false;
    bool hasSelection = false;
    bool operator==(const State&) const = default;
};

Primary primary(const AnyAnnotation& annotation, qint64 selectedVertexIndex);
State primaryAction(const AnyAnnotation* annotation, qint64 selectedVertexIndex);
State multiSelectionState(const std::vector<AnyAnnotation>& selected);
std::vector<MenuEntry> menuEntries(Primary primary, qint64 multiCount, bool canCopy, bool canDuplicate,
                                   bool canAlign, bool isEditable, bool hasSelection);
std::vector<MenuEntry> menuEntries(const State& state);

// The rectangle of the annotation's own geometry inside its bounds.
QRectF contentRect(const AnyAnnotation& annotation);
// A copy whose content fills target, its margins to the bounds kept.
AnyAnnotation resizeContent(const AnyAnnotation& annotation, const QRectF& target);
// A copy whose bounds become frame (when frame is at least as large as the margins).
AnyAnnotation applyFrame(const AnyAnnotation& annotation, const QRectF& frame);

} // namespace davu::SelectionActions
