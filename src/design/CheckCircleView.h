#pragma once

#include <QWidget>

namespace davu {

// A round check mark: accent-filled with a white tick when checked, an empty
// translucent circle otherwise. It never takes a click.
class CheckCircleView : public QWidget {
public:
    explicit CheckCircleView(QWidget* parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    bool outerRing() const { return m_outerRing; }
    void setOuterRing(bool ring) { m_outerRing = ring; }

    // The tick's line width for the current size.
    qreal tickLineWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_checked = false;
    bool m_outerRing = true;
};

} // namespace davu
