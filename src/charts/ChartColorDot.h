#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QColorDialog;

namespace davu {

// The colour swatch of a series: a rounded square in the series colour that
// opens the shared colour dialog. The dialog serves the last dot clicked;
// every colour chosen in it goes to that dot, which reports it as "#RRGGBB".
class ChartColorDot : public QWidget {
public:
    ChartColorDot(const QString& hex, std::function<void(const QString&)> onChange);

    QString hex() const { return m_hex; }
    // The colour drawn: the hex colour, or the system blue when it does not parse.
    QColor displayColor() const;
    // What a colour chosen in the dialog does.
    void colorChanged(const QColor& color);
    // Opens the shared dialog on this dot (what a click does).
    void openPanel();

    // The one colour dialog of the process, and the dot it serves.
    static QColorDialog* sharedPanel();
    static ChartColorDot* panelTarget();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_hex;
    std::function<void(const QString&)> m_onChange;
};

// The system blue of the platform's colour panels.
QColor systemBlue();

} // namespace davu
