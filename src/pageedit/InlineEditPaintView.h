#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

namespace davu {

// A preview of a box's fill and border. It never takes a click; the owner sets
// the fields and calls update().
class InlineEditPaintView : public QWidget {
public:
    explicit InlineEditPaintView(QWidget* parent = nullptr);

    std::optional<QColor> fillColor;
    std::optional<QColor> strokeColor;
    double lineWidth = 1;
    // The border's dash pattern in points; empty for a solid border.
    QList<double> dash;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace davu
