#pragma once
// The editor's side of measuring: the heads-up view over the pages, the
// drawing-scale chip of the measure row, the scale sheet and calibration.
#include "model/MeasureScale.h"
#include "tools/measure/MeasureScaleSheetController.h"
#include "tools/controllers/MeasureToolControllerDelegate.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace davu {

class EditorDocumentSession;
class EditorToolActivation;
class MeasureHUDView;
class MeasureToolController;
class ToolTileButton;

class EditorMeasurement : public QObject, public MeasureToolControllerDelegate {
    Q_OBJECT
public:
    // view: the editor's view, its parent; the scale sheet and warnings show over it.
    EditorMeasurement(EditorDocumentSession& session, QWidget* view);
    // The tools, made after this (it is their measuring delegate).
    void setActivation(EditorToolActivation* activation) { m_activation = activation; }

    // How long the warning about a crossing outline stays, in milliseconds.
    static constexpr int selfIntersectWarningMs = 2000;

    MeasureHUDView* measureHUD() const { return m_hud; }
    bool isCalibratingMeasure() const { return m_calibrating; }
    void setCalibratingMeasure(bool on) { m_calibrating = on; }

    // Floats the HUD over the pages, hidden until a measuring tool is active.
    void installMeasureHUD(QWidget* host);
    void refreshMeasureHUD() override;
    // An area whose outline crosses itself gets a short warning.
    void warnIfSelfIntersecting(const MeasureAnnotation& measurement) override;
    // A drawn calibration line ends calibration and opens the scale sheet to
    // name its length.
    void calibrationLineDrawn(double lengthInPoints) override;
    void placeHUD();

    ToolTileButton* makeMeasureScaleChip(const std::function<void()>& action);
    void refreshMeasureScaleChip();
    static QString scaleChipText(const MeasureScale& scale);
    // "Scale: 1 cm = 2.5 m".
    static QString scaleChipToolTip(const MeasureScale& scale);

    void showMeasureScaleSheet(bool forSelection);
    void presentMeasureScaleSheet(MeasureScaleSheetController* sheet);
    void applyMeasureScaleResult(const MeasureScale& scale, bool applyToAll,
                                 const MeasureScaleSheetController::Mode& mode);
    // The document sheet asked for a calibration drag; the HUD's Cancel or
    // the end of the drag ends it.
    void startMeasureCalibration();
    void endMeasureCalibration();
    int measureAnnotations() const;
    // The last sheet presented (tests answer it).
    MeasureScaleSheetController* lastSheet() const { return m_lastSheet; }

signals:
    // A scale was applied: the inspector shows it.
    void scaleApplied();

private:
    MeasureToolController* measureTool() const;

    EditorDocumentSession& m_session;
    QPointer<QWidget> m_view;
    EditorToolActivation* m_activation = nullptr;
    MeasureHUDView* m_hud = nullptr;
    QPointer<ToolTileButton> m_measureScaleButton;
    QPointer<MeasureScaleSheetController> m_lastSheet;
    bool m_calibrating = false;
};

} // namespace davu
