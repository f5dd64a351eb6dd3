// The selection saved as a PNG picture, and the selected vertex deleted.
#include "app/EditorViewController.h"
#include "app/EditorEditCommands.h"

#include "model/AnnotationStore.h"
#include "model/ImageStorageService.h"
#include "model/ModelHelpers.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"
#include "render/AnnotationImageExporter.h"
#include "render/CanvasExportDrawer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace davu {

// Saves the selected annotations as a PNG, replaces the picture of an image annotation and deletes
// the selected vertex. saveSelectionAsImage renders the selection, asks for a path starting from
// proposedImageFileName and records the saved name in m_savedImageNames, which later proposals
// skip. replaceImage loads the chosen picture and leaves the rest to storeReplacementImage, which
// writes the file before the store refers to it. chooseImagePath and chooseReplacementImage, when
// set, take the place of the file dialogs. A failed export or replacement ends in a toast, a
// cancelled dialog in a silent return.
QString EditorViewController::proposedImageFileName() const
{
    QString base = QStringLiteral("Davu ROR");
    QString folder;
    const QString path = pdfFileURL();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // Only the last suffix is cut: "a.b.pdf" gives "a.b". A file named just ".pdf" has an
        // empty base, so its whole name is used.
        if (!info.fileName().isEmpty())
            base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        folder = info.absolutePath();
    }
    // The first free number wins: if number 1 exists beside the document and number 2 was saved
    // earlier, 3 is proposed. Without a document path there is no folder to look in, and only the
    // recorded names count.
    for (int n = 1; n <= 9999; ++n) {
        const QString candidate = Strings::format(Strings::selectionImageFileName(), base, n) + QStringLiteral(".png");
        if (m_savedImageNames.contains(candidate))
            continue;
        if (folder.isEmpty() || !QFileInfo::exists(QDir(folder).filePath(candidate)))
            return candidate;
    }
    // Reached when all 9999 numbers are taken; the time in milliseconds then serves in place of a
    // number.
    return base + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".png");
}

void EditorViewController::saveSelectionAsImage()
{
    const auto list = m_edits->selectedAnnotations();
    const PdfDocument doc = document();
    // The first annotation decides the page for the whole selection, so its index must lie within
    // the document before doc.page is called with it.
    if (list.empty() || doc.isNull() || list.front().pageIndex() < 0 || list.front().pageIndex() >= doc.pageCount()) {
        showToast(Strings::selectionImageSaveFailed());
        return;
    }
    const qint64 page = list.front().pageIndex();
    const auto rendered = AnnotationImageExporter::render(list, doc.page(int(page)), page, PdfBox::Crop, 3,
                                                          canvasExportDrawer(m_session.imageService));
    if (!rendered || rendered->image.isNull()) {
        showToast(Strings::selectionImageSaveFailed());
        return;
    }
    const QString name = proposedImageFileName();
    const QString folder = pdfFileURL().isEmpty() ? QDir::homePath() : QFileInfo(pdfFileURL()).absolutePath();
    const QString proposed = QDir(folder).filePath(name);
    const std::optional<QString> chosen = chooseImagePath
        ? chooseImagePath(proposed)
        : [&]() -> std::optional<QString> {
              const QString picked = QFileDialog::getSaveFileName(window(), QString(), proposed,
                                                                  QStringLiteral("PNG (*.png)"));
              return picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
          }();
    if (!chosen)
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Replacing a file the user chose: written whole or not at all.
    QSaveFile file(*chosen);
    // The tests run left to right and stop at the first failure. The picture is encoded in memory
    // first, so an encoding error comes before the file is opened, and a short write never reaches
    // commit.
    if (!rendered->image.save(&buffer, "PNG") || !file.open(QIODevice::WriteOnly) || file.write(png) != png.size()
        || !file.commit()) {
        davuLog("[Editor]", "Saving the annotation image failed: %s", qPrintable(file.errorString()));
        showToast(Strings::selectionImageSaveFailed());
        return;
    }
    const QString savedName = QFileInfo(*chosen).fileName();
    // Only the file name is kept, without its folder, so a name saved elsewhere is skipped in
    // later proposals too.
    m_savedImageNames.insert(savedName);
    showToast(Strings::format(Strings::selectionImageSavedMac(), savedName));
}

void EditorViewController::replaceImage(const ImageAnnotation& image)
{
    // Checked before the dialog, so the user does not pick a file for an image that cannot change.
    if (image.isLocked) {
        showToast(Strings::selectionLockedHint());
        return;
    }
    const std::optional<QString> chosen = chooseReplacementImage
        ? chooseReplacementImage()
        : [&]() -> std::optional<QString> {
              const QString picked = QFileDialog::getOpenFileName(
                  window(), QString(), QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic)"));
              return picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
          }();
    if (!chosen)
        return;
    const QImage picture(*chosen);
    // The picture is null when the file cannot be read or Qt has no reader for its format; HEIC,
    // for one, depends on an image plugin.
    if (picture.isNull()) {
        showToast(Strings::selectionReplaceImageFailed());
        return;
    }
    storeReplacementImage(image.id, picture);
}

bool EditorViewController::storeReplacementImage(const QUuid& id, const QImage& picture)
{
    // A new UUID gives every replacement its own file, so the old picture's file is not
    // overwritten. The name ends in .png because the picture is encoded again as PNG, whatever
    // format it came from.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    const auto data = pngData(picture);
    const QString path = QDir(m_session.imageService->storageDirectory()).filePath(name);
    QSaveFile file(path);
    // The order matters: data is tested before it is dereferenced, and the folder is created
    // before the file is opened. mkpath also succeeds when the folder already exists.
    const bool written = data && QDir().mkpath(m_session.imageService->storageDirectory())
        && file.open(QIODevice::WriteOnly) && file.write(*data) == data->size() && file.commit();
    if (!written) {
        showToast(Strings::selectionReplaceImageFailed());
        return false;
    }
    // Cached before the store changes, so a redraw set off by that change can already find the
    // picture under its new name.
    m_session.imageService->cacheImage(name, picture);
    if (!store().replaceImage(id, name, QSizeF(picture.size()))) {
        // Nothing points at the new file: it does not stay behind.
        QFile::remove(path);
        showToast(Strings::selectionReplaceImageFailed());
        return false;
    }
    store().undoManager().setActionName(Strings::selectionReplaceImage());
    return true;
}

bool EditorViewController::deleteSelectedVertex()
{
    const auto& id = store().selectedAnnotationID();
    // Stops when nothing is selected, when the selected id is no longer in the store, or when the
    // vertex index is negative, which means no vertex is selected.
    if (!id || !store().annotationWithID(*id) || store().selectedVertexIndex() < 0)
        return false;
    // The store can still refuse the deletion; the undo action is then left unnamed, and false
    // tells the caller that nothing was deleted.
    if (!store().deleteVertex(*id, store().selectedVertexIndex()))
        return false;
    store().undoManager().setActionName(Strings::selectionDeletePoint());
    return true;
}

} // namespace davu
