#pragma once

#include "model/ChartSpec.h"

#include <QWidget>

namespace davu {

// The drawn icon of a chart kind: a small picture in a 104 × 66 box, scaled
// to fit the view and centred. It never takes a click.
class ChartKindGlyph : public QWidget {
public:
    explicit ChartKindGlyph(ChartKind kind);
    ChartKind kind() const { return m_kind; }

    // Draws the picture of `kind` fitted into `bounds`.
    static void draw(QPainter& painter, ChartKind kind, const QRectF& bounds, const QColor& surface);
    // The kinds that stand on a baseline (all but pie, doughnut and radar).
    static bool hasBaseline(ChartKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartKind m_kind;
};

} // namespace davu
