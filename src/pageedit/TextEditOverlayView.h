#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace davu {

// The see-through layer of the text-edit tool: dashed outlines around the
// editable text blocks (accent) and page images (orange), kept inside the
// visible pages, and short messages near its top edge. It never takes a click.
class TextEditOverlayView : public QWidget {
    Q_OBJECT
public:
    explicit TextEditOverlayView(QWidget* parent = nullptr);

    // In this view's coordinates.
    void setBlockRects(QList<QRectF> rects);
    void setImageRects(QList<QRectF> rects);
    void setClipRect(std::optional<QRectF> clip);
    const QList<QRectF>& blockRects() const { return m_blockRects; }
    const QList<QRectF>& imageRects() const { return m_imageRects; }

    // Shows the message for 1.6 seconds; a later flash replaces it at once.
    void flash(const QString& text);
    // The message shown now; none once it has expired.
    std::optional<QString> visibleFlash() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QRectF> m_blockRects;
    QList<QRectF> m_imageRects;
    std::optional<QRectF> m_clipRect;
    QString m_flashText;
    QDeadlineTimer m_flashUntil{QDeadlineTimer::Forever};
    bool m_hasFlash = false;
};

} // namespace davu
