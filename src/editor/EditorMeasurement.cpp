/*
 * Keeps the measuring HUD, the scale chip and the scale sheet in step with the current tool and
 * the document's scale. The tool is reached through the activation, so until setActivation has
 * been called the HUD does not refresh and calibration does not start. Calibration goes in a
 * circle: the sheet asks for it, the tool is put in calibrate mode, and the drawn line comes back
 * and opens a new sheet with its length. Meanwhile m_calibrating decides what the HUD says and
 * what its done button does. Chosen scales go to the annotation store, and scaleApplied then tells
 * the listeners.
 */
#include "editor/EditorMeasurement.h"
#include "design/WidgetText.h"
#include "render/MeasureMath.h"

#include "editor/EditorToolActivation.h"
#include "editor/EditorDocumentSession.h"
#include "editor/SVProgressLite.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/ToolTileButton.h"
#include "model/AnnotationStore.h"
#include "model/MeasureAnnotation.h"
#include "model/ToolTraits.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"
#include "tools/measure/MeasureHUDView.h"
#include "render/MeasureMath.h"
#include "tools/controllers/MeasureToolController.h"
#include "tools/state/ToolIconID.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace davu {

namespace {
using K = EditorTool::Kind;
using Mode = MeasureToolController::Mode;

bool isMeasureTool(const EditorTool& tool) { return toolTraits(tool).measures.has_value(); }

// A tool that measures nothing counts as distance, so the caller gets a usable mode for whatever
// tool is current.
Mode modeOf(const EditorTool& tool)
{
    return MeasureToolController::modeFor(toolTraits(tool).measures.value_or(MeasureKind::distance));
}

enum class HudText { value, hint };

void styleLabel(DSLabel* label, const QString& text, HudText kind)
{
    label->setText(text);
    if (kind == HudText::value) {
        // Digits of equal width keep the reading from shifting sideways while its numbers change
        // during a drag.
        label->setFont(DSFont::monospacedDigit(15, QFont::DemiBold));
        label->setTextColor(DSPalette::textPrimary());
    } else {
        label->setFont(DSFont::system(12));
        label->setTextColor(DSPalette::textSecondary());
    }
}
} // namespace

// The view is the QObject parent and deletes this object with it. The session is held by reference
// and must stay alive for as long as this object uses it.
EditorMeasurement::EditorMeasurement(EditorDocumentSession& session, QWidget* view)
    : QObject(view)
    , m_session(session)
    , m_view(view)
{
}

// Null without a view, before the activation is set, or when the measure slot holds no
// MeasureToolController. Callers have to test the result.
MeasureToolController* EditorMeasurement::measureTool() const
{
    if (!m_view || !m_activation)
        return nullptr;
    return dynamic_cast<MeasureToolController*>(m_activation->controller(ToolSlot::measure));
}

void EditorMeasurement::installMeasureHUD(QWidget* host)
{
    m_hud = new MeasureHUDView(host);
    m_hud->hide();
    m_hud->raise();
    // The callbacks look the tool up at each click instead of keeping a pointer to it, so a
    // replaced or missing controller does no harm.
    QPointer<EditorMeasurement> self(this);
    m_hud->onUndoVertex = [self] {
        if (!self)
            return;
        if (MeasureToolController* tool = self->measureTool())
            tool->undoLastVertex();
    };
    m_hud->onFinish = [self] {
        if (!self)
            return;
        // One button has two roles: during calibration it cancels, otherwise it finishes the
        // draft. refreshMeasureHUD sets its title to match.
        if (self->m_calibrating)
            self->endMeasureCalibration();
        else if (MeasureToolController* tool = self->measureTool())
            tool->finishDraft();
    };
}

void EditorMeasurement::placeHUD()
{
    if (!m_hud || !m_hud->parentWidget())
        return;
    const QWidget* host = m_hud->parentWidget();
    // The size hint is capped in both directions. In a host of 1000 by 700, a HUD of 300 by 40
    // ends up at x 350 and y 644.
    const QSize size = m_hud->sizeHint().boundedTo(QSize(MeasureHUDView::hudMaximumWidth, 200));
    m_hud->resize(size);
    // Centred over the pages, its bottom 16 points above theirs.
    m_hud->move((host->width() - size.width()) / 2, host->height() - size.height() - 16);
}

// Picks the text by priority: calibration first, then the status of a draft, then the value of the
// active measurement, and last a hint for the tool. Whatever changes one of these has to call this
// again.
void EditorMeasurement::refreshMeasureHUD()
{
    if (!m_hud || !m_view || !m_activation)
        return;
    const EditorTool& tool = m_activation->currentTool();
    // Calibration keeps the HUD up even if the current tool does not measure, so that its cancel
    // button stays within reach.
    if (!isMeasureTool(tool) && !m_calibrating) {
        m_hud->hide();
        return;
    }
    const MeasureToolController* measure = measureTool();
    const std::optional<QString> status = measure ? measure->statusText() : std::nullopt;
    // The controller's own mode comes first, because during calibration it differs from the mode
    // the tool stands for.
    const Mode mode = measure ? measure->mode : modeOf(tool);
    const size_t vertices = measure ? measure->vertices.size() : 0;
    const bool polygonal = mode == Mode::perimeter || mode == Mode::area || mode == Mode::angle;
    bool undoShown = false, doneShown = false;
    QString doneTitle = Strings::commonDone();
    if (m_calibrating) {
        if (status)
            styleLabel(m_hud->label(), *status, HudText::value);
        else
            styleLabel(m_hud->label(), Strings::measureHintCalibrate(), HudText::hint);
        doneShown = true;
        doneTitle = Strings::commonCancel();
    } else if (status) {
        styleLabel(m_hud->label(), *status, HudText::value);
        undoShown = polygonal && vertices > 0;
        // A perimeter can be finished from two points and an area from three. With two points an
        // area therefore offers undo but not done, and an angle has no done button at any count.
        doneShown = (mode == Mode::perimeter && vertices >= 2) || (mode == Mode::area && vertices >= 3);
    } else if (const auto active = measure && vertices == 0 ? measure->activeMeasure() : std::nullopt) {
        // Reached when no status is given and no draft has been started, so the number belongs to
        // an existing measurement.
        styleLabel(m_hud->label(), MeasureMath::valueText(*active), HudText::value);
    } else {
        // Tools other than distance and angle share the hint for outlines.
        const QString hint = tool.kind == K::measureDistance ? Strings::measureHintDistance()
                           : tool.kind == K::measureAngle    ? Strings::measureHintAngle()
                                                             : Strings::measureHintPoly();
        styleLabel(m_hud->label(), hint, HudText::hint);
        undoShown = polygonal && vertices > 0;
    }
    m_hud->undoButton()->setVisible(undoShown);
    m_hud->doneButton()->setVisible(doneShown);
    m_hud->doneButton()->setText(mnemonicSafe(doneTitle));
    // The size depends on the text and on which buttons show, so measuring and placing come after
    // all of those are set.
    m_hud->adjustSize();
    placeHUD();
    m_hud->show();
    m_hud->raise();
}

void EditorMeasurement::startMeasureCalibration()
{
    if (!m_view || !m_activation)
        return;
    m_session.store->select(std::nullopt);
    // Calibration needs the measuring controller. If another kind of tool is current, distance is
    // activated first, and the controller is looked up after that.
    if (!isMeasureTool(m_activation->currentTool()))
        m_activation->activate(EditorTool(K::measureDistance));
    m_calibrating = true;
    // setMode drops the draft and the active measurement when the mode changes.
    if (MeasureToolController* tool = measureTool())
        tool->setMode(Mode::calibrate);
    refreshMeasureHUD();
}

void EditorMeasurement::endMeasureCalibration()
{
    // Cleared before the refresh below, which would otherwise still show the calibration text and
    // the cancel title.
    m_calibrating = false;
    // The mode goes back to that of the current tool. If the user has moved on to a tool that does
    // not measure, the controller is left as it is.
    if (m_view && m_activation && isMeasureTool(m_activation->currentTool()))
        if (MeasureToolController* tool = measureTool())
            tool->setMode(modeOf(m_activation->currentTool()));
    refreshMeasureHUD();
}

QString EditorMeasurement::scaleChipText(const MeasureScale& scale)
{
    const double r = scale.factor();
    return QStringLiteral("1:") + formatNumber(r >= 10 ? 1 : 3, 0, r);
}

QString EditorMeasurement::scaleChipToolTip(const MeasureScale& scale)
{
    return Strings::measureScaleTitle() + QStringLiteral(": ") + scale.displayText();
}

ToolTileButton* EditorMeasurement::makeMeasureScaleChip(const std::function<void()>& action)
{
    // Without a view the chip starts from the default scale, so a chip is returned in any case.
    const MeasureScale scale = m_view ? m_session.store->documentMeasureScale() : MeasureScale::defaultScale();
    auto* chip = new ToolTileButton(iconID(EditorTool(K::measureScale)), EditorTool(K::measureScale).displayName(),
                                    false, scaleChipText(scale), [action] { action(); });
    chip->setToolTip(scaleChipToolTip(scale));
    // Just the latest chip is remembered, so refreshMeasureScaleChip no longer updates an earlier
    // one. The pointer clears itself when the chip is deleted.
    m_measureScaleButton = chip;
    return chip;
}

void EditorMeasurement::refreshMeasureScaleChip()
{
    if (!m_measureScaleButton || !m_view)
        return;
    const MeasureScale scale = m_session.store->documentMeasureScale();
    m_measureScaleButton->setChipText(scaleChipText(scale));
    m_measureScaleButton->setToolTip(scaleChipToolTip(scale));
}

// Counts the measurements held by the store, whatever page they are on. The scale sheet is given
// this number.
int EditorMeasurement::measureAnnotations() const
{
    if (!m_view)
        return 0;
    int count = 0;
    for (const AnyAnnotation& model : m_session.store->annotations())
        count += model.is<MeasureAnnotation>() ? 1 : 0;
    return count;
}

void EditorMeasurement::warnIfSelfIntersecting(const MeasureAnnotation& measurement)
{
    if (m_view && measurement.kind == MeasureKind::area && polygonSelfIntersects(measurement.vertices)) {
        // The measurement stays as drawn; the panel goes after its own two seconds.
        SVProgressLite panel = SVProgressLite::show(m_view, Strings::measureSelfIntersect());
        // The view is the timer's context object, so the callback does not run once the view is
        // gone. The lambda holds its own copy of the panel and is mutable so that it can dismiss
        // it.
        QTimer::singleShot(selfIntersectWarningMs, m_view.data(), [panel]() mutable { panel.dismiss(); });
    }
    refreshMeasureHUD();
}

void EditorMeasurement::calibrationLineDrawn(double lengthInPoints)
{
    // A line of zero length, or a length that is not a number, is ignored and calibration goes on,
    // so the user can draw again.
    if (!m_view || !(lengthInPoints > 0))
        return;
    // Ended before the sheet opens, so that the tool is back in its normal mode while the length
    // is being named.
    endMeasureCalibration();
    const AnnotationStore& store = *m_session.store;
    presentMeasureScaleSheet(new MeasureScaleSheetController(
        MeasureScaleSheetController::CalibrationMode{lengthInPoints, store.documentMeasureScale(),
                                                     measureAnnotations()},
        this));
}

void EditorMeasurement::showMeasureScaleSheet(bool forSelection)
{
    if (!m_view)
        return;
    AnnotationStore& store = *m_session.store;
    // The document's scale is the default subject. It is replaced below only if a selection was
    // asked for and the selected annotation is a measurement.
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

// Wires up and shows a sheet made by the caller. The lambdas hold guarded pointers, since the
// sheet and this object can go away in either order.
void EditorMeasurement::presentMeasureScaleSheet(MeasureScaleSheetController* sheet)
{
    if (!m_view || !sheet)
        return;
    QPointer<EditorMeasurement> self(this);
    QPointer<MeasureScaleSheetController> weakSheet(sheet);
    sheet->onFinish = [self, weakSheet](const MeasureScale& scale, bool applyToAll) {
        // The mode is read from the sheet when it finishes, and decides whether the scale goes to
        // the selection or to the document.
        if (self && weakSheet)
            self->applyMeasureScaleResult(scale, applyToAll, weakSheet->mode());
    };
    sheet->onRequestCalibration = [self] {
        if (self)
            self->startMeasureCalibration();
    };
    sheet->onDismiss = [weakSheet](int) {
        if (weakSheet)
            weakSheet->deleteLater();
    };
    m_lastSheet = sheet;
    sheet->present(m_view->window());
}

void EditorMeasurement::applyMeasureScaleResult(const MeasureScale& scale, bool applyToAll,
                                                const MeasureScaleSheetController::Mode& mode)
{
    if (!m_view)
        return;
    AnnotationStore& store = *m_session.store;
    // In this mode applyToAll has no effect, because the scale goes to the selected measurement
    // alone.
    if (std::holds_alternative<MeasureScaleSheetController::AnnotationMode>(mode)) {
        // The selection as it is now; the same scale again records nothing.
        const std::optional<QUuid> id = store.selectedAnnotationID();
        // The found annotation is kept in a local because measure points into it.
        const auto selected = id ? store.annotationWithID(*id) : std::nullopt;
        const auto* measure = selected ? selected->as<MeasureAnnotation>() : nullptr;
        if (measure && !(measure->scale == scale))
            store.modifyAnnotation<MeasureAnnotation>(*id, [&scale](MeasureAnnotation& m) {
                m.scale = scale;
                // Recomputed after the scale is set, so that the bounds fit the measurement as it
                // now stands.
                m.bounds = m.computedBounds();
            });
    } else {
        store.applyMeasureScale(scale, applyToAll);
    }
    // Sent even when the scale was the same as before, so listeners must not take it as proof of a
    // change.
    emit scaleApplied();
}

} // namespace davu
