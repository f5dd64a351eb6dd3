#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSPalette.h"
#include "platform/gui/IconImage.h"

#include <optional>

namespace davu {

// The icon-only member of the hover button family (close, back and toolbar
// icon buttons). It draws its image centred at the image's own size, in the
// content tint when the image is a template.
class ChromeIconButton : public ChromeHoverButton {
public:
    ChromeIconButton(const QString& title, Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;

    const IconImage& image() const { return m_image; }
    void setImage(const IconImage& image);
    void setContentTintColor(std::optional<DSColor> tint);
    const std::optional<DSColor>& contentTintColor() const { return m_tint; }

protected:
    void paintContent(QPainter& painter) override;

private:
    IconImage m_image;
    std::optional<DSColor> m_tint;
};

} // namespace davu
