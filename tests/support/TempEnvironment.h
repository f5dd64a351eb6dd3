#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace davu::test {

// Points HOME, the XDG folders and the Documents folder at a private temporary
// tree for as long as it lives, and restores the previous values afterwards.
// Use one per test (as a fixture member) so tests never share settings or files:
// the shared settings store is reloaded from the private config folder when the
// object is made and again, from the enclosing one, when it goes.
class TempEnvironment {
public:
    TempEnvironment();
    ~TempEnvironment();
    TempEnvironment(const TempEnvironment&) = delete;
    TempEnvironment& operator=(const TempEnvironment&) = delete;

    QString root() const { return m_dir.path(); }
    QString home() const;
    QString documents() const;
    QString configHome() const;
    QString dataHome() const;

private:
    void setVar(const char* name, const QString& value);

    static int s_depth;
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace davu::test
