#pragma once
// The editor's side of measuring: the heads-up view over the pages, the
// drawing-scale chip of the measure row and the scale sheet.
#include "model/MeasureScale.h"
#include "tools/MeasureToolControllerDelegate.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace davu {

class EditorViewController;
class MeasureHUDView;
class MeasureScaleSheetController;
class ToolTileButton;

class EditorMeasurement : public QObject, public MeasureToolControllerDelegate {
    Q_OBJECT
public:
    explicit EditorMeasurement(EditorViewController* editor);

    MeasureHUDView* measureHUD() const { return m_hud; }
    bool isCalibratingMeasure() const { return m_calibrating; }
    void setCalibratingMeasure(bool on) { m_calibrating = on; }

    // Floats the HUD over the pages, hidden until a measuring tool is active.
    void installMeasureHUD(QWidget* host);
    void refreshMeasureHUD() override;
    // An area whose outline crosses itself gets a short warning.
    void warnIfSelfIntersecting(const MeasureAnnotation& measurement) override;
    // A drawn calibration line opens the scale sheet to name its length.
    void calibrationLineDrawn(double lengthInPoints) override;
    void placeHUD();

    ToolTileButton* makeMeasureScaleChip(const std::function<void()>& action);
    void refreshMeasureScaleChip();
    static QString scaleChipText(const MeasureScale& scale);

    void showMeasureScaleSheet(bool forSelection);
    void presentMeasureScaleSheet(MeasureScaleSheetController* sheet);
    int measureAnnotations() const;

private:
    QPointer<EditorViewController> m_editor;
    MeasureHUDView* m_hud = nullptr;
    QPointer<ToolTileButton> m_measureScaleButton;
    bool m_calibrating = false;
};

} // namespace davu
