/*
 * Builds the file names and alert sentences that go with copies of a document, from paths, byte
 * counts and the templates in Strings. Copy names start from documentBaseName, and the
 * size-reduction text is put together from sizeText and percentSmaller. Nothing is kept between
 * calls, but copySavedMessage asks the file system about folders.
 */
#include "editor/ExportTexts.h"

#include "strings/ByteCountText.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace davu::ExportTexts {

namespace {

const QString enDashSeparator = QStringLiteral(" \u2013 ");

} // namespace

QString documentBaseName(const QString& documentPath)
{
    if (documentPath.isEmpty())
        return Strings::toolbarUntitled();
    const QFileInfo info(documentPath);
    // "notes.v2.pdf" keeps "notes.v2": only the last extension goes.
    const QString base = info.completeBaseName();
    // A name such as ".pdf" has nothing before its last dot, so the whole file name stands in for
    // the empty base.
    return base.isEmpty() ? info.fileName() : base;
}

QString shareFileName(const QString& documentPath)
{
    const QString name = QFileInfo(documentPath).fileName();
    return name.isEmpty() ? Strings::toolbarUntitledFile() : name;
}

QString flattenedFileName(const QString& documentPath)
{
    return documentBaseName(documentPath) + enDashSeparator + Strings::toolsSuffixFlattened() + QStringLiteral(".pdf");
}

QString copySavedMessage(const QString& documentPath, const QString& copyPath)
{
    const QFileInfo copy(copyPath);
    // Canonical paths resolve symbolic links, so one folder reached by two routes still matches. A
    // folder that does not exist gives an empty path, which must not count as a match.
    const QString copyFolder = copy.absoluteDir().canonicalPath();
    if (!documentPath.isEmpty() && !copyFolder.isEmpty()
        && QFileInfo(documentPath).absoluteDir().canonicalPath() == copyFolder)
        return Strings::saveAsCopyMessage();
    QString folderName = copy.absoluteDir().dirName();
    if (folderName.isEmpty())
        folderName = copy.absolutePath(); // the root folder has no name of its own
    return Strings::format(Strings::saveAsCopyMessageFolder(), folderName);
}

QString sizeText(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("\u2014");
    return byteCountText(bytes);
}

int percentSmaller(qint64 before, qint64 after)
{
    if (before < 1)
        return 0;
    // Truncation goes towards zero: 99.6 gives 99, not 100, and growth from 1000 to 1500 bytes
    // gives -50.
    return int(std::trunc((1.0 - double(after) / double(before)) * 100.0));
}

QString reduceResultDetail(qint64 before, qint64 after, bool passwordKept)
{
    QString detail = Strings::format(Strings::toolsResultSizeDelta(), sizeText(before), sizeText(after),
                                     percentSmaller(before, after));
    if (passwordKept)
        detail += QLatin1Char('\n') + Strings::toolsResultKeptPassword();
    return detail;
}

} // namespace davu::ExportTexts
