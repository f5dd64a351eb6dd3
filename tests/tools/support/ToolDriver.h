#pragma once
// Drives one tool headless through the interaction view: a real store, a
// fake page view (two letter pages, page 0 at view (0, 0), 10 points apart)
// and a canvas, with pointer events given in page points of a page.
#include "model/AnnotationStore.h"
#include "tools/controllers/InteractionView.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolController.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/support/FakePageGeometry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace davu::test {

struct ToolDriver {
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    std::shared_ptr<FakePageGeometry> pages;
    AnnotationCanvasView canvas;
    ToolContext context;
    InteractionView view;
    qint64 clock = 1000;

    explicit ToolDriver(double scale = 1)
        : pages(std::make_shared<FakePageGeometry>(std::vector<PageGeometry>{letterPage(), letterPage()}, scale)),
          context(store, pages, &canvas)
    {
        canvas.setToolState(context.sharedToolState());
        view.resize(1400, 2000);
        view.setPdfView(pages);
        view.setCanvas(&canvas);
        view.setStore(store);
    }
    ~ToolDriver() { view.setController(nullptr); }

    void use(ToolController& tool) { view.setController(&tool); }
    void useTool(EditorTool tool) { context.toolState().setCurrentTool(tool); }
    EditorToolState& toolState() { return context.toolState(); }

    // The view point of a page point.
    QPointF at(QPointF pdf, int page = 0) const { return pages->convertPointFromPage(page, pdf); }
    QPointF pdfOf(QPointF viewPoint, int page = 0) const { return pages->convertPointToPage(page, viewPoint); }

    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons, qint64 advance)
    {
        clock += advance;
        QMouseEvent e(type, p, view.mapToGlobal(p), button, buttons, Qt::NoModifier);
        e.setTimestamp(quint64(clock));
        QApplication::sendEvent(&view, &e);
    }
    // A press that never joins the press before it into a double click.
    void press(QPointF v)
    {
        send(QEvent::MouseButtonPress, v, Qt::LeftButton, Qt::LeftButton,
             QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    }
    void drag(QPointF v) { send(QEvent::MouseMove, v, Qt::NoButton, Qt::LeftButton, 16); }
    void hover(QPointF v) { send(QEvent::MouseMove, v, Qt::NoButton, Qt::NoButton, 16); }
    // The event loop would close the undo group after each event; these events
    // arrive in one pass, so the release and keys close it themselves.
    void release(QPointF v)
    {
        send(QEvent::MouseButtonRelease, v, Qt::LeftButton, Qt::NoButton, 16);
        store->undoManager().closeGroup();
    }
    void click(QPointF v)
    {
        press(v);
        release(v);
    }
    // Press, release, then a second press and release at once at the same place.
    void doubleClick(QPointF v)
    {
        click(v);
        send(QEvent::MouseButtonDblClick, v, Qt::LeftButton, Qt::LeftButton, 30);
        release(v);
    }
    // Press at a, steps in between, release at b (view points).
    void dragLine(QPointF a, QPointF b, int steps = 4)
    {
        press(a);
        for (int i = 1; i <= steps; ++i)
            drag(a + (b - a) * (double(i) / steps));
        release(b);
    }
    bool key(int k)
    {
        const bool used = view.controller()->keyDown(ToolKeyEvent{k});
        store->undoManager().closeGroup();
        return used;
    }

    template <typename K> std::vector<K> all() const
    {
        std::vector<K> out;
        for (const auto& a : store->annotations())
            if (const auto* k = a.as<K>())
                out.push_back(*k);
        return out;
    }
    int undoSteps()
    {
        int n = 0;
        while (store->undoManager().canUndo()) {
            store->undoManager().undo();
            ++n;
        }
        return n;
    }
};

} // namespace davu::test
