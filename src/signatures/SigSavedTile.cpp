/*
 * Resolves a saved signature's ink, tooltip and image once at construction, then paints the tile
 * from those stored values. A left click, an accessibility press and the first menu item all run
 * the use closure; the delete closure is reached through the menu alone. The same kind of menu
 * opens from the hover button and from a context-menu request.
 */
#include "signatures/SigSavedTile.h"

#include "design/DesignAccessibility.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/WidgetText.h"
#include "model/ModelHelpers.h"
#include "platform/image/ImageDecode.h"
#include "signatures/core/SignatureRendering.h"
#include "strings/Strings.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace davu {
namespace {

QColor fixedRgb(float r, float g, float b)
{
    return QColor::fromRgbF(r, g, b);
}

QIcon menuIcon(const QString& id)
{
    const IconImage image = iconImageForID(id);
    // An unknown icon gives an empty QIcon, so the menu item then shows its text alone.
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(image.toImage(QSizeF(16, 16), 2.0, QColor(Qt::black))));
}

} // namespace

SigSavedTile::SigSavedTile(const SavedSignature& entry, const QString& defaultInkHex, std::function<void()> onUse,
                           std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_entry(entry), m_onUse(std::move(onUse)), m_onDelete(std::move(onDelete))
{
    setFixedSize(112, 64);
    setAttribute(Qt::WA_Hover, true);
    setCursor(Qt::PointingHandCursor);
    redrawOnAppearanceChange(this);

    QString tip;
    // An entry without a kind counts as drawn, and a typed one with missing or empty text falls
    // back to the general label. The result serves as both tooltip and accessible name.
    switch (entry.kind.value_or(SignatureKind::draw)) {
    case SignatureKind::image:
        tip = Strings::signatureKindImage();
        break;
    case SignatureKind::text:
        tip = entry.text && !entry.text->isEmpty() ? *entry.text : Strings::signatureKindTyped();
        break;
    case SignatureKind::draw:
        tip = Strings::signatureKindDrawn();
        break;
    }
    setToolTip(tip);
    setAccessibleName(tip);
    setAccessibleRole(this, QAccessible::Button);

    // The entry's own ink comes first and the default stands in only when it is absent. If the
    // chosen text is not a colour the ink is black, so an entry with an unreadable hex does not
    // get the default.
    m_ink = colorFromHex(entry.inkHex.value_or(defaultInkHex)).value_or(QColor(Qt::black));
    // Decoding here spares paintEvent a file read on every repaint. With no path or a failed
    // decode, m_image stays null and is passed to the drawing call like that.
    if (entry.kind == SignatureKind::image) {
        if (const auto path = SavedSignature::imageFilePath(entry)) {
            QImage loaded = ImageDecode::readFile(*path);
            if (!loaded.isNull()) {
                // A ratio of 1 makes one pixel one point; at a ratio of 2, an image 200 pixels
                // wide would count as 100.
                loaded.setDevicePixelRatio(1.0);
                m_image = loaded;
            }
        }
    }

    m_more = new QPushButton(this);
    m_more->setFlat(true);
    m_more->setFixedSize(24, 20);
    // Top right corner with a margin of 2: x is 112 - 2 - 24 = 86. This relies on setFixedSize
    // having run first.
    m_more->move(width() - 2 - 24, 2);
    m_more->setToolTip(Strings::signatureMoreActions());
    m_more->setAccessibleName(Strings::signatureMoreActions());
    m_more->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    const IconImage more = iconImageForID(QStringLiteral("sig-more"));
    if (!more.isNull()) {
        m_more->setIcon(QIcon(QPixmap::fromImage(more.toImage(QSizeF(16, 16), 2.0, fixedRgb(0.541f, 0.565f, 0.6f)))));
        m_more->setIconSize(QSize(16, 16));
    }
    // An explicit hide keeps the button hidden when the tile itself is shown, until the pointer
    // enters.
    m_more->hide();
    QPointer<SigSavedTile> weak(this);
    QObject::connect(m_more, &QPushButton::clicked, this, [weak] {
        if (!weak)
            return;
        QMenu* menu = weak->makeMenu();
        menu->popup(weak->m_more->mapToGlobal(QPoint(0, weak->m_more->height() + 2)));
    });
}

QMenu* SigSavedTile::makeMenu()
{
    auto* menu = new QMenu(this);
    // Closing deletes the menu, so it can't be kept for reuse. One that is built but never shown
    // lives until the tile, its parent, is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SigSavedTile> weak(this);
    menu->addAction(menuIcon(QStringLiteral("sig-signature")), mnemonicSafe(Strings::signatureUse()), [weak] {
        if (weak && weak->m_onUse)
            weak->m_onUse();
    });
    menu->addAction(menuIcon(QStringLiteral("sig-trash")), mnemonicSafe(Strings::signatureRemoveFromLibrary()), [weak] {
        if (weak && weak->m_onDelete)
            weak->m_onDelete();
    });
    return menu;
}

bool SigSavedTile::accessibilityPerformPress()
{
    if (m_onUse)
        m_onUse();
    return true;
}

void SigSavedTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool dark = viewAppearance(this) == Appearance::dark;
    // White paper in both appearances; the border only in light.
    p.setBrush(Qt::white);
    p.setPen(dark ? QPen(Qt::NoPen) : QPen(fixedRgb(0.902f, 0.91f, 0.925f), 1));
    // The half-point inset puts the 1-wide border fully inside the tile instead of straddling its
    // edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    drawSavedSignature(&p, m_entry, m_image, m_ink, thumbnailRect());

    // The badge covers x 5 to 23 and y 41 to 59, which overlaps the lower left of the thumbnail
    // area (from x 13, down to y 51). It is painted after the signature to stay on top.
    const QRectF badge(5, height() - 5 - 18, 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(fixedRgb(0.945f, 0.953f, 0.965f));
    p.drawRoundedRect(badge, 5, 5);
    // This default also covers an entry without a kind, as the tooltip does.
    QString kindIcon = QStringLiteral("sig-draw");
    if (m_entry.kind == SignatureKind::text)
        kindIcon = QStringLiteral("sig-type");
    else if (m_entry.kind == SignatureKind::image)
        kindIcon = QStringLiteral("sig-image");
    const IconImage icon = iconImageForID(kindIcon);
    if (!icon.isNull()) {
        // The badge centre is (14, 50), so the 12-wide mark starts at (8, 44), 3 in from each
        // side.
        const QRectF mark(badge.center().x() - 6, badge.center().y() - 6, 12, 12);
        p.drawImage(mark, icon.toImage(mark.size(), devicePixelRatioF(), fixedRgb(0.373f, 0.4f, 0.439f)));
    }
}

void SigSavedTile::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag, so that click is
    // abandoned.
    m_pressed = event->button() == Qt::LeftButton;
}

void SigSavedTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is reset before the checks, so a release that fails them leaves no half-finished
    // click behind.
    const bool wasPressed = std::exchange(m_pressed, false);
    // Released outside the tile: nothing happens.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onUse)
        m_onUse();
}

void SigSavedTile::enterEvent(QEnterEvent*)
{
    // Qt sends no leave event to a parent when the pointer moves onto its child, so the button
    // stays visible while it is being used.
    m_more->show();
}

void SigSavedTile::leaveEvent(QEvent*)
{
    m_more->hide();
}

void SigSavedTile::contextMenuEvent(QContextMenuEvent* event)
{
    makeMenu()->popup(event->globalPos());
}

} // namespace davu
