// Signatures from the signature sheet placed in the middle of the current
// page: drawn strokes scaled into the signature box, typed names and
// pictures framed by their aspect ratio.
#include "editor/EditorInsertsController.h"

#include "editor/EditorDocumentSession.h"

#include "editor/InsertPlacement.h"
#include "model/AnnotationStore.h"
#include "model/ImageStorageService.h"
#include "model/ModelHelpers.h"
#include "model/SignatureAnnotation.h"
#include "signatures/SignatureCaptureViewController.h"
#include "signatures/core/SignatureFonts.h"
#include "strings/Strings.h"
#include "tools/state/EditorToolState.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>

namespace davu {

namespace {

using Kind = InsertPlacement::Kind;

// Gathers what the three kinds of signature share. AnnotationBase::fresh is assigned to the base
// part alone, so the signature's own fields keep their defaults until the caller sets them. A
// drawn signature leaves kind untouched, while typed and picture signatures set it.
SignatureAnnotation newSignature(int pageIndex, const QRectF& frame, double opacity)
{
    SignatureAnnotation signature;
    static_cast<AnnotationBase&>(signature) = AnnotationBase::fresh(pageIndex, frame);
    signature.opacity = opacity;
    signature.lineWidth = 2;
    return signature;
}

} // namespace

SignatureCaptureViewController* EditorInsertsController::presentSignatureSheet()
{
    auto* sheet = new SignatureCaptureViewController(false, m_host);
    // The sheet is handed m_host and not this controller, so it may still finish after the
    // controller has gone. The guarded pointer is then null and the result is dropped.
    QPointer<EditorInsertsController> self(this);
    sheet->onFinish = [self](const SignatureCaptureResult& result) {
        if (self)
            self->placeSignature(result);
    };
    // Deletion waits for the event loop, because this callback is called by the sheet itself.
    sheet->onDismiss = [sheet](int) { sheet->deleteLater(); };
    sheet->present(sheetWindow());
    return sheet;
}

void EditorInsertsController::placeSignature(const SignatureCaptureResult& result)
{
    if (const auto* drawn = result.draw())
        placeDrawnSignature(drawn->strokes, drawn->pointWidths, drawn->inkHex, drawn->bounds);
    else if (const auto* typed = result.text())
        placeTypedSignature(typed->text, typed->fontId, typed->inkHex);
    else if (const auto* picture = result.image())
        placeImageSignature(picture->image);
    emit toastRequested(Strings::signaturePlacedToast());
}

// The aspect is width divided by height, so callers must rule out a zero height first. The result
// is empty when there is no page to insert on.
std::optional<EditorInsertsController::Placement> EditorInsertsController::signaturePlacementRect(qreal aspect) const
{
    const auto target = insertTarget();
    if (!target)
        return std::nullopt;
    return Placement{target->pageIndex, InsertPlacement::signatureFrame(aspect, target->pageBox)};
}

void EditorInsertsController::placeDrawnSignature(const std::vector<std::vector<QPointF>>& strokes,
                                               const std::vector<std::vector<double>>& pointWidths,
                                               const QString& inkHex, const QRectF& bounds)
{
    if (strokes.empty())
        return;
    const auto target = insertTarget();
    if (!target)
        return;
    // The signature tool's defaults give the opacity here, and the colour when the sheet sent
    // none.
    const ToolDefaults defaults = m_toolState->toolDefaultsForKey(EditorTool(EditorTool::Kind::signature));
    InsertPlacement::DrawnSignature placed =
        InsertPlacement::drawnSignature(strokes, pointWidths, bounds, target->pageBox);
    SignatureAnnotation signature = newSignature(target->pageIndex, placed.frame, defaults.opacity);
    signature.color = inkHex.isEmpty() ? defaults.color : inkHex;
    // Strokes and point widths both come from the placed result, since they have to match the
    // frame computed with them. The raw input would still be in the sheet's coordinates.
    signature.strokes = std::move(placed.strokes);
    signature.pointWidths = std::move(placed.pointWidths);
    addInsertedAnnotation(AnyAnnotation(std::move(signature)));
}

void EditorInsertsController::placeTypedSignature(const QString& text, const QString& fontId, const QString& inkHex)
{
    const std::optional<QPainterPath> outline = SignatureFonts::glyphPath(text, fontId);
    if (!outline)
        return;
    // The outline serves to measure the aspect ratio and is not stored. The annotation keeps the
    // text and the font id instead.
    const QRectF box = outline->boundingRect();
    // An empty outline has a box of zero height, which would break the division below. Written
    // this way the test turns away NaN as well.
    if (!(box.height() > 0))
        return;
    // A box 240 wide and 60 high gives an aspect of 4.
    const auto placed = signaturePlacementRect(box.width() / box.height());
    if (!placed)
        return;
    const ToolDefaults defaults = m_toolState->toolDefaultsForKey(EditorTool(EditorTool::Kind::signature));
    SignatureAnnotation signature = newSignature(placed->pageIndex, placed->frame, defaults.opacity);
    signature.color = inkHex;
    signature.kind = SignatureKind::text;
    signature.text = text;
    signature.fontId = fontId;
    addInsertedAnnotation(AnyAnnotation(std::move(signature)));
}

void EditorInsertsController::placeImageSignature(const QImage& image)
{
    if (!(image.width() > 0 && image.height() > 0))
        return;
    // The cast keeps the division from being done in integers: 300 by 200 gives 1.5, not 1.
    const auto placed = signaturePlacementRect(qreal(image.width()) / image.height());
    if (!placed)
        return;
    // The PNG is named after the annotation it belongs to.
    const QUuid id = QUuid::createUuid();
    const QString fileName = id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    const QString folder = m_session.imageService->storageDirectory();
    const auto data = pngData(image);
    // QSaveFile writes to a temporary file and puts it under its real name at commit, so a failed
    // write leaves no partial PNG. Nothing is opened here yet, which lets the folder be made in
    // the condition below.
    QSaveFile file(QDir(folder).filePath(fileName));
    // The order matters: data is tested before it is dereferenced, and the folder exists before
    // the file is opened. A short write counts as a failure too.
    if (!data || !QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(*data) != data->size()
        || !file.commit())
        return;
    // Cached after the commit, so that the cache holds no name whose file failed to be written.
    m_session.imageService->cacheImage(fileName, image);
    const ToolDefaults defaults = m_toolState->toolDefaultsForKey(EditorTool(EditorTool::Kind::signature));
    SignatureAnnotation signature = newSignature(placed->pageIndex, placed->frame, defaults.opacity);
    // Replaces the id that newSignature gave, so that the annotation and its file name agree.
    signature.id = id;
    signature.color = QStringLiteral("#000000");
    signature.kind = SignatureKind::image;
    signature.imageFileName = fileName;
    addInsertedAnnotation(AnyAnnotation(std::move(signature)));
}

} // namespace davu
