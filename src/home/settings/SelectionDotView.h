#pragma once
// A round choice mark: an outline when off, an accent disc with a white tick
// when on. It never takes a click.
#include <QWidget>

namespace davu {

class SelectionDotView : public QWidget {
public:
    explicit SelectionDotView(QWidget* parent = nullptr);
    bool isChecked = false;
    // The tick's stroke width for a dot of this size.
    static qreal tickWidth(qreal side);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace davu
