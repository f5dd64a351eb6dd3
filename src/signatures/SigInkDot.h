#pragma once

#include <QWidget>

#include <functional>

namespace davu {

// A 24 × 24 ink dot of the signature sheet; a click reports its hex colour.
class SigInkDot : public QWidget {
public:
    SigInkDot(const QString& hex, const QString& name, std::function<void(const QString&)> onClick,
              QWidget* parent = nullptr);

    const QString& hex() const { return m_hex; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool accessibilityPerformPress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_hex;
    std::function<void(const QString&)> m_onClick;
    bool m_selected = false;
};

} // namespace davu
