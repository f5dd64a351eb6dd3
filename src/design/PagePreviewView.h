#pragma once

#include "design/DSPalette.h"

#include <QWidget>

namespace davu {

// A miniature page: a rounded sheet with four text lines. It never takes a
// click.
class PagePreviewView : public QWidget {
public:
    PagePreviewView(const DSColor& pageColor, const DSColor& lineColor, QWidget* parent = nullptr);

    DSColor pageColor() const { return m_pageColor; }
    DSColor lineColor() const { return m_lineColor; }
    DSColor borderColor() const { return m_borderColor; }
    void setBorderColor(const DSColor& color)
    {
        m_borderColor = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DSColor m_pageColor, m_lineColor, m_borderColor;
};

} // namespace davu
