#include "Dispatch.h"

#include "Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>

#include <exception>

namespace davu {

QThreadPool& Dispatch::globalPool()
{
    return *QThreadPool::globalInstance();
}

bool Dispatch::runGuarded(const char* tag, const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        davuLog(tag, "Work item failed: %s", e.what());
    } catch (...) {
        davuLog(tag, "Work item failed with an unknown exception");
    }
    return false;
}

void Dispatch::background(std::function<void()> work)
{
    globalPool().start(QRunnable::create([work = std::move(work)] { runGuarded("[Dispatch]", work); }));
}

void Dispatch::toMainChecked(const QPointer<QObject>& guard, bool guarded, std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Posted to the application object so it runs on the UI thread whatever
    // thread the guard lives in; the guard is checked when the call runs.
    QMetaObject::invokeMethod(
        app,
        [guard, guarded, fn = std::move(fn)] {
            if (guarded && guard.isNull())
                return;
            runGuarded("[Dispatch]", fn);
        },
        Qt::QueuedConnection);
}

void Dispatch::toMain(QObject* guard, std::function<void()> fn)
{
    toMainChecked(QPointer<QObject>(guard), guard != nullptr, std::move(fn));
}

} // namespace davu
