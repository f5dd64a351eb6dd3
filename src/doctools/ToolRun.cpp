#include "doctools/ToolRun.h"

#include "doctools/OutputNaming.h"
#include "doctools/ToolPasswords.h"
#include "platform/core/Paths.h"
#include "strings/Strings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace davu {
namespace {

ToolEngineError writeError()
{
    return ToolEngineError::message(Strings::toolsErrWrite());
}

// Copies a folder tree into an existing empty folder, for the rare case that
// the private folder and the output folder are on different file systems.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// Moves `from` onto `to`, which this run created empty; rename(2) replaces
// an empty file or folder in one step.
bool moveOnto(const QString& from, const QString& to, bool folder)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    if (folder)
        return copyTree(from, to);
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return false;
        if (target.write(chunk) != chunk.size())
            return false;
    }
    return target.flush();
}

} // namespace

ToolRun::ToolRun() : ToolRun(Options{}) {}

ToolRun::ToolRun(Options options) : m_options(std::move(options)) {}

ToolRun::~ToolRun() = default;

void ToolRun::report(double fraction) const
{
    if (m_options.progress)
        m_options.progress(std::isfinite(fraction) ? fraction : 0.0);
}

bool ToolRun::cancelled() const
{
    return m_options.cancel && m_options.cancel->load();
}

ToolStatus ToolRun::check() const
{
    return cancelled() ? toolFailure(ToolEngineError::cancelled()) : ToolStatus();
}

ToolResult<QString> ToolRun::makeSlot()
{
    if (!m_dir) {
        m_dir = Paths::makeTemporaryFolder(QStringLiteral("tool-run"));
        if (!m_dir || !m_dir->isValid()) {
            m_dir.reset();
            return ToolResult<QString>::failure(writeError());
        }
    }
    // Numbered names keep the outputs apart; their real names are given when
    // they are published. (No folder per output: creating thousands of
    // folders costs more than writing the files.)
    return m_dir->filePath(QString::number(++m_slots));
}

ToolResult<QString> ToolRun::stageFile(const QString& baseName, const QString& extension)
{
    auto slot = makeSlot();
    if (!slot.ok())
        return slot;
    const QString path = slot.value() + QLatin1Char('.') + extension;
    m_staged.push_back({path, baseName, extension, false});
    return path;
}

ToolResult<QString> ToolRun::stageFolder(const QString& name)
{
    auto slot = makeSlot();
    if (!slot.ok())
        return slot;
    const QString path = slot.value();
    if (!QDir().mkpath(path))
        return ToolResult<QString>::failure(writeError());
    m_staged.push_back({path, name, QString(), true});
    return path;
}

void ToolRun::discardStaged(const QString& stagedPath)
{
    for (auto it = m_staged.begin(); it != m_staged.end(); ++it) {
        if (it->path == stagedPath) {
            if (it->folder)
                QDir(it->path).removeRecursively();
            else
                QFile::remove(it->path);
            m_staged.erase(it);
            return;
        }
    }
}

QStringList ToolRun::stagedPaths() const
{
    QStringList paths;
    for (const Staged& item : m_staged)
        paths.append(item.path);
    return paths;
}

// Gives the staged file its final name by a hard link, which fails rather
// than replace anything already there: the name is taken atomically, and
// nothing is flushed the way replacing a file by rename makes ext4 do.
// Empty when the name is taken; nullopt when linking is not possible here.
std::optional<bool> linkAs(const QString& from, const QString& to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return std::nullopt;
}

ToolStatus ToolRun::publishOne(const Staged& item, QStringList& published)
{
    if (!QFileInfo::exists(item.path))
        return toolFailure(writeError());
    if (!item.folder) {
        const QString folder = m_options.outputFolder.isEmpty() ? Paths::documentsFolder() : m_options.outputFolder;
        for (int n = 1; n < 100000; ++n) {
            const QString candidate = uniqueOutputURL(item.baseName, item.extension, folder);
            const auto linked = linkAs(item.path, candidate);
            if (!linked)
                break; // another file system: reserve and copy below
            if (*linked) {
                published.append(candidate);
                QFile::remove(item.path);
                return {};
            }
        }
    }
    auto reserved = item.folder ? uniqueOutputFolderURL(item.baseName, m_options.outputFolder)
                                : reserveOutputFile(item.baseName, item.extension, m_options.outputFolder);
    if (!reserved.ok())
        return toolFailure(reserved.error());
    published.append(reserved.value());
    if (!moveOnto(item.path, reserved.value(), item.folder))
        return toolFailure(ToolEngineError::platform(QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

ToolResult<PublishedOutputs> ToolRun::publish(const QString& password)
{
    if (cancelled())
        return ToolResult<PublishedOutputs>::failure(ToolEngineError::cancelled());
    PublishedOutputs result;
    QStringList files;
    for (const Staged& item : m_staged) {
        if (!item.folder)
            files.append(item.path);
    }
    auto protectedNow = reapplyPassword(password, files);
    if (!protectedNow.ok())
        return ToolResult<PublishedOutputs>::failure(protectedNow.error());
    result.reprotected = protectedNow.value();
    for (const Staged& item : m_staged) {
        const ToolStatus status = publishOne(item, result.paths);
        if (!status.ok()) {
            // Take back what this call put in the folder: all or nothing.
            for (const QString& path : result.paths) {
                if (QFileInfo(path).isDir())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
            }
            return ToolResult<PublishedOutputs>::failure(status.error());
        }
    }
    m_staged.clear();
    return result;
}

} // namespace davu
