/*
 * Builds the private folder tree, points the environment variables at it through setVar, and only
 * then resets the shared settings store. The destructor puts the saved values back before its own
 * reset. Nested environments must end in reverse order of creation, since each restores what it
 * found.
 */
#include "TempEnvironment.h"

#include "platform/core/Settings.h"

#include <QDir>

namespace davu::test {

int TempEnvironment::s_depth = 0;

TempEnvironment::TempEnvironment()
{
    QDir root(m_dir.path());
    for (const char* sub : {"home", "home/Documents", "config", "data", "cache", "runtime"})
        root.mkpath(QString::fromLatin1(sub));
    // The XDG base directory specification requires the runtime folder to be accessible to its
    // owner only.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setVar("HOME", home());
    setVar("XDG_CONFIG_HOME", configHome());
    setVar("XDG_DATA_HOME", dataHome());
    setVar("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")));
    setVar("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")));
    setVar("XDG_DOCUMENTS_DIR", documents());
    // The settings store follows the new config folder, so each test starts empty.
    Settings::resetForTesting();
    ++s_depth;
}

TempEnvironment::~TempEnvironment()
{
    // With a process-wide environment and one in a fixture, the fixture's end takes the depth from
    // 2 to 1 and resets the store; the last end reaches 0 and does not.
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    // Back to the enclosing private folder. The outermost environment leaves
    // the store alone so tests never read the real user's settings.
    if (--s_depth > 0)
        Settings::resetForTesting();
}

QString TempEnvironment::home() const { return m_dir.filePath(QStringLiteral("home")); }
QString TempEnvironment::documents() const { return m_dir.filePath(QStringLiteral("home/Documents")); }
QString TempEnvironment::configHome() const { return m_dir.filePath(QStringLiteral("config")); }
QString TempEnvironment::dataHome() const { return m_dir.filePath(QStringLiteral("data")); }

void TempEnvironment::setVar(const char* name, const QString& value)
{
    const QByteArray key(name);
    // Only the first value seen is kept, so setting a name twice still restores the original;
    // nullopt marks one that was unset.
    if (!m_saved.count(key)) {
        if (qEnvironmentVariableIsSet(name))
            m_saved[key] = qgetenv(name);
        else
            m_saved[key] = std::nullopt;
    }
    qputenv(name, value.toLocal8Bit());
}

} // namespace davu::test
