/*
 * Finds the folders of the app's four stores and moves their contents there from the user's
 * documents location. Each store is handled by itself, so items left behind in one do not stop the
 * next.
 */
#include "model/StoreFolders.h"

#include "model/AnnotationStorageService.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "model/ImageStorageService.h"
#include "platform/core/FolderMove.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace davu {

QString StoreFolders::folder(const char* name)
{
    return Paths::applicationSupportSubfolder(QString::fromLatin1(name));
}

void StoreFolders::moveFromDocuments()
{
    // Not Paths::documentsFolder(): that would create a Documents folder.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a known documents location the home folder is searched instead; an empty path would
    // make the names relative to the working directory.
    if (documents.isEmpty())
        documents = QDir::homePath();
    for (const char* name : {AnnotationStorageService::folderName, ImageStorageService::folderName,
                             AudioStorageService::folderName, AttachmentStorageService::folderName}) {
        const QString old = QDir(documents).filePath(QString::fromLatin1(name));
        // Tested before folder is called, so a store with nothing to move does not get its new
        // folder created here.
        if (!QFileInfo(old).isDir())
            continue;
        const FolderMove::Outcome outcome = FolderMove::moveContents(old, folder(name));
        davuLog("[Files]", "Moved %d item(s) of %s out of Documents, %d left there", outcome.moved, name, outcome.left);
    }
}

} // namespace davu
