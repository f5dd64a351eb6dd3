/*
 * Shows measuring hints over the pages, keeps the scale chip's text in step with the document
 * scale, and runs the scale sheet that changes it. Methods read tools, annotations and scale from
 * the editor on each call, so little is cached here. The calibration flag is the main state of its
 * own: the sheet's request sets it, and the HUD keeps showing while it is on. A finished sheet
 * writes to the annotation store first, then refreshes the chip and the inspector from it. The HUD
 * must be installed before placing or refreshing it has any effect.
 */
#include "app/EditorMeasurement.h"
#include "render/MeasureMath.h"

#include "app/EditorViewController.h"
#include "design/DSLabel.h"
#include "design/ToolTileButton.h"
#include "inspector/SwatchInspectorView.h"
#include "model/AnnotationStore.h"
#include "model/MeasureAnnotation.h"
#include "strings/Strings.h"
#include "tools/MeasureHUDView.h"
#include "tools/MeasureScaleSheetController.h"
#include "tools/ToolIconID.h"

#include <QPushButton>
#include <QToolButton>

namespace davu {

namespace {
// The scale tool, measureScale, is not counted here, so choosing it alone does not bring up the
// HUD.
bool isMeasureTool(const EditorTool& tool)
{
    using K = EditorTool::Kind;
    return tool.kind == K::measureDistance || tool.kind == K::measurePerimeter || tool.kind == K::measureArea
        || tool.kind == K::measureAngle;
}
} // namespace

EditorMeasurement::EditorMeasurement(EditorViewController* editor)
    : QObject(editor)
    , m_editor(editor)
{
}

void EditorMeasurement::installMeasureHUD(QWidget* host)
{
    m_hud = new MeasureHUDView(host);
    m_hud->hide();
    m_hud->raise();
}

void EditorMeasurement::placeHUD()
{
    if (!m_hud || !m_hud->parentWidget())
        return;
    const QWidget* host = m_hud->parentWidget();
    // The size hint is capped, at 200 in height, before centring. In a host 1000 by 700, a HUD of
    // 300 by 40 lands at x 350, y 636, which leaves 24 below it.
    const QSize size = m_hud->sizeHint().boundedTo(QSize(MeasureHUDView::hudMaximumWidth, 200));
    m_hud->resize(size);
    m_hud->move((host->width() - size.width()) / 2, host->height() - size.height() - 24);
}

void EditorMeasurement::refreshMeasureHUD()
{
    if (!m_hud || !m_editor)
        return;
    const EditorTool& tool = m_editor->currentTool();
    // Calibration keeps the HUD up under a non-measuring tool too, because its button is the way
    // to cancel.
    if (!isMeasureTool(tool) && !m_calibrating) {
        m_hud->hide();
        return;
    }
    // The measure tool's live status joins here with the tool; until then the
    // HUD gives the hint for the chosen measurement.
    QString hint;
    if (m_calibrating)
        hint = Strings::measureHintCalibrate();
    else if (tool.kind == EditorTool::Kind::measureDistance)
        hint = Strings::measureHintDistance();
    else if (tool.kind == EditorTool::Kind::measureAngle)
        hint = Strings::measureHintAngle();
    else
        hint = Strings::measureHintPoly();
    m_hud->label()->setText(hint);
    m_hud->undoButton()->hide();
    m_hud->doneButton()->setVisible(m_calibrating);
    m_hud->doneButton()->setText(m_calibrating ? Strings::commonCancel() : Strings::commonDone());
    // Clearing the flag before refreshing makes the HUD fall back to the current tool's hint, or
    // hide if that tool does not measure.
    m_hud->onFinish = [this] {
        m_calibrating = false;
        refreshMeasureHUD();
    };
    // The texts and button visibility above change the size hint, so sizing and placing come after
    // them.
    m_hud->adjustSize();
    placeHUD();
    m_hud->show();
    m_hud->raise();
}

QString EditorMeasurement::scaleChipText(const MeasureScale& scale)
{
    const double r = scale.factor();
    // The first argument depends on the factor: 50 passes 1, while 2.5 passes 3.
    return QStringLiteral("1:") + formatNumber(r >= 10 ? 1 : 3, 0, r);
}

ToolTileButton* EditorMeasurement::makeMeasureScaleChip(const std::function<void()>& action)
{
    const QString text = m_editor ? scaleChipText(m_editor->store().documentMeasureScale()) : QString();
    auto* chip = new ToolTileButton(iconID(EditorTool(EditorTool::Kind::measureScale)),
                                    EditorTool(EditorTool::Kind::measureScale).displayName(), false, text,
                                    [action] { action(); });
    chip->setToolTip(text);
    // Only the chip made last is tracked, through a guarded pointer, so refreshing after its row
    // is destroyed does nothing.
    m_measureScaleButton = chip;
    return chip;
}

void EditorMeasurement::refreshMeasureScaleChip()
{
    if (!m_measureScaleButton || !m_editor)
        return;
    const QString text = scaleChipText(m_editor->store().documentMeasureScale());
    if (m_measureScaleButton->chipLabel())
        m_measureScaleButton->chipLabel()->setText(text);
    m_measureScaleButton->setToolTip(text);
}

int EditorMeasurement::measureAnnotations() const
{
    if (!m_editor)
        return 0;
    int count = 0;
    for (const AnyAnnotation& model : m_editor->store().annotations())
        count += model.is<MeasureAnnotation>() ? 1 : 0;
    return count;
}

void EditorMeasurement::warnIfSelfIntersecting(const MeasureAnnotation& measurement)
{
    // Only areas are checked; a perimeter may cross itself without a warning.
    if (m_editor && measurement.kind == MeasureKind::area && polygonSelfIntersects(measurement.vertices))
        m_editor->showToast(Strings::measureSelfIntersect());
}

void EditorMeasurement::calibrationLineDrawn(double lengthInPoints)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    if (!m_editor || !(lengthInPoints > 0))
        return;
    const AnnotationStore& store = m_editor->store();
    presentMeasureScaleSheet(new MeasureScaleSheetController(
        MeasureScaleSheetController::CalibrationMode{lengthInPoints, store.documentMeasureScale(),
                                                     measureAnnotations()},
        this));
}

void EditorMeasurement::showMeasureScaleSheet(bool forSelection)
{
    if (!m_editor)
        return;
    AnnotationStore& store = m_editor->store();
    // Document mode is the fallback: it stays when no selection was asked for, nothing is
    // selected, the ID is not found, or the selected annotation is not a measurement.
    MeasureScaleSheetController::Mode mode
        = MeasureScaleSheetController::DocumentMode{store.documentMeasureScale(), measureAnnotations()};
    if (forSelection && store.selectedAnnotationID()) {
        if (auto selected = store.annotationWithID(*store.selectedAnnotationID())) {
            if (const auto* measure = selected->as<MeasureAnnotation>())
                mode = MeasureScaleSheetController::AnnotationMode{measure->scale};
        }
    }
    presentMeasureScaleSheet(new MeasureScaleSheetController(mode, this));
}

void EditorMeasurement::presentMeasureScaleSheet(MeasureScaleSheetController* sheet)
{
    if (!m_editor || !sheet)
        return;
    // The callbacks are stored on the sheet, so they hold guarded pointers and check them before
    // touching this object or the sheet.
    QPointer<EditorMeasurement> self(this);
    QPointer<MeasureScaleSheetController> weakSheet(sheet);
    sheet->onFinish = [self, weakSheet](const MeasureScale& scale, bool applyToAll) {
        if (!self || !weakSheet || !self->m_editor)
            return;
        AnnotationStore& store = self->m_editor->store();
        // In annotation mode only the selected measurement changes and applyToAll is ignored; the
        // document and calibration modes both go to the store with it.
        if (std::holds_alternative<MeasureScaleSheetController::AnnotationMode>(weakSheet->mode())) {
            if (store.selectedAnnotationID())
                store.modifyAnnotation<MeasureAnnotation>(*store.selectedAnnotationID(), [&scale](MeasureAnnotation& m) {
                    if (m.scale == scale)
                        return;
                    m.scale = scale;
                    // Computed after the new scale is assigned, so the bounds come from the
                    // measurement as it now stands.
                    m.bounds = m.computedBounds();
                });
        } else {
            store.applyMeasureScale(scale, applyToAll);
        }
        self->refreshMeasureScaleChip();
        if (self->m_editor->inspector())
            self->m_editor->inspector()->reload();
    };
    sheet->onRequestCalibration = [self] {
        // Calibration drags are taken by the measure tool once it exists.
        if (!self || !self->m_editor)
            return;
        self->m_editor->store().select(std::nullopt);
        // Set before the tool is activated, so a HUD refresh during activation already sees
        // calibration. A measuring tool that is already active is kept, which is why the HUD is
        // also refreshed explicitly below.
        self->m_calibrating = true;
        if (!isMeasureTool(self->m_editor->currentTool()))
            self->m_editor->activateTool(EditorTool(EditorTool::Kind::measureDistance));
        self->refreshMeasureHUD();
    };
    sheet->onDismiss = [weakSheet](int) {
        // Deletion is deferred to the event loop because this callback belongs to the sheet being
        // dismissed.
        if (weakSheet)
            weakSheet->deleteLater();
    };
    sheet->present(m_editor->window());
}

} // namespace davu
