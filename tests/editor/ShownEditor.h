#pragma once
// An editor on a real file, shown in an offscreen window, with the pointer
// and keys sent to its interaction view as a user's would arrive.
#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"
#include "platform/ui/PageView.h"
#include "tools/controllers/InteractionView.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace davu::test {

struct ShownEditor {
    std::unique_ptr<EditorViewController> editor;
    qint64 clock = 1000;

    // Writes bytes to path and opens them as the window controller does.
    void open(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        editor = std::make_unique<EditorViewController>();
        auto opened = PdfDocument::openFile(path);
        ASSERT_TRUE(opened.ok());
        editor->loader().setPendingDocument(std::move(opened).value());
        editor->setPdfFileURL(path);
        editor->loader().loadPendingDocument();
        editor->resize(1200, 820);
        editor->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The annotations arrive after the first page is shown; a test that
        // changed the store before then would see its change replaced.
        test::waitFor([this] { return editor->loader().isLoaded(); });
    }

    PageView* pages() const { return editor->pageView(); }
    InteractionView* overlay() const { return editor->interaction(); }

    // A point of a page (page space) in the overlay's coordinates.
    QPointF onPage(QPointF pagePoint, int page = 0) const
    {
        const QPointF inView = pages()->convertPointFromPage(page, pagePoint);
        return overlay()->mapFromGlobal(pages()->mapToGlobal(inView));
    }

    // Presses more than a double-click interval apart unless told otherwise.
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier, qint64 advance = 600)
    {
        clock += advance;
        QMouseEvent e(type, p, overlay()->mapToGlobal(p), button, buttons, mods);
        e.setTimestamp(quint64(clock));
        QApplication::sendEvent(overlay(), &e);
    }
    void press(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier, qint64 advance = 600)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods, advance);
    }
    void move(QPointF p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, {}, 10); }
    void hover(QPointF p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, {}, 10); }
    void release(QPointF p) { mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, {}, 10); }
    void click(QPointF p, qint64 advance = 600)
    {
        press(p, Qt::NoModifier, advance);
        release(p);
    }
    void dragAcross(QPointF from, QPointF to)
    {
        press(from);
        for (int step = 1; step <= 4; ++step)
            move(from + (to - from) * step / 4.0);
        release(to);
    }
    void key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, code, mods, code == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(overlay(), &e);
    }
};

} // namespace davu::test
