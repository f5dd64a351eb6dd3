#pragma once
// A saved signature on white paper with a delete button in its corner.
#include "design/ViewLayer.h"

#include <functional>

namespace davu {

class ClosureButton;

class SignatureTileView : public DSLayerView {
public:
    SignatureTileView(const QImage& image, std::function<void()> onDelete, QWidget* parent = nullptr);
    std::function<void()> onDelete;
    ClosureButton* deleteButton() const { return m_delete; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ClosureButton* m_delete;
    QWidget* m_image;
};

} // namespace davu
