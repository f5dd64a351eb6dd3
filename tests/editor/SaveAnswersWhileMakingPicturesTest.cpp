// A save whose sidecar names pictures nobody made yet (thousands after a
// large import) makes them off the UI thread, and the window answers
// meanwhile: scrolling and the keys that page through the document reach it
// while the pictures are made; a click, another save's keys or closing the
// window are not taken while the save runs.
#include "doctools/BlankDocument.h"
#include "editor/EditorSaveController.h"
#include "model/PendingPictures.h"

#include "editor/ShownEditor.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QSemaphore>
#include <QUuid>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <atomic>

using namespace davu;

namespace {

// What reached the window while the save ran, as its widgets see it.
struct Reached : QObject {
    bool saving = false;
    bool pageDown = false;
    bool wheel = false;
    bool press = false;
    bool secondSave = false;
    bool closed = false;
    // Opened once the keys and the wheel reached the window.
    QSemaphore* gate = nullptr;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!saving)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_PageDown)
                pageDown = true;
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_S)
                secondSave = true;
            break;
        case QEvent::Shortcut:
            if (static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_PageDown))
                pageDown = true;
            else
                secondSave = true;
            break;
        case QEvent::Wheel:
            wheel = true;
            break;
        case QEvent::MouseButtonPress:
            press = true;
            break;
        case QEvent::Close:
            closed = true;
            break;
        default:
            break;
        }
        if (pageDown && wheel && gate) {
            gate->release();
            gate = nullptr;
        }
        return false;
    }
};

} // namespace

TEST(SaveAnswersWhileMakingPictures, TheWindowScrollsAndPagesButTakesNoCommandWhileThePicturesAreMade)
{
    test::TempEnvironment env;
    test::ShownEditor shown;
    const QString path = QDir(env.root()).filePath(QStringLiteral("blank.pdf"));
    shown.open(path, BlankDocument::blankPdfData(QSizeF(612, 792)));
    EditorViewController& editor = *shown.editor;

    // A picture promised as an import promises it, drawn only once the
    // window has answered what came meanwhile: the gate is the test's.
    QSemaphore gate;
    std::atomic_bool drawn = false;
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    // Input posted while the save waits: a click on the canvas, another
    // save's keys, closing the window, then a page down and a turn of the
    // wheel on the pages.
    QWidget* canvas = shown.overlay();
    QWidget* pages = shown.pages();
    const auto bringInput = [&editor, canvas, pages] {
        const QPointF middle(canvas->width() / 2.0, canvas->height() / 2.0);
        const QPointF global = canvas->mapToGlobal(middle);
        QCoreApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonPress, middle, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(pages, new QKeyEvent(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier));
        QCoreApplication::postEvent(&editor, new QCloseEvent);
        QCoreApplication::postEvent(pages, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
        QCoreApplication::postEvent(pages, new QWheelEvent(middle, global, QPoint(), QPoint(0, -120), Qt::NoButton,
                                                           Qt::NoModifier, Qt::NoScrollPhase, false));
    };
    PendingPictures::promise(name, [&gate, &drawn, bringInput] {
        // Made on the UI thread, as the window's own input is.
        QMetaObject::invokeMethod(qApp, bringInput, Qt::QueuedConnection);
        gate.acquire();
        drawn = true;
        QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        return std::optional<QImage>(picture);
    });
    ImageAnnotation image;
    static_cast<AnnotationBase&>(image) = AnnotationBase::fresh(0, QRectF(100, 100, 100, 100));
    image.imageFileName = name;
    image.originalSize = QSizeF(16, 16);
    editor.store().addAnnotations({AnyAnnotation(image)});

    Reached reached;
    reached.gate = &gate;
    qApp->installEventFilter(&reached);
    // Whatever the test meets, the picture's drawing is let go of.
    struct Opens {
        QSemaphore& gate;
        ~Opens() { gate.release(); }
    } opens{gate};
    reached.saving = true;
    const SaveStatus saved = editor.saveController().saveCommand();
    // What was held back until now would arrive now.
    QCoreApplication::processEvents();
    reached.saving = false;
    qApp->removeEventFilter(&reached);

    EXPECT_TRUE(saved.ok());
    EXPECT_TRUE(drawn);
    EXPECT_FALSE(PendingPictures::isPending(name));
    EXPECT_TRUE(QFileInfo::exists(QDir(editor.session().imageService->storageDirectory()).filePath(name)));
    // Answered while the picture waited for it.
    EXPECT_TRUE(reached.pageDown);
    EXPECT_TRUE(reached.wheel);
    // Not taken while the save ran, nor after it.
    EXPECT_FALSE(reached.press);
    EXPECT_FALSE(reached.secondSave);
    EXPECT_FALSE(reached.closed);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(editor.hasEdits());
    PendingPictures::forget(name);
}
