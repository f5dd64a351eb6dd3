#pragma once
// The tile that adds a signature: a dashed outline with a plus and a title.
#include "design/ChromeHoverButton.h"

namespace davu {

class AddSignatureTile : public ChromeHoverButton {
public:
    AddSignatureTile(const QString& title, Handler handler, QWidget* parent = nullptr);
    void refreshLook() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace davu
