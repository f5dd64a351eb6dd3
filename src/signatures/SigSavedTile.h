#pragma once

#include "signatures/core/SavedSignature.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;

namespace davu {

// One saved signature in the sheet's row: a white 112 × 64 tile with the
// signature drawn fitted, a kind badge and a "more" button shown on hover.
// A click uses the signature; the menu offers use and remove.
class SigSavedTile : public QWidget {
public:
    SigSavedTile(const SavedSignature& entry, const QString& defaultInkHex, std::function<void()> onUse,
                 std::function<void()> onDelete, QWidget* parent = nullptr);

    const SavedSignature& entry() const { return m_entry; }
    QPushButton* moreButton() const { return m_more; }
    QColor inkColor() const { return m_ink; }
    const QImage& loadedImage() const { return m_image; }
    // The tile menu, built anew each time.
    QMenu* makeMenu();
    bool accessibilityPerformPress();

    static constexpr QRectF thumbnailRect() { return QRectF(13, 13, 86, 38); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SavedSignature m_entry;
    std::function<void()> m_onUse;
    std::function<void()> m_onDelete;
    QColor m_ink;
    QImage m_image;
    QPushButton* m_more;
    bool m_pressed = false;
};

} // namespace davu
