// Content brought in from outside the page: stamps and stickers from the
// picker; attached files previewed.
#include "app/EditorViewController.h"

#include "editor/AssetPickerViewController.h"
#include "editor/FilePreviewViewController.h"
#include "editor/StampStickerPlacement.h"
#include "model/AnnotationStore.h"
#include "model/AttachmentStorageService.h"
#include "model/FileAttachAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"
#include "tools/EditorToolState.h"

#include <QFileInfo>
#include <QPointer>

namespace davu {

AssetPickerViewController* EditorViewController::presentAssetPicker(bool stickers)
{
    auto* picker = stickers ? AssetPickerViewController::makeStickerPicker(this)
                            : AssetPickerViewController::makeStampPicker(this);
    QPointer<EditorViewController> self(this);
    picker->onPick = [self, stickers](const QString& name) {
        if (self)
            self->insertStampOrSticker(name, stickers);
    };
    picker->onDismiss = [picker](int) { picker->deleteLater(); };
    picker->present(window());
    return picker;
}

void EditorViewController::insertStampOrSticker(const QString& assetName, bool isSticker)
{
    const PdfDocument pdf = document();
    if (pdf.isNull() || pdf.pageCount() < 1)
        return;
    int index = m_pageView->currentPage().value_or(0);
    if (index < 0 || index >= pdf.pageCount())
        index = 0;
    const PdfPage page = pdf.page(index);
    if (page.isNull())
        return;
    // The opacity of whichever tool was current when the picker opened: the
    // picker's own tools are one-shot and never become current.
    const double opacity = m_toolState->currentToolDefaults().opacity;
    AnyAnnotation annotation = StampStickerPlacement::make(assetName, isSticker, index, page.mediaBox(), opacity);
    const QUuid id = annotation.id();
    store().addAnnotation(std::move(annotation));
    activateTool(EditorTool(EditorTool::Kind::select));
    store().select(id);
}

FilePreviewViewController* EditorViewController::openFileMarker(const FileAttachAnnotation& attachment)
{
    if (!m_session.attachmentService)
        return nullptr;
    // The stored name comes from the PDF: only a bare name inside the folder.
    const std::optional<QString> path = m_session.attachmentService->pathForName(attachment.fileName);
    if (!path || !QFileInfo(*path).isFile())
        return nullptr;
    auto* sheet = new FilePreviewViewController(*path, attachment.displayName, int(attachment.pageIndex), this);
    sheet->onDismiss = [sheet](int) { sheet->deleteLater(); };
    sheet->present(window());
    return sheet;
}

} // namespace davu
