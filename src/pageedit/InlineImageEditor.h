#pragma once

#include "pdfedit/PDFImageEditEngine.h"
#include "tools/EditFrameHandle.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace davu {

// An image drawn on a page, opened in place: a dashed frame with eight
// resize handles over the image, dragged to move it, with Replace…, Delete,
// Cancel and Done. Ends in at most one PageImageEditAction (none when
// cancelled or unchanged). Frames are in the parent's coordinates; the owner
// converts them to and from page space.
class InlineImageEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr double minimumSide = 12;
    // Longest side of a replacing picture, in pixels.
    static constexpr int maximumPixels = 4096;

    InlineImageEditor(const QRectF& frame, QWidget* parent);

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    // The frame after dragging `handle` by `delta`, kept at least minimumSide wide and high.
    static QRectF resized(const QRectF& frame, EditFrameHandle handle, const QPointF& delta);
    // The handle under a point of the parent, if any.
    std::optional<EditFrameHandle> handleAt(const QPointF& point) const;

    // Replaces the picture (JPEG, with a mask only when it has transparent pixels).
    void replaceWith(const QImage& image);
    void deleteImage();
    void done();
    void cancel();
    bool isFinished() const { return m_finished; }

    // Frame in the parent's coordinates; the owner turns it into page space.
    struct Outcome {
        enum class Kind { transform, replace, remove } kind = Kind::transform;
        QRectF frame;
        QByteArray jpegData;
        QByteArray alphaMask;
        int pixelWidth = 0;
        int pixelHeight = 0;
    };
    std::function<void(const Outcome&)> onCommit;
    std::function<void()> onEnd;
    // Asks for a picture to replace the image with (a file panel in the editor).
    std::function<std::optional<QImage>()> chooseImage;

    // JPEG bytes and a one-byte-per-pixel mask (empty when fully opaque).
    static Outcome encodeReplacement(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeChrome();
    void finish();
    QRectF localFrame() const;

    QRectF m_frame;
    QRectF m_startFrame;
    std::optional<Outcome> m_replacement;
    std::optional<EditFrameHandle> m_dragHandle;
    bool m_dragging = false;
    QPointF m_lastPoint;
    bool m_finished = false;
    QWidget* m_bar = nullptr;
};

} // namespace davu
