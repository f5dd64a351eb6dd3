#pragma once

#include "model/StyleEnums.h"

#include <QColor>
#include <QWidget>
#include <vector>

class QPainter;

namespace davu {

// A sample stroke on a white card in the current colour, width, dash and opacity. The
// owner sets the fields and asks for a redraw. It never takes a click.
class StrokePreviewView : public QWidget {
public:
    explicit StrokePreviewView(QWidget* parent = nullptr);

    QColor color;
    double lineWidth = 2;
    BorderStyle dash = BorderStyle::solid;
    double opacity = 1;

    // The stroke width drawn in a view of this height: at least 0.5, at most height − 8.
    static double drawnWidth(double lineWidth, double height);
    // The dash lengths in points for a stroke of width w (empty: solid).
    static std::vector<double> dashLengths(BorderStyle dash, double w);
    // The alpha the stroke is drawn with (opacity, at least 0.1).
    static double strokeAlpha(double opacity);

    void paintPreview(QPainter& painter, const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace davu
