#include "doctools/ToolRun.h"

#include "doctools/OutputNaming.h"
#include "doctools/ToolRunPublishing.h"
#include "platform/core/Paths.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace davu {
namespace {

ToolEngineError writeError()
{
    return ToolEngineError::message(Strings::toolsErrWrite());
}

// Why an output could not be given the run's protection: a page its whole
// write would have emptied is named, as the engines name one.
ToolEngineError protectionError(const PdfError& error, const QString& outputName)
{
    if (error.code == PdfErrorCode::PagesUnreadable && !error.pages.isEmpty())
        return ToolEngineError::message(
            Strings::format(Strings::toolsErrPageUnreadable(), error.pages.front() + 1, outputName));
    return error.code == PdfErrorCode::WriteFailed ? ToolEngineError::platform(error.message) : writeError();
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
        // Outputs that get a password when published are plain until then:
        // they are kept in memory, so no unprotected copy reaches a disk
        // (not even one a crash leaves behind).
        const bool memory = m_options.staging == ToolStaging::memory || !m_options.protection.isNone();
        m_dir = memory ? Paths::makeMemoryFolder(QStringLiteral("tool-run"))
                       : Paths::makeTemporaryFolder(QStringLiteral("tool-run"));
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
    m_staged.push_back(StagedOutput{path, baseName, extension, false});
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
    m_staged.push_back(StagedOutput{path, name, QString(), true});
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
    for (const StagedOutput& item : m_staged)
        paths.append(item.path);
    return paths;
}

void ToolRun::addNote(const QString& text)
{
    if (!text.isEmpty())
        m_notes.append(text);
}

ToolResult<PublishedOutputs> ToolRun::publish()
{
    if (cancelled())
        return ToolResult<PublishedOutputs>::failure(ToolEngineError::cancelled());
    PublishedOutputs result;
    // Every PDF passes the protection step, however its engine wrote it:
    // plain ones are protected, protected ones checked to be protected so.
    // Other outputs (images, text, archives) stay as they are.
    bool anyFolder = false;
    for (const StagedOutput& item : m_staged) {
        if (!QFileInfo::exists(item.path))
            return ToolResult<PublishedOutputs>::failure(writeError());
        anyFolder = anyFolder || item.folder;
        if (item.folder || item.extension.toLower() != QLatin1String("pdf"))
            continue;
        if (const PdfStatus protectedNow = m_options.protection.protectFile(item.path); !protectedNow.ok())
            return ToolResult<PublishedOutputs>::failure(protectionError(protectedNow.error(), item.baseName));
        result.reprotected = result.reprotected || m_options.protection.asksForPassword();
    }
    const QString folder = m_options.outputFolder.isEmpty() ? Paths::documentsFolder() : m_options.outputFolder;
    if (anyFolder && !QDir().mkpath(folder))
        return ToolResult<PublishedOutputs>::failure(
            ToolEngineError::platform(QStringLiteral("Cannot create %1").arg(folder)));
    // A set an earlier run was stopped in the middle of publishing is
    // finished first.
    finishInterruptedPublishing(folder);
    auto published = publishSet(m_staged, folder);
    if (!published.ok())
        return ToolResult<PublishedOutputs>::failure(published.error());
    result.paths = published.value();
    m_staged.clear();
    result.notes = m_notes;
    return result;
}

} // namespace davu
