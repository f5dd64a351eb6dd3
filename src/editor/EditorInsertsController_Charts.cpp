// Charts from the tools: the template gallery and the builder, and the chart
// annotation they make or change, each with a freshly rendered picture.
#include "editor/EditorInsertsController.h"

#include "editor/EditorDocumentSession.h"

#include "charts/ChartBuilderSheetController.h"
#include "charts/ChartGallerySheetController.h"
#include "charts/ChartRenderer.h"
#include "model/AnnotationStore.h"
#include "model/ChartAnnotation.h"
#include "model/ImageStorageService.h"
#include "model/ModelHelpers.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>

namespace davu {

namespace {

// Chart pictures are drawn at three pixels per point.
constexpr qreal chartImageScale = 3;

// Renders the chart and stores it under a new name (never the name of an
// earlier rendering, so no cached picture goes stale); none on failure.
std::optional<QString> storeChartImage(ImageStorageService& images, const ChartSpec& spec, QSizeF size)
{
    const QImage picture = renderChartImage(spec, size.width(), size.height(), chartImageScale);
    const auto data = picture.isNull() ? std::nullopt : pngData(picture);
    if (!data)
        return std::nullopt;
    const QString fileName = Paths::newUuidString() + QStringLiteral(".png");
    const QString folder = images.storageDirectory();
    QSaveFile file(QDir(folder).filePath(fileName));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(*data) != data->size()
        || !file.commit())
        return std::nullopt;
    images.cacheImage(fileName, picture);
    return fileName;
}

} // namespace

DSSheetController* EditorInsertsController::openChartEditor(const std::optional<ChartAnnotation>& chart)
{
    QPointer<EditorInsertsController> self(this);
    if (chart) {
        // A locked chart opens too: only its picture changes, never its frame.
        auto* builder = new ChartBuilderSheetController(chart->spec, ChartBuilderMode::edit(chart->id));
        builder->setParent(m_host);
        builder->onFinish = [self](const ChartSpec& spec, const ChartBuilderMode& mode) {
            if (self)
                self->finishChartBuilder(spec, mode);
        };
        builder->onDismiss = [builder](int) { builder->deleteLater(); };
        builder->present(sheetWindow());
        return builder;
    }
    auto* gallery = new ChartGallerySheetController();
    gallery->setParent(m_host);
    gallery->onPick = [self](const ChartSpec& spec) {
        // The builder opens on the next turn, once the gallery has gone.
        Dispatch::toMain(self.data(), [self, spec] {
            if (self)
                self->openChartBuilder(spec);
        });
    };
    gallery->onDismiss = [gallery](int) { gallery->deleteLater(); };
    gallery->present(sheetWindow());
    return gallery;
}

ChartBuilderSheetController* EditorInsertsController::openChartBuilder(const ChartSpec& spec)
{
    auto* builder = new ChartBuilderSheetController(spec, ChartBuilderMode::create());
    builder->setParent(m_host);
    QPointer<EditorInsertsController> self(this);
    builder->onFinish = [self](const ChartSpec& result, const ChartBuilderMode& mode) {
        if (self)
            self->finishChartBuilder(result, mode);
    };
    builder->onDismiss = [builder](int) { builder->deleteLater(); };
    builder->present(sheetWindow());
    return builder;
}

void EditorInsertsController::finishChartBuilder(const ChartSpec& spec, const ChartBuilderMode& mode)
{
    if (mode.editedChart)
        updateChart(*mode.editedChart, spec);
    else
        insertChart(spec);
    emit toolWanted(EditorTool(EditorTool::Kind::select));
    // The selection's listeners hear about the chart once more.
    if (const std::optional<QUuid> selected = store().selectedAnnotationID())
        store().select(*selected);
}

void EditorInsertsController::insertChart(const ChartSpec& spec)
{
    const auto target = insertTarget();
    if (!target)
        return;
    const qreal width = std::min(0.6 * target->pageBox.width(), qreal(520));
    const QSizeF size(width, width * 2 / 3);
    const std::optional<QString> fileName = storeChartImage(*m_session.imageService, spec, size);
    if (!fileName)
        return;
    const QPointF middle = target->pageBox.center();
    ChartAnnotation chart;
    static_cast<AnnotationBase&>(chart) = AnnotationBase::fresh(
        target->pageIndex, QRectF(middle.x() - size.width() / 2, middle.y() - size.height() / 2, size.width(),
                                  size.height()));
    chart.color = QStringLiteral("#000000");
    chart.spec = spec;
    chart.imageFileName = *fileName;
    chart.originalSize = size;
    const QUuid id = chart.id;
    store().addAnnotation(AnyAnnotation(std::move(chart)));
    store().select(id);
}

void EditorInsertsController::updateChart(const QUuid& id, const ChartSpec& spec)
{
    const std::optional<AnyAnnotation> found = store().annotationWithID(id);
    const ChartAnnotation* chart = found ? found->as<ChartAnnotation>() : nullptr;
    if (!chart || chart->spec == spec)
        return;
    QSizeF size = chart->bounds.size();
    if (size.width() == 0 && size.height() == 0)
        size = QSizeF(480, 320);
    const std::optional<QString> fileName = storeChartImage(*m_session.imageService, spec, size);
    if (!fileName)
        return;
    // One undo step puts the previous description and picture back; the
    // previous picture file stays for it.
    store().modifyAnnotation<ChartAnnotation>(id, [&](ChartAnnotation& edited) {
        edited.spec = spec;
        edited.imageFileName = *fileName;
    });
    store().select(id);
}

} // namespace davu
