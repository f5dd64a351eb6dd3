/*
 * Zoom, fit, scroll direction and colour theme of a page view are set here, with zoom counted in
 * percent of the scale at which a page fits the width: 100 is that fit, whatever the window size.
 * Step, scroll and pinch zooms all end in setZoomPercent, which turns the active fit into a free
 * zoom and remembers the percent. A resize then reads the active fit and that percent to scale the
 * pages again. Direction and theme are saved as a pair in the settings and restored without being
 * saved again.
 */
#include "editor/EditorDisplayController.h"

#include "design/DSPalette.h"
#include "editor/sheets/EditorDisplayKeys.h"
#include "platform/core/Settings.h"
#include "platform/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace davu {
namespace {

double clampPercent(double percent)
{
    return std::clamp(percent, EditorDisplayController::minimumPercent, EditorDisplayController::maximumPercent);
}

// The page gaps take the colour the theme gives white paper.
QColor sepiaBackground() { return QColor::fromRgbF(0.93f * 0.98f, 0.87f * 0.93f, 0.74f * 0.80f); }

} // namespace

// pageView must not be null here. Its background is read before a theme can replace it, because
// the light theme puts this colour back.
EditorDisplayController::EditorDisplayController(PageView* pageView, QObject* parent)
    : QObject(parent)
    , m_pageView(pageView)
{
    m_originalBackground = pageView->backgroundColor();
    connect(pageView, &PageView::scaleChanged, this, &EditorDisplayController::zoomControlsNeedRefresh);
}

// Empty without a page view, so a caller that has found a value may use m_pageView without testing
// it again.
std::optional<double> EditorDisplayController::fitWidthScale() const
{
    return m_pageView ? m_pageView->fitWidthScale() : std::nullopt;
}

std::optional<double> EditorDisplayController::fitPageScale() const
{
    return m_pageView ? m_pageView->fitPageScale() : std::nullopt;
}

// Rounded to a whole percent and clamped, so it suits the controls but not small relative zooms: a
// scale of 1.234 over a fit width of 1.0 reads 123. Without a usable fit width it reads 100.
int EditorDisplayController::displayedZoomPercent() const
{
    const auto width = fitWidthScale();
    if (!width || *width <= 0)
        return 100;
    return int(clampPercent(double(std::lround(m_pageView->scaleFactor() / *width * 100))));
}

void EditorDisplayController::applyZoomLimits()
{
    const auto width = fitWidthScale();
    if (!width)
        return;
    PageView& view = *m_pageView;
    const double w = *width;
    // If the page fit has no scale yet, page stays empty and the last branch applies the limits of
    // the width fit.
    std::optional<double> page = m_fitActive == EditorFit::page ? fitPageScale() : std::nullopt;
    if (page) {
        const double limit = std::min(*page, w);
        // The maximum is raised before the minimum is set, so the minimum never passes it. The
        // other branches keep the same order.
        if (view.maxScaleFactor() < limit)
            view.setMaxScaleFactor(limit);
        view.setMinScaleFactor(limit);
    } else if (m_fitActive == EditorFit::zoom) {
        if (view.maxScaleFactor() < w)
            view.setMaxScaleFactor(w);
        view.setMinScaleFactor(w * minimumPercent / 100);
    } else {
        if (view.maxScaleFactor() < w)
            view.setMaxScaleFactor(w);
        view.setMinScaleFactor(w);
        if (view.scaleFactor() < w)
            view.setScaleFactor(w);
    }
}

void EditorDisplayController::setZoomPercent(double percent)
{
    const auto width = fitWidthScale();
    if (!width)
        return;
    const double p = clampPercent(percent);
    PageView& view = *m_pageView;
    // Every percent zoom ends a width or page fit. The clamped target is kept because
    // keepZoomOnResize applies it again.
    m_fitActive = EditorFit::zoom;
    m_zoomPercentTarget = p;
    view.setAutoScales(false);
    // The limits are only widened, and before the scale is set, so that the new scale lies within
    // them. With a fit width of 1.5, 200 percent gives a scale of 3.0.
    view.setMinScaleFactor(std::min(view.minScaleFactor(), *width * minimumPercent / 100));
    view.setMaxScaleFactor(std::max(view.maxScaleFactor(), *width * maximumPercent / 100));
    view.setScaleFactor(p * *width / 100);
    emit canvasNeedsDisplay();
}

void EditorDisplayController::stepZoom(int direction)
{
    const double current = displayedZoomPercent();
    // Goes to the next multiple of ten, even from one: 104 goes up to 110 or down to 100, and 110
    // goes up to 120. setZoomPercent clamps the result.
    const double next = direction > 0 ? (std::floor(current / 10) + 1) * 10 : (std::ceil(current / 10) - 1) * 10;
    setZoomPercent(next);
    emit zoomControlsNeedRefresh();
}

void EditorDisplayController::applyFit(EditorFit fit)
{
    // Set first, since applyZoomLimits chooses its limits by it.
    m_fitActive = fit;
    switch (fit) {
    case EditorFit::width:
        applyZoomLimits();
        if (const auto width = fitWidthScale())
            m_pageView->setScaleFactor(*width);
        emit canvasNeedsDisplay();
        break;
    case EditorFit::page: {
        const auto page = fitPageScale();
        if (!page)
            return;
        m_pageView->setAutoScales(false);
        m_pageView->setMinScaleFactor(std::min(m_pageView->minScaleFactor(), *page));
        m_pageView->setScaleFactor(*page);
        emit canvasNeedsDisplay();
        break;
    }
    case EditorFit::zoom:
        // Keeps the present zoom as a free one, rounded to the whole percent shown.
        setZoomPercent(displayedZoomPercent());
        break;
    }
}

void EditorDisplayController::zoomKeepingAnchor(double percent, QPointF viewPoint)
{
    PageView& view = *m_pageView;
    const auto page = view.pageForPoint(viewPoint, true);
    if (!page) {
        setZoomPercent(percent);
        return;
    }
    // The point under the pointer is noted in page space before the zoom. Once the pages are laid
    // out at the new scale it is converted back, and the scroll origin moves by the difference: a
    // point gone from y 100 to 150 scrolls the view by 50, within the constrained range.
    const QPointF pagePoint = view.convertPointToPage(*page, viewPoint);
    setZoomPercent(percent);
    view.layoutDocumentView();
    const QPointF moved = view.convertPointFromPage(*page, pagePoint);
    view.scrollToOrigin(view.constrainScrollOrigin(view.scrollOrigin() + (moved - viewPoint)));
    emit canvasNeedsDisplay();
}

void EditorDisplayController::zoomByCommandScroll(double deltaY, bool preciseDeltas, bool invertedFromDevice,
                                                  QPointF viewPoint)
{
    if (deltaY == 0)
        return;
    const double d = invertedFromDevice ? -deltaY : deltaY;
    const auto width = fitWidthScale();
    if (!width || *width <= 0)
        return;
    // Taken from the scale itself, not the displayed percent, whose rounding would swallow small
    // scroll steps.
    const double current = m_pageView->scaleFactor() / *width * 100;
    // The exponential makes equal scrolls up and down cancel out. A wheel delta of 1 gives k =
    // 0.1, about 10.5 percent more; the clamp holds one event to a factor of about 1.49.
    const double k = preciseDeltas ? d * 0.005 : std::clamp(d, -4.0, 4.0) * 0.1;
    zoomKeepingAnchor(current * std::exp(k), viewPoint);
    emit zoomControlsNeedRefresh();
}

void EditorDisplayController::magnify(double magnification, QPointF viewPoint)
{
    const auto width = fitWidthScale();
    if (!width || *width <= 0)
        return;
    // The magnification is relative to the current scale: 0.1 at 100 percent gives 110.
    zoomKeepingAnchor((1 + magnification) * (m_pageView->scaleFactor() / *width * 100), viewPoint);
    emit zoomControlsNeedRefresh();
}

void EditorDisplayController::keepZoomOnResize()
{
    PageView& view = *m_pageView;
    const double w = view.viewport()->width();
    if (w <= 0 || view.document().isNull())
        return;
    // A smaller change is not recorded either, so slow changes add up until they pass half a
    // pixel.
    if (std::abs(w - m_lastFitWidth) <= 0.5)
        return;
    const double previous = m_lastFitWidth;
    m_lastFitWidth = w;
    // With no earlier width there is no zoom to carry over; this call only records the width.
    if (previous == 0)
        return;
    if (m_fitActive == EditorFit::width && view.autoScales())
        return;
    // The remembered target is used because the displayed percent is already measured against the
    // new width: 150 percent would read 75 once the fit width has doubled.
    auto refit = [this] {
        if (m_fitActive == EditorFit::zoom)
            setZoomPercent(m_zoomPercentTarget);
        else
            applyFit(m_fitActive);
    };
    // The middle of the top edge stays in place, so the reader keeps the line at the top of the
    // window.
    const QPointF anchor(w / 2, 1);
    const auto page = view.pageForPoint(anchor, true);
    if (!page) {
        refit();
    } else {
        const QPointF pagePoint = view.convertPointToPage(*page, anchor);
        refit();
        view.layoutDocumentView();
        const QPointF moved = view.convertPointFromPage(*page, pagePoint);
        view.scrollToOrigin(view.constrainScrollOrigin(view.scrollOrigin() + (moved - anchor)));
        emit canvasNeedsDisplay();
    }
    emit zoomControlsNeedRefresh();
}

void EditorDisplayController::applyDisplayDirection(EditorDisplayDirection direction, bool persist)
{
    m_viewDirection = direction;
    PageView& view = *m_pageView;
    view.setDisplayMode(direction == EditorDisplayDirection::book ? PageDisplayMode::TwoUpContinuous
                                                                   : PageDisplayMode::SinglePageContinuous);
    view.setDisplayDirection(direction == EditorDisplayDirection::horizontal ? PageDisplayDirection::Horizontal
                                                                              : PageDisplayDirection::Vertical);
    // The new arrangement is laid out before the fit width is asked for. A change of direction
    // always drops the earlier zoom for the width fit.
    view.layoutDocumentView();
    m_fitActive = EditorFit::width;
    applyZoomLimits();
    if (const auto width = fitWidthScale())
        view.setScaleFactor(*width);
    emit canvasNeedsDisplay();
    if (persist)
        persistDisplay();
}

void EditorDisplayController::applyPageTheme(EditorPageTheme theme, bool persist)
{
    m_pageTheme = theme;
    PageView& view = *m_pageView;
    switch (theme) {
    case EditorPageTheme::light:
        view.setPageTheme(PageTheme::Light);
        view.setBackgroundColor(m_originalBackground.value_or(DSPalette::canvas().current()));
        break;
    case EditorPageTheme::sepia:
        view.setPageTheme(PageTheme::Sepia);
        view.setBackgroundColor(sepiaBackground());
        break;
    case EditorPageTheme::dark:
        view.setPageTheme(PageTheme::Dark);
        view.setBackgroundColor(Qt::black); // white inverted, like the pages
        break;
    }
    if (persist)
        persistDisplay();
}

void EditorDisplayController::persistDisplay()
{
    Settings::shared().setInteger(EditorDisplayKeys::scrollDirection, int(m_viewDirection));
    Settings::shared().setInteger(EditorDisplayKeys::pageTheme, int(m_pageTheme));
}

// Saving is off in both calls: persistDisplay writes both values, so saving after the direction
// would overwrite the stored theme before it is read. A missing or unknown value leaves the
// current setting alone.
void EditorDisplayController::restoreDisplayDefaults()
{
    if (const auto raw = Settings::shared().integer(EditorDisplayKeys::scrollDirection)) {
        if (const auto direction = editorDisplayEnumFromRaw<EditorDisplayDirection>(*raw))
            applyDisplayDirection(*direction, false);
    }
    if (const auto raw = Settings::shared().integer(EditorDisplayKeys::pageTheme)) {
        if (const auto theme = editorDisplayEnumFromRaw<EditorPageTheme>(*raw))
            applyPageTheme(*theme, false);
    }
}

} // namespace davu
