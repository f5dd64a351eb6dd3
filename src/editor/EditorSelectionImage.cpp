/*
 * Saves the selected annotations as one PNG, and swaps the picture of an image annotation for
 * another. Saving runs from the selection through rendering, a proposed name and a chosen path to
 * an atomic write, and remembers the saved name so that later proposals skip it. Replacing reads
 * the chosen file, writes it as a new PNG into the image storage and then points the annotation at
 * it in the store. Failures end in a toast, while a cancelled dialog ends silently.
 */
#include "editor/EditorSelectionImage.h"

#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"

#include "model/AnnotationStore.h"
#include "model/ImageStorageService.h"
#include "model/ModelHelpers.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"
#include "render/AnnotationImageExporter.h"
#include "render/CanvasExportDrawer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

namespace davu {

EditorSelectionImage::EditorSelectionImage(EditorDocumentSession& session, QWidget* host)
    : m_session(session)
    , m_host(host)
{
}

void EditorSelectionImage::registerCommands(EditorCommands& commands)
{
    // The callback is tested before it is called, since calling an empty std::function throws;
    // without one the command stays unavailable.
    commands.add(
        CommandId::saveAnnotationAsImage, [this] { return selectedAnnotations && !selectedAnnotations().empty(); },
        [this] { saveSelectionAsImage(); });
}

QString EditorSelectionImage::proposedImageFileName() const
{
    QString base = QStringLiteral("Davu ROR");
    QString folder;
    const QString path = m_session.pdfFileURL;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // Only the last suffix is dropped: plan.v2.pdf gives plan.v2. A name such as .pdf has
        // nothing before its dot, so the whole file name is used.
        if (!info.fileName().isEmpty())
            base = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
        folder = info.absolutePath();
    }
    // Takes the first free number: if the names for 1 and 2 exist in the document's folder and 3
    // does not, the name for 3 is returned.
    for (int n = 1; n <= 9999; ++n) {
        const QString candidate = Strings::format(Strings::selectionImageFileName(), base, n) + QStringLiteral(".png");
        // Saved names are kept without their folder, so a number used for a picture saved
        // elsewhere is skipped here too.
        if (m_savedImageNames.contains(candidate))
            continue;
        // Without a document there is no folder to look in, and only the names already saved count
        // as taken.
        if (folder.isEmpty() || !QFileInfo::exists(QDir(folder).filePath(candidate)))
            return candidate;
    }
    // Reached when all 9999 numbers are taken; the current time in milliseconds then replaces the
    // number.
    return base + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".png");
}

void EditorSelectionImage::saveSelectionAsImage()
{
    const auto list = selectedAnnotations ? selectedAnnotations() : std::vector<AnyAnnotation>();
    const PdfDocument doc = m_session.pdfDocument;
    // The first annotation decides which page is rendered, so its index has to lie within the
    // document before doc.page is called.
    if (list.empty() || doc.isNull() || list.front().pageIndex() < 0 || list.front().pageIndex() >= doc.pageCount()) {
        emit toastRequested(Strings::selectionImageSaveFailed());
        return;
    }
    const qint64 page = list.front().pageIndex();
    const auto rendered = AnnotationImageExporter::render(list, doc.page(int(page)), page, PdfBox::Crop, 3,
                                                          canvasExportDrawer(m_session.imageService));
    if (!rendered || rendered->image.isNull()) {
        emit toastRequested(Strings::selectionImageSaveFailed());
        return;
    }
    const QString name = proposedImageFileName();
    const QString documentPath = m_session.pdfFileURL;
    const QString folder = documentPath.isEmpty() ? QDir::homePath() : QFileInfo(documentPath).absolutePath();
    const QString proposed = QDir(folder).filePath(name);
    // A set callback replaces the dialog entirely. An empty result means the user cancelled, which
    // is kept apart from failure and shows no toast.
    const std::optional<QString> chosen = chooseImagePath
        ? chooseImagePath(proposed)
        : [&]() -> std::optional<QString> {
              const QString picked = QFileDialog::getSaveFileName(m_host ? m_host->window() : nullptr, QString(),
                                                                  proposed, QStringLiteral("PNG (*.png)"));
              return picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
          }();
    if (!chosen)
        return;
    // The PNG is encoded in memory first, so a failed encoding never opens the target and the byte
    // count written can be compared with the full size.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Replacing a file the user chose: written whole or not at all.
    QSaveFile file(*chosen);
    // The order matters: each step runs only if the one before succeeded, and the target is
    // replaced at commit, so an earlier failure leaves an existing file as it was.
    if (!rendered->image.save(&buffer, "PNG") || !file.open(QIODevice::WriteOnly) || file.write(png) != png.size()
        || !file.commit()) {
        davuLog("[Editor]", "Saving the annotation image failed: %s", qPrintable(file.errorString()));
        emit toastRequested(Strings::selectionImageSaveFailed());
        return;
    }
    const QString savedName = QFileInfo(*chosen).fileName();
    // Recorded only after the commit, so a failed save does not use up its number. The name is the
    // one the user chose, which may differ from the proposal.
    m_savedImageNames.insert(savedName);
    emit toastRequested(Strings::format(Strings::selectionImageSavedMac(), savedName));
}

void EditorSelectionImage::replaceImage(const ImageAnnotation& image)
{
    if (image.isLocked) {
        emit toastRequested(Strings::selectionLockedHint());
        return;
    }
    const std::optional<QString> chosen = chooseReplacementImage
        ? chooseReplacementImage()
        : [&]() -> std::optional<QString> {
              const QString picked = QFileDialog::getOpenFileName(
                  m_host ? m_host->window() : nullptr, QString(), QString(),
                  QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic)"));
              return picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
          }();
    if (!chosen)
        return;
    // The image is null when the file cannot be read or decoded, and the annotation then keeps its
    // picture.
    const QImage picture(*chosen);
    if (picture.isNull()) {
        emit toastRequested(Strings::selectionReplaceImageFailed());
        return;
    }
    storeReplacementImage(image.id, picture);
}

bool EditorSelectionImage::storeReplacementImage(const QUuid& id, const QImage& picture)
{
    AnnotationStore& store = *m_session.store;
    // A fresh UUID names each picture, so the file of the picture being replaced is not
    // overwritten.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    const auto data = pngData(picture);
    const QString path = QDir(m_session.imageService->storageDirectory()).filePath(name);
    QSaveFile file(path);
    // The test of data guards the dereference further along, and the folder is created before the
    // file is opened in it; mkpath also succeeds when the folder exists.
    const bool written = data && QDir().mkpath(m_session.imageService->storageDirectory())
        && file.open(QIODevice::WriteOnly) && file.write(*data) == data->size() && file.commit();
    if (!written) {
        emit toastRequested(Strings::selectionReplaceImageFailed());
        return false;
    }
    // Cached under the new name before the store refers to it. The size handed to the store is in
    // pixels, so an 800 by 600 picture passes 800 by 600.
    m_session.imageService->cacheImage(name, picture);
    if (!store.replaceImage(id, name, QSizeF(picture.size()))) {
        // Nothing points at the new file: it does not stay behind.
        QFile::remove(path);
        emit toastRequested(Strings::selectionReplaceImageFailed());
        return false;
    }
    // Named only once the store has accepted the change, so a refused replacement leaves the undo
    // manager's action name alone.
    store.undoManager().setActionName(Strings::selectionReplaceImage());
    return true;
}

} // namespace davu
