/*
 * Draws levels as a centred row of bars, tinted where lit and in the track colour elsewhere. The
 * setters store a value and ask for a repaint; paintEvent then passes the stored state to
 * layoutBars, which works out the geometry without touching the widget. Colours are resolved at
 * each paint, so they follow the current appearance.
 */
#include "editor/sheets/WaveformView.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace davu {

WaveformView::WaveformView(QWidget* parent) : QWidget(parent), m_tint(DSPalette::accent())
{
    setMinimumSize(273, 56);
    redrawOnAppearanceChange(this);
}

void WaveformView::setLevels(std::vector<double> levels)
{
    m_levels = std::move(levels);
    update();
}

void WaveformView::setTint(const DSColor& tint)
{
    m_tint = tint;
    update();
}

void WaveformView::setProgress(std::optional<double> progress)
{
    m_progress = progress;
    update();
}

std::vector<WaveformView::Bar> WaveformView::layoutBars(const std::vector<double>& levels,
                                                        std::optional<double> progress, const QRectF& bounds)
{
    const int n = int(std::min<size_t>(levels.size(), barCount));
    const size_t first = levels.size() - size_t(n); // the last 46 show
    // With 10 levels, 36 bars stay empty and the levels fill bars 36 to 45.
    const int empty = barCount - n;                  // bars on the left without a level
    const double height = bounds.height();
    // Without progress the limit covers the whole row. With 46 levels and progress 0.5 it is 23,
    // so bars 0 to 22 are lit.
    const int litCount = progress ? int(std::round(barCount * std::clamp(*progress, 0.0, 1.0))) : barCount;
    std::vector<Bar> bars;
    bars.reserve(barCount);
    for (int k = 0; k < barCount; ++k) {
        const bool hasLevel = k >= empty;
        double level = hasLevel ? levels[first + size_t(k - empty)] : 0.0;
        // NaN would survive the min and max below and end up in the rectangle.
        if (!std::isfinite(level))
            level = 0;
        // Silence still shows as a 4-point stub. In a height of 56, a level of 0.5 gives 28.
        const double h = std::max(std::min(level * height, height), 4.0);
        // Bars are 3 wide with gaps of 3: 46 bars and 45 gaps make 273, and half of that is 136.5.
        const double x = bounds.center().x() - 136.5 + 6 * k;
        Bar bar;
        bar.rect = QRectF(x, bounds.center().y() - h / 2, 3, h);
        bar.lit = hasLevel && (!progress || (k - empty) < litCount);
        bars.push_back(bar);
    }
    return bars;
}

void WaveformView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor lit = resolvedCGColor(this, m_tint);
    const QColor track = resolvedCGColor(this, DSPalette::track());
    for (const Bar& bar : layoutBars(m_levels, m_progress, QRectF(rect()))) {
        p.setBrush(bar.lit ? lit : track);
        p.drawRoundedRect(bar.rect, 1.5, 1.5);
    }
}

} // namespace davu
