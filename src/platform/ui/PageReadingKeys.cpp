/*
 * Maps a key press to scrolling and reports whether the key was used. Home, End, Space and the
 * page keys move along the display direction by a signed distance, which is constrained and then
 * written to both scroll bars; the arrows trigger a single step on the bar of their own axis. A
 * key held with a modifier it does not accept scrolls nothing.
 */
#include "platform/ui/PageReadingKeys.h"

#include "platform/ui/PageView.h"

#include <QScrollBar>
#include <algorithm>

namespace davu {

bool PageReadingKeys::handle(PageView& view, int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits, such as the keypad one, are dropped so that they cannot make a plain
    // key look modified.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                    | Qt::MetaModifier);
    const bool vertical = view.displayDirection() == PageDisplayDirection::Vertical;
    const QPointF origin = view.scrollOrigin();
    // A screenful less a little, so that a line at the edge is seen twice.
    const QSizeF size = QSizeF(view.viewport()->size());
    // A viewport 800 pixels long gives steps of 720; the lower bound keeps the step above zero
    // when the viewport has no size.
    const double page = std::max(1.0, (vertical ? size.height() : size.width()) * 0.9);
    const QSizeF document = view.documentSize();
    const double length = vertical ? document.height() : document.width();
    auto along = [&](double delta) {
        const QPointF o = view.constrainScrollOrigin(vertical ? QPointF(origin.x(), origin.y() + delta)
                                                              : QPointF(origin.x() + delta, origin.y()));
        view.horizontalScrollBar()->setValue(int(o.x()));
        view.verticalScrollBar()->setValue(int(o.y()));
    };
    switch (key) {
    case Qt::Key_Home:
        if (held & ~Qt::ControlModifier)
            return false;
        // The distance exceeds the whole document, so the constraint in along, not this sum,
        // decides where the view stops.
        along(-length - page);
        return true;
    case Qt::Key_End:
        if (held & ~Qt::ControlModifier)
            return false;
        along(length + page);
        return true;
    case Qt::Key_Space:
        if (held != Qt::NoModifier && held != Qt::ShiftModifier)
            return false;
        along(held == Qt::ShiftModifier ? -page : page);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (held != Qt::NoModifier)
            return false;
        along(key == Qt::Key_PageUp ? -page : page);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (held != Qt::NoModifier)
            return false;
        QScrollBar* bar = key == Qt::Key_Up || key == Qt::Key_Down ? view.verticalScrollBar()
                                                                   : view.horizontalScrollBar();
        const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
        bar->triggerAction(back ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
    default: return false;
    }
}

} // namespace davu
