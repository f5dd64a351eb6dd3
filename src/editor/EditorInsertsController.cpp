// Content brought in from outside the page: pictures, attached files, stamps
// and stickers from the picker, and today's date; attached files previewed.
// Inserts fail silently: a cancelled panel, an unreadable file or a missing
// page leaves the document as it was.
#include "editor/EditorInsertsController.h"
#include "platform/ui/PageView.h"

#include "editor/EditorDocumentSession.h"

#include "editor/sheets/AssetPickerViewController.h"
#include "editor/panels/FilePreviewViewController.h"
#include "editor/InsertPlacement.h"
#include "model/AnnotationStore.h"
#include "model/AttachmentStorageService.h"
#include "model/FileAttachAnnotation.h"
#include "model/FreeTextAnnotation.h"
#include "model/ImageAnnotation.h"
#include "model/ImageStorageService.h"
#include "model/ModelHelpers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Paths.h"
#include "platform/image/ImageDecode.h"
#include "platform/pdf/PdfPage.h"
#include "tools/state/EditorToolState.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

namespace davu {

namespace {

using Kind = InsertPlacement::Kind;

std::optional<QString> askForFile(QWidget* parent, const QString& filter)
{
    // A cancelled panel gives an empty string, which becomes none so that callers have one case to
    // test.
    const QString picked = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    return picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
}

// Today in the locale's medium style: the long form without the weekday,
// the month abbreviated ("Dec 13, 2026").
QString mediumDateText(const QDate& date, const QLocale& locale)
{
    // For US English "dddd, MMMM d, yyyy" loses the weekday with its comma, then becomes "MMM d,
    // yyyy".
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("dddd[,،]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    format = format.trimmed();
    // Where the weekday comes last, as in "d MMMM yyyy, dddd", removing it leaves a comma at the
    // end, which is cut here.
    while (format.endsWith(u',') || format.endsWith(u' '))
        format.chop(1);
    return locale.toString(date, format);
}

// What a picture insert prepared off the UI thread.
struct PreparedPicture {
    QImage picture;
    bool written = false;
};

// Runs off the UI thread, so it works on the values it is given and touches no controller state.
// Any failed step leaves written false, which the caller takes as no insert.
PreparedPicture preparePicture(const QString& source, const QString& folder, const QString& fileName)
{
    PreparedPicture out;
    out.picture = ImageDecode::readFile(source);
    if (out.picture.isNull())
        return out;
    const auto data = pngData(out.picture);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no partial picture under the final name.
    QSaveFile file(QDir(folder).filePath(fileName));
    // The order matters: the folder must exist before the file is opened, and a short write stops
    // the chain before commit.
    out.written = data && QDir().mkpath(folder) && file.open(QIODevice::WriteOnly)
                  && file.write(*data) == data->size() && file.commit();
    return out;
}

} // namespace

// The session and the pages are kept as references and the host as a plain pointer, so all three
// must outlive their use here.
EditorInsertsController::EditorInsertsController(EditorDocumentSession& session,
                                                 std::shared_ptr<EditorToolState> toolState, QWidget* host,
                                                 const PageView& pages)
    : m_session(session), m_toolState(std::move(toolState)), m_host(host), m_pages(pages)
{
}

AnnotationStore& EditorInsertsController::store() const
{
    return *m_session.store;
}

QWidget* EditorInsertsController::sheetWindow() const
{
    return m_host->window();
}

std::optional<EditorInsertsController::InsertTarget> EditorInsertsController::insertTarget(std::optional<int> page) const
{
    const PdfDocument pdf = m_session.pdfDocument;
    if (pdf.isNull() || pdf.pageCount() < 1)
        return std::nullopt;
    // -1 stands for no page asked for and fails the range test like any other bad index. With
    // three pages, a request for page 7 while page 1 is current gives 1.
    int index = page.value_or(-1);
    if (index < 0 || index >= pdf.pageCount())
        index = m_pages.currentPage().value_or(0);
    // The view's current page is checked against the document too, so pdf.page() gets an index
    // that exists.
    if (index < 0 || index >= pdf.pageCount())
        index = 0;
    const PdfPage target = pdf.page(index);
    if (target.isNull())
        return std::nullopt;
    return InsertTarget{index, target.mediaBox()};
}

void EditorInsertsController::addInsertedAnnotation(AnyAnnotation annotation)
{
    // The id is read first, because the annotation is moved into the store on the next line.
    const QUuid id = annotation.id();
    store().addAnnotation(std::move(annotation));
    // The tool changes before the selection is made, so that whatever the change does to the
    // selection, the new annotation ends up selected.
    emit toolWanted(EditorTool(EditorTool::Kind::select));
    store().select(id);
}

AssetPickerViewController* EditorInsertsController::presentAssetPicker(bool stickers)
{
    auto* picker = stickers ? AssetPickerViewController::makeStickerPicker(m_host)
                            : AssetPickerViewController::makeStampPicker(m_host);
    // The picker is made with the host and not with this controller, so a pick may come after the
    // controller is gone and is then ignored.
    QPointer<EditorInsertsController> self(this);
    picker->onPick = [self, stickers](const QString& name) {
        if (self)
            self->insertStampOrSticker(name, stickers);
    };
    // Called from within the picker, which therefore may not be deleted until control is back in
    // the event loop.
    picker->onDismiss = [picker](int) { picker->deleteLater(); };
    picker->present(sheetWindow());
    return picker;
}

void EditorInsertsController::insertStampOrSticker(const QString& assetName, bool isSticker)
{
    // The page is worked out when the pick is made, not when the picker was opened.
    const auto target = insertTarget();
    if (!target)
        return;
    // The opacity of whichever tool was current when the picker opened: the
    // picker's own tools are one-shot and never become current.
    const double opacity = m_toolState->currentToolDefaults().opacity;
    addInsertedAnnotation(
        InsertPlacement::makeStampOrSticker(assetName, isSticker, target->pageIndex, target->pageBox, opacity));
}

void EditorInsertsController::insertImage(QPointF point, int pageIndex, bool atPageCentre)
{
    // Nothing to ask for without a document to put the picture on.
    if (m_session.pdfDocument.isNull())
        return;
    const std::optional<QString> chosen =
        chooseInsertImage ? chooseInsertImage()
                          : askForFile(sheetWindow(), QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif "
                                                                "*.tiff *.heic *.heif)"));
    // The document is tested again because the panel runs its own event loop, during which the
    // document can be closed.
    if (!chosen || m_session.pdfDocument.isNull())
        return;
    // The PNG is named after the annotation it will belong to.
    const QUuid id = QUuid::createUuid();
    const QString fileName = id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    // The folder is read here and passed by value, so the work off the UI thread does not reach
    // into the session.
    const QString folder = m_session.imageService->storageDirectory();
    // Raised before the work starts and lowered first thing in the completion, so that inserts
    // that fail are counted down as well.
    ++m_pendingInserts;
    QPointer<EditorInsertsController> self(this);
    Dispatch::async(
        this, [source = *chosen, folder, fileName] { return preparePicture(source, folder, fileName); },
        [self, id, fileName, point, pageIndex, atPageCentre](PreparedPicture prepared) {
            if (!self)
                return;
            --self->m_pendingInserts;
            if (!prepared.written)
                return;
            self->m_session.imageService->cacheImage(fileName, prepared.picture);
            // A page that is gone falls back to the current one, still at the clicked point.
            const auto target = self->insertTarget(atPageCentre ? std::nullopt : std::optional<int>(pageIndex));
            if (!target)
                return;
            // The decoded size in pixels serves twice: it shapes the frame and is kept as the
            // picture's original size.
            const QSizeF size(prepared.picture.size());
            ImageAnnotation image;
            static_cast<AnnotationBase&>(image) = AnnotationBase::fresh(
                target->pageIndex, InsertPlacement::pictureFrame(size, atPageCentre ? std::nullopt
                                                                                    : std::optional<QPointF>(point),
                                                                 target->pageBox));
            // Must follow the assignment of the base part, which would overwrite it. It restores
            // the id the PNG was named after.
            image.id = id;
            image.color = InsertPlacement::traits(Kind::picture).color;
            image.imageFileName = fileName;
            image.originalSize = size;
            self->addInsertedAnnotation(AnyAnnotation(std::move(image)));
        });
}

void EditorInsertsController::insertAttachment()
{
    if (m_session.pdfDocument.isNull())
        return;
    const std::optional<QString> chosen = chooseAttachmentFile ? chooseAttachmentFile() : askForFile(sheetWindow(), {});
    // As with pictures, the document may have been closed while the panel was open.
    if (!chosen || m_session.pdfDocument.isNull())
        return;
    ++m_pendingInserts;
    QPointer<EditorInsertsController> self(this);
    // A large file is copied without holding up the window.
    Dispatch::async(
        this,
        [source = *chosen] { return AttachmentStorageService().importFile(source, QFileInfo(source).fileName()); },
        [self, displayName = QFileInfo(*chosen).fileName()](std::optional<std::pair<QString, qint64>> stored) {
            if (!self)
                return;
            --self->m_pendingInserts;
            // No value means the file could not be imported, and the insert ends without a
            // message.
            if (!stored)
                return;
            // Asked for once the copy is done, so the marker goes to the page that is current
            // then, even if another was current when the file was chosen.
            const auto target = self->insertTarget();
            if (!target)
                return;
            FileAttachAnnotation attachment;
            static_cast<AnnotationBase&>(attachment) =
                AnnotationBase::fresh(target->pageIndex, InsertPlacement::fixedFrame(Kind::attachment, target->pageBox));
            attachment.color = InsertPlacement::traits(Kind::attachment).color;
            // The stored name finds the copy in the attachments folder; the display name keeps the
            // last part of the path the user chose.
            attachment.fileName = stored->first;
            attachment.displayName = displayName;
            attachment.fileSize = stored->second;
            self->addInsertedAnnotation(AnyAnnotation(std::move(attachment)));
        });
}

void EditorInsertsController::insertDate()
{
    const auto target = insertTarget();
    if (!target)
        return;
    // The date tool is current here, so these are the text box family's defaults.
    const ToolDefaults defaults = m_toolState->currentToolDefaults();
    FreeTextAnnotation box;
    // This frame is provisional: it gives the box a place on the page until its text can be
    // measured.
    static_cast<AnnotationBase&>(box) =
        AnnotationBase::fresh(target->pageIndex, InsertPlacement::fixedFrame(Kind::date, target->pageBox));
    box.text = mediumDateText(QDate::currentDate(), QLocale());
    box.applyTextDefaults(defaults);
    // Set after the tool's defaults so that these values win over them.
    box.backgroundColor = std::nullopt;
    box.borderWidth = 1;
    box.autoSize = true;
    // The text, the defaults and the border have to be set by now, because the fitted size is
    // worked out from the box as it stands.
    box.bounds = InsertPlacement::dateFrame(box.fittedBounds().size(), target->pageBox);
    // Goes straight to the store, since addInsertedAnnotation would also select the box.
    store().addAnnotation(AnyAnnotation(std::move(box)));
    // The new box is left unselected.
    emit toolWanted(EditorTool(EditorTool::Kind::select));
}

FilePreviewViewController* EditorInsertsController::openFileMarker(const FileAttachAnnotation& attachment)
{
    if (!m_session.attachmentService)
        return nullptr;
    // The stored name comes from the PDF: only a bare name inside the folder.
    const std::optional<QString> path = m_session.attachmentService->pathForName(attachment.fileName);
    // Both a name that gives no path and a path that is not a regular file, such as a folder, end
    // without a preview.
    if (!path || !QFileInfo(*path).isFile())
        return nullptr;
    // The shown name is proposed when a copy is saved: only its last part.
    QString shownName = attachment.displayName;
    // "a/b\c.pdf" becomes "c.pdf". Without a separator lastIndexOf gives -1, so the cut starts at
    // 0 and keeps the whole name.
    shownName = shownName.mid(shownName.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\]"))) + 1);
    // A name that ends in a separator, such as "reports/", leaves nothing after the cut, and dots
    // alone name a folder; the stored name is shown instead.
    if (shownName.isEmpty() || shownName == QLatin1String(".") || shownName == QLatin1String(".."))
        shownName = attachment.fileName;
    auto* sheet = new FilePreviewViewController(*path, shownName, int(attachment.pageIndex), m_host);
    // The sheet is still running its own callback here, so its deletion is deferred.
    sheet->onDismiss = [sheet](int) { sheet->deleteLater(); };
    sheet->present(sheetWindow());
    return sheet;
}

} // namespace davu
