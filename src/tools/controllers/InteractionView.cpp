/*
 * Turns Qt pointer, wheel and gesture events into calls on the active tool, the editor's callbacks
 * or the page view. A left press picks and locks a page; its drags and release are measured on
 * that page, and the release drops the lock. The same press may also start a reading gesture on
 * the page text, which gets its turn after the tool. A secondary press mutes the tool until the
 * buttons are up or a left press starts afresh. The page view is held weakly and looked up at each
 * use, so it may disappear between events.
 */
#include "tools/controllers/InteractionView.h"

#include "model/AnnotationStore.h"
#include "platform/ui/PageView.h"
#include "tools/controllers/ToolController.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QStyleHints>
#include <QWheelEvent>

namespace davu {

InteractionView::InteractionView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // With no tool the pointer goes through to the views below.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

InteractionView::~InteractionView() = default;

void InteractionView::setCanvas(AnnotationCanvasView* canvas) { m_canvas = canvas; }

AnnotationCanvasView* InteractionView::canvas() const { return m_canvas; }

QAbstractScrollArea* InteractionView::enclosingScrollView() const
{
    const auto view = m_pdfView.lock();
    return view ? qobject_cast<QAbstractScrollArea*>(view->viewWidget()) : nullptr;
}

PageView* InteractionView::pageView() const
{
    const auto view = m_pdfView.lock();
    return view ? qobject_cast<PageView*>(view->viewWidget()) : nullptr;
}

// The old tool is still called here to cancel its gesture, so it must outlive this call. The new
// tool is already in place by then, so code reached from the cancel sees it as the active one.
void InteractionView::setController(ToolController* controller)
{
    ToolController* previous = m_controller;
    m_controller = controller;
    setAttribute(Qt::WA_TransparentForMouseEvents, controller == nullptr);
    if (previous == controller)
        return;
    if (previous)
        previous->cancelInteraction();
    if (m_customCursorActive) {
        unsetCursor();
        m_customCursorActive = false;
    }
}

// ---- pointer ---------------------------------------------------------------

std::optional<ToolMouse> InteractionView::toolMouse(const QPointF& position, const ToolEvent& event, bool locked)
{
    const auto view = m_pdfView.lock();
    if (!view)
        return std::nullopt;
    // The position is mapped through global coordinates only when the page view shares this
    // window; otherwise it is used as it stands.
    QWidget* viewWidget = view->viewWidget();
    const QPointF viewPoint = viewWidget && viewWidget != this && viewWidget->window() == window()
                                  ? viewWidget->mapFromGlobal(mapToGlobal(position))
                                  : position;
    int page = 0;
    // A drag that leaves its page keeps that page's coordinates, so its points stay comparable
    // with the press.
    if (locked && m_lockedPage) {
        page = *m_lockedPage;
    } else {
        const auto found = view->pageForPoint(viewPoint, true);
        if (!found)
            return std::nullopt;
        page = *found;
        m_lockedPage = page;
    }
    ToolMouse mouse;
    mouse.viewPoint = viewPoint;
    mouse.pdfPoint = view->convertPointToPage(page, viewPoint);
    // Falls back to the view point when there is no canvas in this window.
    mouse.canvasPoint = m_canvas && m_canvas->window() == window() && static_cast<QWidget*>(m_canvas.data()) != this
                            ? m_canvas->mapFromGlobal(mapToGlobal(position))
                            : viewPoint;
    mouse.page = view->pageGeometry(page);
    mouse.pageIndex = page;
    mouse.event = event;
    return mouse;
}

ToolEvent InteractionView::toolEvent(const QMouseEvent* e, int clickCount) const
{
    ToolEvent t;
    t.modifiers = e->modifiers();
    t.clickCount = clickCount;
    t.timestamp = qint64(e->timestamp());
    t.button = e->button();
    return t;
}

// Each press is compared with the one before it, not with the first. With an interval of 400 ms,
// presses in one place at 1000, 1300 and 1600 count 1, 2 and 3, and one at 2100 starts again at 1.
int InteractionView::countClick(const QMouseEvent* e)
{
    const qint64 now = qint64(e->timestamp());
    const QPointF pos = e->position();
    const QStyleHints* hints = QGuiApplication::styleHints();
    const double reach = hints ? hints->mouseDoubleClickDistance() : 5;
    const qint64 interval = hints ? hints->mouseDoubleClickInterval() : 400;
    const bool repeat = m_lastPressTime >= 0 && now - m_lastPressTime <= interval && now >= m_lastPressTime &&
                        QLineF(pos, m_lastPressPos).length() <= reach;
    m_clickCount = repeat ? m_clickCount + 1 : 1;
    m_lastPressTime = now;
    m_lastPressPos = pos;
    return m_clickCount;
}

void InteractionView::applyCursor(const ToolMouse& mouse)
{
    // The tool's own cursor wins; the link hand appears only when the tool has none and allows
    // reading.
    std::optional<QCursor> c = m_controller ? m_controller->cursor(mouse) : std::nullopt;
    if (!c && m_controller && m_controller->allowsPageReading() && overLink(mouse))
        c = QCursor(Qt::PointingHandCursor);
    if (c) {
        setCursor(*c);
        m_customCursorActive = true;
    } else if (m_customCursorActive) {
        // Unset only if a cursor was set here before.
        unsetCursor();
        m_customCursorActive = false;
    }
}

void InteractionView::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::RightButton) {
        // The secondary button opens the context menu; the tool sees nothing
        // of that gesture.
        m_swallowMouseUntilUp = true;
        if (contextMenuProvider)
            if (std::unique_ptr<QMenu> menu = contextMenuProvider(e->position().toPoint(), e->modifiers()))
                menu->exec(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_swallowMouseUntilUp = false;
    // Counted before the page lookup, so a press that finds no page still takes part in the click
    // count.
    const int clicks = countClick(e);
    const auto mouse = toolMouse(e->position(), toolEvent(e, clicks), false);
    m_pressed = true;
    if (mouse && m_controller)
        m_controller->mouseDown(*mouse);
    // Comes after mouseDown, so the tool's answer about leaving the press to the page can depend
    // on what it just did.
    startPageGesture(mouse, clicks, e->modifiers().testFlag(Qt::ShiftModifier));
    e->accept();
}

// Qt sends this event in place of the second press, so it has to be handled as a press or the tool
// would miss it.
void InteractionView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void InteractionView::mouseMoveEvent(QMouseEvent* e)
{
    // A drag counts only if its press was seen here.
    if (e->buttons() & Qt::LeftButton && m_pressed) {
        if (m_swallowMouseUntilUp)
            return;
        const auto mouse = toolMouse(e->position(), toolEvent(e, 0), true);
        if (!mouse)
            return;
        if (m_controller)
            m_controller->mouseDragged(*mouse);
        if (m_pageText.active())
            m_pageText.drag(mouse->viewPoint);
        applyCursor(*mouse);
        return;
    }
    if (e->buttons() != Qt::NoButton || !m_controller)
        return;
    if (const auto mouse = toolMouse(e->position(), toolEvent(e, 0), false)) {
        m_controller->mouseMoved(*mouse);
        applyCursor(*mouse);
    }
    // Building the hover mouse locked a page; without this reset the lock would outlast the hover.
    m_lockedPage.reset();
}

void InteractionView::mouseReleaseEvent(QMouseEvent* e)
{
    // Stays muted until the last button is up, so with two buttons held the first release does not
    // end it.
    if (m_swallowMouseUntilUp) {
        if (e->buttons() == Qt::NoButton)
            m_swallowMouseUntilUp = false;
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // Uses the count stored at the press, so press and release report the same number of clicks.
    const auto mouse = toolMouse(e->position(), toolEvent(e, m_clickCount), true);
    if (mouse && m_controller)
        m_controller->mouseUp(*mouse);
    if (m_pageText.active()) {
        const auto link = mouse ? m_pageText.release(mouse->viewPoint) : std::nullopt;
        // The gesture is closed before the link is followed, so navigation or the editor's
        // callback starts with no text drag running. Without a mouse position the gesture just
        // ends and no link is followed.
        m_pageText.cancel();
        if (link)
            followLink(*link);
    }
    m_lockedPage.reset();
}

void InteractionView::startPageGesture(const std::optional<ToolMouse>& mouse, int clickCount, bool shift)
{
    PageView* view = pageView();
    if (!view)
        return;
    if (mouse && m_controller && m_controller->leftPressToPage()) {
        m_pageText.setView(view);
        m_pageText.press(mouse->viewPoint, clickCount, shift);
        return;
    }
    // A press a tool took ends the reading selection.
    m_pageText.cancel();
    // The selection is also cleared when the press found no page or there is no tool.
    view->clearTextSelection();
}

void InteractionView::followLink(const PdfLink& link)
{
    if (link.isInternal()) {
        if (PageView* view = pageView())
            view->navigator().goToLink(link);
    } else if (onOpenExternalLink) {
        onOpenExternalLink(link.uri);
    }
}

bool InteractionView::overLink(const ToolMouse& mouse) const
{
    PageView* view = pageView();
    if (!view)
        return false;
    const auto page = view->pageForPoint(mouse.viewPoint, false);
    return page && view->cachedLinkAt(*page, view->convertPointToPage(*page, mouse.viewPoint));
}

void InteractionView::contextMenuEvent(QContextMenuEvent* e)
{
    // Mouse menus were handled at the press; this is the keyboard's menu key.
    if (e->reason() == QContextMenuEvent::Mouse) {
        e->accept();
        return;
    }
    if (contextMenuProvider)
        if (std::unique_ptr<QMenu> menu = contextMenuProvider(e->pos(), e->modifiers()))
            menu->exec(e->globalPos());
    e->accept();
}

// ---- wheel and gestures ----------------------------------------------------

void InteractionView::wheelEvent(QWheelEvent* e)
{
    // Ctrl with the wheel goes to the editor if it set a callback. Other wheel events scroll the
    // page view, and without one the event is ignored so that Qt offers it to the parent.
    if (e->modifiers().testFlag(Qt::ControlModifier) && onCommandScroll) {
        onCommandScroll(e);
        e->accept();
        return;
    }
    const auto view = m_pdfView.lock();
    if (auto* pageView = view ? qobject_cast<PageView*>(view->viewWidget()) : nullptr) {
        pageView->forwardWheelEvent(e);
        return;
    }
    e->ignore();
}

void InteractionView::handleGesture(QNativeGestureEvent* e)
{
    switch (e->gestureType()) {
    case Qt::ZoomNativeGesture: {
        if (onMagnify) {
            onMagnify(e);
        } else if (const auto view = m_pdfView.lock()) {
            // The gesture value is a relative change: a scale of 1.5 with a value of 0.1 becomes
            // 1.65, then is held within the view's limits.
            double scale = view->scaleFactor() * (1 + e->value());
            if (scale <= view->minScaleFactor())
                scale = view->minScaleFactor();
            if (scale > view->maxScaleFactor())
                scale = view->maxScaleFactor();
            view->setScaleFactor(scale);
        }
        e->accept();
        return;
    }
    case Qt::BeginNativeGesture:
    case Qt::RotateNativeGesture:
    case Qt::EndNativeGesture: {
        ToolRotateGesture g;
        g.phase = e->gestureType() == Qt::BeginNativeGesture ? ToolRotateGesture::Phase::began
                  : e->gestureType() == Qt::EndNativeGesture ? ToolRotateGesture::Phase::ended
                                                             : ToolRotateGesture::Phase::changed;
        // Begin and end carry no turn, so only the rotate steps add to the tool's total. The sign
        // is flipped from Qt's value.
        g.rotation = e->gestureType() == Qt::RotateNativeGesture ? -e->value() : 0;
        g.canvasPoint = m_canvas && m_canvas->window() == window() ? m_canvas->mapFromGlobal(e->globalPosition())
                                                                   : e->position();
        g.shift = e->modifiers().testFlag(Qt::ShiftModifier);
        // A tool that declines leaves the event ignored, and no rotation reaches it while a
        // secondary press is muting the pointer.
        if (m_controller && m_canvas && !m_swallowMouseUntilUp && m_controller->rotate(g)) {
            e->accept();
            return;
        }
        e->ignore();
        return;
    }
    default:
        e->ignore();
    }
}

bool InteractionView::event(QEvent* e)
{
    // QWidget has no separate handler for native gestures, so they are caught here. The result
    // follows the accepted flag set by the handler.
    if (e->type() == QEvent::NativeGesture) {
        handleGesture(static_cast<QNativeGestureEvent*>(e));
        return e->isAccepted();
    }
    // Qt sends this before it matches shortcuts; an unused key goes on to the default handling.
    if (e->type() == QEvent::ShortcutOverride) {
        if (handleShortcut(static_cast<QKeyEvent*>(e)))
            return true;
    }
    return QWidget::event(e);
}

} // namespace davu
