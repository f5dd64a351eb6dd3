/*
 * Finds a module's shared library, loads it at most once per process and looks up symbols in it.
 * entry asks load for a module it has not seen, and load walks folders() in order; the outcome,
 * good or bad, stays in one map guarded by one mutex. Handles are never closed, so the pointers
 * handed out stay valid.
 */
#include "platform/core/PlatformModule.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <dlfcn.h>

#include <mutex>

namespace davu {

namespace {

// Exactly one side is meaningful: a handle, or the error that explains its absence.
struct Loaded {
    void* handle = nullptr;
    QString error;
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

Loaded load(const char* module)
{
    QStringList tried;
    for (const QString& folder : PlatformModule::folders()) {
        const QString path = folder + QStringLiteral("/lib%1.so").arg(QLatin1String(module));
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        // Local: the module's libraries stay out of every other lookup.
        if (void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            return {handle, {}};
        // The first folder that has the file decides: if it does not load, later folders are not
        // tried.
        return {nullptr, QString::fromLocal8Bit(dlerror())};
    }
    return {nullptr, QStringLiteral("module %1 not found in %2").arg(QLatin1String(module), tried.join(QStringLiteral(", ")))};
}

} // namespace

QStringList PlatformModule::folders()
{
    QStringList out;
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!program.isEmpty())
        out << QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/" DAVU_MODULE_RELATIVE_DIR));
    const QString built = QStringLiteral(DAVU_MODULE_BUILD_DIR);
    if (!out.contains(built))
        out << built;
    return out;
}

void* PlatformModule::entry(const char* module, const char* symbol, QString* error)
{
    static QHash<QByteArray, Loaded> modules;
    // Held through the load as well, so two threads asking for the same module cannot both load
    // it.
    std::lock_guard<std::mutex> guard(lock());
    auto it = modules.find(module);
    if (it == modules.end()) {
        it = modules.insert(module, load(module)); // a failure is remembered too
        if (!it->handle)
            davuLog("[Module]", "%s: %s", module, qPrintable(it->error));
    }
    void* found = it->handle ? dlsym(it->handle, symbol) : nullptr;
    if (!found && error)
        *error = it->handle ? QStringLiteral("%1 has no %2").arg(QLatin1String(module), QLatin1String(symbol)) : it->error;
    return found;
}

} // namespace davu
