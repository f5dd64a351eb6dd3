#pragma once

#include "pdfedit/PDFImageEditEngine.h"
#include "tools/geometry/EditFrameHandle.h"

#include <QPointer>

#include <QImage>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace davu {

class DragHandleView;

// An image drawn on a page, opened in place: its old place hidden in the
// page's colour, the picture shown in an orange frame at its new place, a
// move handle on the frame's top edge and a resize handle on its bottom-right
// corner, with Replace…, Delete, Cancel and Done. Ends in at most one PageImageEditAction (none when cancelled or
// unchanged). The frame is kept in page space, so drags on a turned page move
// the image the way the pointer goes and scrolling never loses a move.
class InlineImageEditor : public QWidget {
    Q_OBJECT
public:
    // Smallest side of the frame, in page points.
    static constexpr double minimumSide = 12;
    // Longest side of a replacing picture, in pixels.
    static constexpr int maximumPixels = 4096;
    // Longest side of the preview rendered from the page, in pixels.
    static constexpr int maximumPreviewPixels = 1024;

    // `pageRect`: the image in page space; `pageBounds`: the page's media box;
    // `pageToHost`: page space to the parent's coordinates as currently shown.
    InlineImageEditor(const QRectF& pageRect, const QRectF& pageBounds, std::function<QTransform()> pageToHost,
                      QWidget* parent);

    QRectF pageFrame() const { return m_pageFrame; }
    // The frame in the parent's coordinates.
    QRectF frame() const;
    // Moves or resizes to a frame of the parent's coordinates, kept on the page.
    void setFrame(const QRectF& frame);
    // Places the views again after a scroll or zoom.
    void relayout();
    // What the page shows under the image, and the colour that hides its old place.
    void setPreview(const QImage& current, const QColor& pageColor);

    // The frame after dragging `handle` by `delta`, kept at least `minimum` wide and high.
    static QRectF resized(const QRectF& frame, EditFrameHandle handle, const QPointF& delta,
                          double minimum = minimumSide);
    // The button bar in the parent's coordinates (y down): centred over the
    // frame 20 points above it, or 20 points below it when it would come
    // closer than 4 points to the parent's top edge, and kept 4 points inside
    // the parent's left, right and (below the frame) bottom edges.
    static QRectF barFrame(const QRectF& frame, const QSizeF& barSize, const QSizeF& host);
    // Only the origin moves: a frame larger than the page keeps its size and
    // sticks to the page's left and bottom edges.
    static QRectF clampedToPage(const QRectF& frame, const QRectF& pageBounds);
    // One drag step of the move or the resize handle, in the window's
    // coordinates with y upward. A resize keeps the frame's top-left corner
    // as shown and stops at the minimum size.
    void moveBy(const QSizeF& movement);
    void resizeBy(const QSizeF& movement);
    DragHandleView* moveHandle() const { return m_moveHandle; }
    DragHandleView* resizeHandle() const { return m_resizeHandle; }
    QWidget* buttonBar() const { return m_bar; }
    QPushButton* deleteButton() const { return m_deleteButton; }

    // Takes a new picture for the image; Done writes it into the current frame.
    void replaceWith(const QImage& image);
    bool hasReplacement() const { return m_replacement.has_value(); }
    void deleteImage();
    void done();
    void cancel();
    bool isFinished() const { return m_finished; }

    struct Outcome {
        enum class Kind { transform, replace, remove } kind = Kind::transform;
        QRectF frame; // page space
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
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish();
    QTransform toHost() const;
    QRectF local(const QRectF& hostRect) const;

    QRectF m_target;    // the image's old place, page space
    QRectF m_pageFrame; // its new place, page space
    QRectF m_pageBounds;
    std::function<QTransform()> m_pageToHost;
    QImage m_preview;
    QColor m_pageColor = Qt::white;
    QImage m_replacementShown;
    std::optional<Outcome> m_replacement;
    bool m_finished = false;
    QWidget* m_bar = nullptr;
    QPushButton* m_deleteButton = nullptr;
    DragHandleView* m_moveHandle = nullptr;
    DragHandleView* m_resizeHandle = nullptr;
};

} // namespace davu
