#include "pageedit/TextEditCommit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace davu {

namespace {

std::shared_ptr<QTextDocument> layoutText(const TextEditCommitResult& result, double width)
{
    auto document = std::make_shared<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(result.font);
    document->setPlainText(*result.text);
    QTextCursor cursor(document.get());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(result.font);
    format.setForeground(result.color.isValid() ? result.color : QColor(Qt::black));
    cursor.mergeCharFormat(format);
    document->setTextWidth(width);
    return document;
}

using Failure = InPageEditFailure;
using EditResult = Result<QByteArray, InPageEditFailure>;

} // namespace

std::optional<PDFTextEditEngine::EditRequest> makeTextEditRequest(const PageTextBlock& block,
                                                                  const TextEditCommitResult& result)
{
    const bool hasText = result.text && !result.text->isEmpty();
    if (!block.isScanned && block.lineRects.isEmpty() && !hasText)
        return std::nullopt;
    PDFTextEditEngine::EditRequest request;
    request.pageIndex = block.pageIndex;
    if (!block.isScanned) {
        for (const QRectF& r : block.lineRects)
            request.removeRegions.append(r.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
    std::shared_ptr<QTextDocument> text;
    if (hasText) {
        const QRectF& frame = result.pageFrame;
        const double width = std::max(frame.width(), 40.0);
        text = layoutText(result, width);
        const double measured = std::ceil(text->size().height());
        const double height = std::max(frame.height(), measured + 4);
        // Page space is y up: bottom() is the top edge, which stays put.
        request.patchFrame = QRectF(frame.left(), frame.bottom() - height, width, height);
        request.patchText = text;
    }
    if (block.isScanned) {
        PDFTextEditEngine::CoverPatch cover;
        for (const QRectF& r : block.lineRects)
            cover.rects.append(r.adjusted(-2, -2, 2, 2));
        if (text && request.patchFrame.width() > 1) {
            const double textWidth = std::min(std::ceil(text->idealWidth()), request.patchFrame.width());
            const double textHeight = std::ceil(text->size().height());
            if (textWidth > 1 && textHeight > 1)
                cover.rects.append(QRectF(request.patchFrame.left() - 2,
                                          request.patchFrame.bottom() - textHeight - 2, textWidth + 4, textHeight + 4));
        }
        cover.color = block.backgroundColor.value_or(QColor(Qt::white));
        request.cover = cover;
    }
    return request;
}

InPageEditRunner::Edit textEditJob(PDFTextEditEngine::EditRequest request, std::optional<QString> password)
{
    return [request = std::move(request), password = std::move(password)](const QByteArray& bytes) -> EditResult {
        auto failure = [](const PDFTextEditEngine::Failure& f) {
            const auto* engine = std::get_if<PDFTextEditEngine::EngineError>(&f);
            const bool font = engine && *engine == PDFTextEditEngine::EngineError::fontUnsupported;
            return EditResult::failure(Failure{font ? Failure::Kind::fontUnsupported : Failure::Kind::failed,
                                               PDFTextEditEngine::description(f)});
        };
        auto opened = PDFTextEditEngine::openNormalized(bytes, password);
        if (!opened.ok())
            return failure(opened.error());
        auto applied = PDFTextEditEngine::apply(request, opened.value().data);
        if (!applied.ok())
            return failure(applied.error());
        return EditResult(applied.value());
    };
}

InPageEditRunner::Edit imageEditJob(PageImageEditAction action, PDFImageEditEngine::LocatedImage image, int pageIndex,
                                    std::optional<QString> password)
{
    return [action = std::move(action), image = std::move(image), pageIndex,
            password = std::move(password)](const QByteArray& bytes) -> EditResult {
        // A protected document is opened with its password, never without.
        auto opened = PDFTextEditEngine::openNormalized(bytes, password);
        if (!opened.ok())
            return EditResult::failure(Failure{Failure::Kind::failed, PDFTextEditEngine::description(opened.error())});
        auto applied = PDFImageEditEngine::apply(action, image.name, image.rect, pageIndex, opened.value().data);
        if (!applied.ok())
            return EditResult::failure(Failure{Failure::Kind::failed, PDFImageEditEngine::description(applied.error())});
        return EditResult(applied.value());
    };
}

} // namespace davu
