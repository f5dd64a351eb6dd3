#include "editor/FileReadingWait.h"

#include "editor/SVProgressLite.h"
#include "platform/core/Dispatch.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QTimer>

namespace davu {

namespace {

constexpr int noteAfterMs = 400; // a wait shorter than this is not worth a note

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
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        finished.acquire();
    }
    shown.dismiss();
}

} // namespace davu
