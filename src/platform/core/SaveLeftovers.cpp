#include "SaveLeftovers.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace davu {

namespace {

const QString replacementMark = QStringLiteral(".davu-save-");
const QString snapshotPrefix = QStringLiteral(".davu-snapshot-");

// A save that has just renamed its own copy over its file (a nested save)
// holds nothing for a moment: files this young are left alone.
constexpr qint64 youngestLeftoverSeconds = 60;

// Taken when nobody holds the file; the descriptor is closed either way.
bool isHeld(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return true; // cannot tell: leave it
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace

QString SaveLeftovers::replacementTemplate(const QString& folder, const QString& fileName)
{
    return folder + QStringLiteral("/.") + fileName + replacementMark + QStringLiteral("XXXXXX");
}

QString SaveLeftovers::snapshotTemplate(const QString& folder)
{
    return folder + QLatin1Char('/') + snapshotPrefix + QStringLiteral("XXXXXX.pdf");
}

bool SaveLeftovers::isLeftoverName(const QString& fileName)
{
    // QTemporaryFile puts six letters or digits in place of the Xs.
    static const QRegularExpression replacement(QStringLiteral("^\\..+\\.davu-save-[A-Za-z0-9]{6}$"));
    static const QRegularExpression snapshot(QStringLiteral("^\\.davu-snapshot-[A-Za-z0-9]{6}\\.pdf$"));
    return replacement.match(fileName).hasMatch() || snapshot.match(fileName).hasMatch();
}

void SaveLeftovers::holdWhileOpen(const QFile& file)
{
    if (file.handle() >= 0)
        ::flock(file.handle(), LOCK_EX | LOCK_NB);
}

int SaveLeftovers::removeFrom(const QString& folder)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!isLeftoverName(name))
            continue;
        const QString path = dir.filePath(name);
        const QDateTime changed = QFileInfo(path).lastModified();
        if (changed.isValid() && changed.secsTo(QDateTime::currentDateTime()) < youngestLeftoverSeconds)
            continue;
        if (!isHeld(path) && QFile::remove(path))
            ++removed;
    }
    return removed;
}

} // namespace davu
