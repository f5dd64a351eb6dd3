#pragma once

#include "design/DSPalette.h"

#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

namespace davu {

// A row of 46 level bars: the live level while recording (filling from the
// right), the shape of a finished take with its playback progress.
class WaveformView : public QWidget {
public:
    static constexpr int barCount = 46;

    struct Bar {
        QRectF rect;
        bool lit = false; // drawn in the tint, else in the track colour
        bool operator==(const Bar&) const = default;
    };

    explicit WaveformView(QWidget* parent = nullptr);

    // Each 0 ... 1; more than 46 show the last 46.
    void setLevels(std::vector<double> levels);
    const std::vector<double>& levels() const { return m_levels; }
    void setTint(const DSColor& tint);
    DSColor tint() const { return m_tint; }
    // 0 ... 1, or none while recording.
    void setProgress(std::optional<double> progress);
    std::optional<double> progress() const { return m_progress; }

    // The bars for levels and progress in bounds.
    static std::vector<Bar> layoutBars(const std::vector<double>& levels, std::optional<double> progress,
                                       const QRectF& bounds);

    QSize sizeHint() const override { return {273, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_levels;
    DSColor m_tint;
    std::optional<double> m_progress;
};

} // namespace davu
