#include "editor/FileReadingWait.h"

#include "editor/SVProgressLite.h"
#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QSemaphore>
#include <QShortcutEvent>
#include <QTimer>

namespace davu {

namespace {

constexpr int noteAfterMs = 400; // a wait shorter than this is not worth a note

// The keys that only move through the document, without Ctrl, Alt or Meta.
bool movesOnly(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// While the save waits, the window answers the input that moves through
// the document; the rest (clicks, typing, shortcuts, closing a window)
// would change, save or close what the save is writing, and is not taken.
class MovesOnly : public QObject {
public:
    explicit MovesOnly(QObject* parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            return !movesOnly(key->key(), key->modifiers());
        }
        case QEvent::Shortcut: {
            const QKeySequence keys = static_cast<QShortcutEvent*>(event)->key();
            return keys.count() != 1
                   || !movesOnly(keys[0].key(), keys[0].keyboardModifiers());
        }
        case QEvent::Close:
            // The window stays; closing it again once the save is over closes it.
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

void waitWhileReading(QWidget* host, const QString& note, const std::function<void()>& work)
{
    QSemaphore finished;
    QEventLoop loop;
    Dispatch::background([&work, &finished, &loop] {
        // Whatever becomes of the work, the wait ends: the loop is told
        // first, and lives until the semaphore is taken.
        struct Done {
            QSemaphore& finished;
            QEventLoop& loop;
            ~Done()
            {
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
                finished.release();
            }
        } done{finished, loop};
        work();
    });
    SVProgressLite shown;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&shown, host, &note] {
        if (host)
            shown = SVProgressLite::show(host, note);
    });
    later.start(noteAfterMs);
    // The loop may end early (the application quitting): the work, which
    // holds what is on this stack, is waited for all the same.
    if (!finished.tryAcquire()) {
        MovesOnly filter(nullptr);
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(&filter);
        loop.exec();
        finished.acquire();
    }
    shown.dismiss();
}

} // namespace davu
