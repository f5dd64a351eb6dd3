#pragma once
// The shared look of the editor's banners: a dark rounded strip, 38 points
// tall, holding an icon, one line of text and one button.
#include "design/DSLabel.h"

#include <QWidget>

class QHBoxLayout;

namespace davu {

class VexaIconView;

class BannerStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 38;

    DSLabel* label() const { return m_label; }
    VexaIconView* icon() const { return m_icon; }

protected:
    BannerStrip(const QString& themeKey, const QString& text, QWidget* parent);
    QHBoxLayout* row() const { return m_row; }
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    VexaIconView* m_icon;
    DSLabel* m_label;
};

} // namespace davu
