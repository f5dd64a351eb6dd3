#pragma once

#include <QWidget>

namespace davu {

// The radio dot of a radio card. It never takes a click.
class RadioDotView : public QWidget {
public:
    explicit RadioDotView(QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on) { m_on = on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};

} // namespace davu
