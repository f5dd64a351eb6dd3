#pragma once

#include "design/DSPalette.h"
#include "platform/gui/IconImage.h"

#include <QWidget>
#include <optional>

namespace davu {

// Draws an icon scaled to fit and centred, optionally painted in one palette
// colour. It never takes a click.
class VexaIconView : public QWidget {
public:
    explicit VexaIconView(QWidget* parent = nullptr);

    const IconImage& image() const { return m_image; }
    void setImage(const IconImage& image);
    const std::optional<DSColor>& tintColor() const { return m_tint; }
    void setTintColor(std::optional<DSColor> tint);

    // Where the image is drawn inside the bounds.
    QRectF targetRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconImage m_image;
    std::optional<DSColor> m_tint;
};

} // namespace davu
