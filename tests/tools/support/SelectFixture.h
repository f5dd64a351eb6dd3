#pragma once
// The select tools driven through a real interaction view over a fake page
// view, with a canvas and a store. One letter page at scale 1 unless told
// otherwise: on an unrotated first page the page point (x, y) lies at view and
// canvas (x, 792 − y).
#include "model/AnnotationStore.h"
#include "model/UndoManager.h"
#include "tools/controllers/InteractionView.h"
#include "tools/controllers/ToolContext.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/support/FakePageGeometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

namespace davu::test {

// A kind with the box (x, y, w, h) given in canvas coordinates of an
// unrotated letter page at scale 1.
template <typename K> K boxed(double x, double y, double w, double h)
{
    K k;
    k.id = QUuid::createUuid();
    k.bounds = QRectF(x, 792 - y - h, w, h);
    k.color = QStringLiteral("#FF0000");
    return k;
}

inline ShapeAnnotation rectangleShape(double x, double y, double w, double h)
{
    auto s = boxed<ShapeAnnotation>(x, y, w, h);
    s.shapeType = ShapeType::rectangle;
    s.startPoint = s.bounds.topLeft();
    s.endPoint = s.bounds.bottomRight();
    return s;
}

template <typename Tool> struct SelectFixture {
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    std::shared_ptr<FakePageGeometry> pages;
    AnnotationCanvasView canvas;
    ToolContext context;
    Tool tool{context};
    InteractionView view;
    qint64 clock = 1000;
    int ticks = 0;

    explicit SelectFixture(std::vector<PageGeometry> geometry = {letterPage()}, double scale = 1)
        : pages(std::make_shared<FakePageGeometry>(std::move(geometry), scale)), context(store, pages, &canvas)
    {
        canvas.resize(1000, 1700);
        canvas.setStore(store);
        canvas.setToolState(context.sharedToolState());
        canvas.attach(pages);
        view.resize(1000, 1700);
        view.setPdfView(pages);
        view.setCanvas(&canvas);
        view.setStore(store);
        view.setController(&tool);
        tool.onAlignmentTick = [this] { ++ticks; };
    }

    // Starts the document with these annotations and an empty undo history.
    void load(std::vector<AnyAnnotation> list) { store->replaceAllAnnotations(std::move(list)); }
    AnyAnnotation current(const QUuid& id) const { return *store->annotationWithID(id); }
    EditorToolState& toolState() { return context.toolState(); }
    QPointF canvasOf(int page, QPointF pagePoint) const { return canvas.convertPointFromPage(page, pagePoint); }

    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods, qint64 advance = 50)
    {
        clock += advance;
        QMouseEvent e(type, p, view.mapToGlobal(p), button, buttons, mods);
        e.setTimestamp(quint64(clock));
        QApplication::sendEvent(&view, &e);
        // The event loop closes the undo group after every event.
        store->undoManager().closeGroup();
    }
    void press(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier, qint64 advance = 600)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods, advance);
    }
    void doubleClick(QPointF p) { mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, {}, 50); }
    void drag(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void release(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Press, drag in steps to the end and release there.
    void gesture(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier, int steps = 4)
    {
        press(from, mods);
        for (int i = 1; i <= steps; ++i)
            drag(from + (to - from) * (double(i) / steps), mods);
        release(to, mods);
    }
    void click(QPointF p)
    {
        press(p);
        release(p);
    }
    bool key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier, qint64 timestamp = 0)
    {
        ToolKeyEvent k;
        k.key = code;
        k.modifiers = mods;
        k.timestamp = timestamp;
        const bool used = view.handleKey(k);
        store->undoManager().closeGroup();
        return used;
    }

    // Undo steps the history holds, counted by undoing them all.
    int undoAll()
    {
        store->undoManager().closeGroup();
        int n = 0;
        while (store->undoManager().canUndo() && n < 100) {
            store->undoManager().undo();
            ++n;
        }
        return n;
    }
};

inline void expectRectNear(const QRectF& got, const QRectF& want, double tolerance = 1e-6, const char* name = "")
{
    EXPECT_NEAR(got.left(), want.left(), tolerance) << name;
    EXPECT_NEAR(got.top(), want.top(), tolerance) << name;
    EXPECT_NEAR(got.width(), want.width(), tolerance) << name;
    EXPECT_NEAR(got.height(), want.height(), tolerance) << name;
}

} // namespace davu::test
