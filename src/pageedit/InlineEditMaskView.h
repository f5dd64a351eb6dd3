#pragma once

#include <QColor>
#include <QWidget>

namespace davu {

// A solid patch that hides the page's own text under an edit. It never takes
// a click.
class InlineEditMaskView : public QWidget {
public:
    explicit InlineEditMaskView(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::white;
};

} // namespace davu
