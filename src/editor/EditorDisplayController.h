#pragma once
// The editor's display direction, page theme and zoom. Zoom is shown to the
// user as a percentage of the fit-width scale (100 % = the current page
// fills the view's width), always within 50 ... 300 %.
#include "editor/EditorDisplayTypes.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>

namespace davu {

class PageView;

class EditorDisplayController : public QObject {
    Q_OBJECT
public:
    static constexpr double minimumPercent = 50;
    static constexpr double maximumPercent = 300;

    explicit EditorDisplayController(PageView* pageView, QObject* parent = nullptr);

    std::optional<double> fitWidthScale() const;
    std::optional<double> fitPageScale() const;
    // round(scale / fit width x 100), halves away from zero, in 50 ... 300;
    // 100 without a fit-width scale.
    int displayedZoomPercent() const;

    void applyZoomLimits();
    void setZoomPercent(double percent);
    // Positive zooms in; steps land on multiples of 10.
    void stepZoom(int direction);
    void applyFit(EditorFit fit);
    // Zooms keeping the page point under viewPoint (page view coordinates) still.
    void zoomKeepingAnchor(double percent, QPointF viewPoint);
    // A Ctrl+wheel event: deltaY in wheel units (120 a notch) or pixels when precise.
    void zoomByCommandScroll(double deltaY, bool preciseDeltas, bool invertedFromDevice, QPointF viewPoint);
    // A pinch: magnification as a factor change (0.1 = 10 % larger).
    void magnify(double magnification, QPointF viewPoint);
    void keepZoomOnResize();

    void applyDisplayDirection(EditorDisplayDirection direction, bool persist);
    void applyPageTheme(EditorPageTheme theme, bool persist);
    void restoreDisplayDefaults();

    EditorDisplayDirection viewDirection() const { return m_viewDirection; }
    EditorPageTheme pageTheme() const { return m_pageTheme; }
    EditorFit fitActive() const { return m_fitActive; }
    double zoomPercentTarget() const { return m_zoomPercentTarget; }

signals:
    // The canvas above the pages should redraw.
    void canvasNeedsDisplay();
    // The zoom controls should show the new percentage.
    void zoomControlsNeedRefresh();

private:
    void persistDisplay();

    QPointer<PageView> m_pageView;
    EditorDisplayDirection m_viewDirection = EditorDisplayDirection::vertical;
    EditorPageTheme m_pageTheme = EditorPageTheme::light;
    std::optional<QColor> m_originalBackground;
    EditorFit m_fitActive = EditorFit::width;
    double m_zoomPercentTarget = 100;
    double m_lastFitWidth = 0;
};

} // namespace davu
