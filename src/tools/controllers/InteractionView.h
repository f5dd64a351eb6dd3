#pragma once

#include "tools/geometry/PageGeometryProvider.h"
#include "tools/controllers/PageTextGesture.h"
#include "tools/controllers/ToolMouse.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractScrollArea;
class QMenu;
class QNativeGestureEvent;

namespace davu {

class AnnotationCanvasView;
class AnnotationStore;
class PageView;
class ToolController;

// The transparent view over the page view and the canvas that routes pointer,
// key, wheel, pinch, rotation and context-menu events: to the active tool, to
// the editor's callbacks, to the page view's scrolling, or on to the default
// handling. With no tool it lets the pointer through to the views below.
class InteractionView : public QWidget {
    Q_OBJECT
public:
    explicit InteractionView(QWidget* parent = nullptr);
    ~InteractionView() override;

    void setPdfView(std::weak_ptr<PageGeometryProvider> view) { m_pdfView = std::move(view); }
    std::shared_ptr<PageGeometryProvider> pdfView() const { return m_pdfView.lock(); }
    void setCanvas(AnnotationCanvasView* canvas);
    AnnotationCanvasView* canvas() const;
    void setStore(std::weak_ptr<AnnotationStore> store) { m_store = std::move(store); }

    // The active tool (not owned). Changing it cancels a running gesture of
    // the select tools and restores the arrow cursor.
    ToolController* controller() const { return m_controller; }
    void setController(ToolController* controller);

    // Editor callbacks.
    std::function<void(QWheelEvent*)> onCommandScroll;
    std::function<void(QNativeGestureEvent*)> onMagnify;
    std::function<std::unique_ptr<QMenu>(const QPoint& pos, Qt::KeyboardModifiers)> contextMenuProvider;
    std::function<bool(bool toFront)> onLayerShortcut;
    // A click on a document link that leads outside the document (its
    // address as the file gives it); links inside are followed here.
    std::function<void(const QString& uri)> onOpenExternalLink;

    // The ToolMouse of a pointer at a position of this view, or none without a
    // page view or a page. Unless locked (or nothing is locked yet) it picks the
    // page nearest the pointer and locks it.
    std::optional<ToolMouse> toolMouse(const QPointF& position, const ToolEvent& event, bool locked);
    std::optional<int> lockedPageIndex() const { return m_lockedPage; }

    // Ctrl+Shift+] brings forward (true), Ctrl+Shift+[ sends back (false);
    // other modifier combinations are no layer shortcut.
    static std::optional<bool> layerShortcutDirection(int key, Qt::KeyboardModifiers modifiers);

    // Offers a key to the tool, then applies the view's own keys (Escape
    // clears the selection, Delete removes the selected annotation). True when
    // the key was used.
    bool handleKey(const ToolKeyEvent& key);

    bool customCursorActive() const { return m_customCursorActive; }

    // The page view's scroll area, which scrolls the pages under this view.
    QAbstractScrollArea* enclosingScrollView() const;
    // The page view itself, when the pages are one.
    PageView* pageView() const;

    // Turns a platform event into the tool's view of it.
    static ToolKeyEvent toolKey(const QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ToolEvent toolEvent(const QMouseEvent* event, int clickCount) const;
    int countClick(const QMouseEvent* event);
    void applyCursor(const ToolMouse& mouse);
    void handleGesture(QNativeGestureEvent* event);
    bool handleShortcut(QKeyEvent* event);
    void startPageGesture(const std::optional<ToolMouse>& mouse, int clickCount, bool shift);
    void followLink(const PdfLink& link);
    bool overLink(const ToolMouse& mouse) const;

    std::weak_ptr<PageGeometryProvider> m_pdfView;
    QPointer<AnnotationCanvasView> m_canvas;
    std::weak_ptr<AnnotationStore> m_store;
    ToolController* m_controller = nullptr;
    bool m_customCursorActive = false;
    PageTextGesture m_pageText;
    std::optional<int> m_lockedPage;
    bool m_swallowMouseUntilUp = false;
    bool m_pressed = false;
    // A key used as a shortcut: its following key press is dropped.
    std::optional<int> m_consumedShortcutKey;
    // Click counting: last press time, place and count.
    qint64 m_lastPressTime = -1;
    QPointF m_lastPressPos;
    int m_clickCount = 0;
};

} // namespace davu
