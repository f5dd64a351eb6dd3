/*
 * Finds free names for results by numbering them, and creates the file or folder under that name
 * when it has to be held. The reserving functions try a name, create it in a way that fails if it
 * exists, and move on to the next number when someone else was faster. An empty folder means the
 * documents folder.
 */
#include "doctools/OutputNaming.h"

#include "platform/core/Paths.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace davu {
namespace {

QString folderOrDocuments(const QString& folder)
{
    return folder.isEmpty() ? Paths::documentsFolder() : folder;
}

QString candidate(const QString& folder, const QString& base, const QString& extension, int n)
{
    // "Report" with "pdf" gives "Report.pdf" for n = 1 and "Report (2).pdf" for n = 2. The number
    // is filled into the suffix alone, so a percent sign in base stays untouched.
    const QString stem = n < 2 ? base : base + QStringLiteral(" (%1)").arg(n);
    return QDir(folder).filePath(extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension);
}

bool itemExists(const QString& path)
{
    // A dangling symbolic link is an item too.
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test.
    return info.exists() || info.isSymLink();
}

// The tries end long before this; a folder with this many namesakes is not
// one we keep filling.
constexpr int maxNumber = 100000;

} // namespace

// Only looks and creates nothing, so the name may be taken before it is used; reserveOutputFile
// holds it.
QString uniqueOutputURL(const QString& baseName, const QString& extension, const QString& folder)
{
    const QString dir = folderOrDocuments(folder);
    QString path = candidate(dir, baseName, extension, 1);
    for (int n = 2; itemExists(path) && n < maxNumber; ++n)
        path = candidate(dir, baseName, extension, n);
    return path;
}

ToolResult<QString> reserveOutputFile(const QString& baseName, const QString& extension, const QString& folder)
{
    const QString dir = folderOrDocuments(folder);
    for (int n = 1; n < maxNumber; ++n) {
        const QString path = candidate(dir, baseName, extension, n);
        if (itemExists(path))
            continue;
        QFile file(path);
        // NewOnly makes checking and creating one step, so an existing file is never emptied.
        // Success leaves an empty file that keeps the name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!itemExists(path)) // not a lost race: the folder refuses us
            return ToolResult<QString>::failure(ToolEngineError::platform(file.errorString()));
    }
    return ToolResult<QString>::failure(ToolEngineError::message(Strings::toolsErrWrite()));
}

ToolResult<QString> uniqueOutputFolderURL(const QString& name, const QString& parent)
{
    const QString dir = folderOrDocuments(parent);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir))
        return ToolResult<QString>::failure(ToolEngineError::platform(QStringLiteral("Cannot create %1").arg(dir)));
    for (int n = 1; n < maxNumber; ++n) {
        const QString path = candidate(dir, name, QString(), n);
        if (itemExists(path))
            continue;
        // mkdir fails when the name was taken meanwhile, so the folder is ours.
        if (QDir(dir).mkdir(QFileInfo(path).fileName()))
            return path;
        if (!itemExists(path))
            return ToolResult<QString>::failure(ToolEngineError::platform(QStringLiteral("Cannot create %1").arg(path)));
    }
    return ToolResult<QString>::failure(ToolEngineError::message(Strings::toolsErrWrite()));
}

qint64 fileSizeAtURL(const QString& path)
{
    const QFileInfo info(path);
    // A missing file counts as 0 bytes.
    return info.exists() ? qMax<qint64>(info.size(), 0) : 0;
}

QString outputBaseName(const QString& baseName, const QString& suffix)
{
    return baseName + QStringLiteral(" \u2013 ") + suffix;
}

} // namespace davu
