#pragma once

#include <QImage>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace davu {

// Shows the picture over a checkerboard, dims everything outside the crop
// rectangle and lets the user drag its corners or move it. The crop is
// normalised to the shown image: (0, 0) its top-left, (1, 1) its bottom-right.
// Only the final rectangle of a drag is reported. Accepts drops too.
class SigCropView : public QWidget {
public:
    struct Drag {
        enum class Kind { corner, move };
        Kind kind = Kind::move;
        int corner = 0; // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
        bool operator==(const Drag&) const = default;
    };

    explicit SigCropView(QWidget* parent = nullptr);

    std::function<void(const QRectF&)> onCropChange;
    std::function<void(const QUrl&)> onDropURL;
    std::function<void(const QImage&)> onDropImage;

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    QRectF cropRect() const { return m_crop; }
    void setCropRect(const QRectF& crop);
    const std::optional<Drag>& drag() const { return m_drag; }

    // Where the image is drawn: fitted and centred in the bounds inset by 12.
    QRectF imageRect() const;
    // The crop rectangle in view coordinates.
    QRectF cropInView() const;

    // What a press at p grabs: a corner within 18 points, else the inside.
    static std::optional<Drag> hitTest(const QRectF& cropInView, QPointF p);
    // The crop after a drag by (dx, dy) in fractions of the image; it stays
    // inside the image and never gets narrower or shorter than 0.08.
    static QRectF dragged(const QRectF& start, const Drag& drag, double dx, double dy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage m_image;
    QRectF m_crop{0, 0, 1, 1};
    std::optional<Drag> m_drag;
    QRectF m_dragStartCrop;
    QPointF m_dragStartPoint;
};

} // namespace davu
