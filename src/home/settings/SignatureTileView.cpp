/*
 * Shows a signature picture on a rounded white card with a small delete button above it. The
 * constructor creates picture and button as children, and resizeEvent places them by hand, as
 * there is no layout. A click on the button runs the stored onDelete, which leaves the removal
 * itself to the owner.
 */
#include "home/settings/SignatureTileView.h"

#include "design/ClosureButton.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "strings/Strings.h"

#include <QPainter>
#include <QPointer>

namespace davu {

SignatureTileView::SignatureTileView(const QImage& image, std::function<void()> onDelete, QWidget* parent)
    : DSLayerView(parent), onDelete(std::move(onDelete))
{
    layer().setCornerRadius(10);
    layer().setBorderWidth(1);
    layer().setBackgroundColor(Qt::white); // paper stays white in the dark look
    // The border colour depends on the current look, so it is set through the theme registration,
    // unlike the fixed white background.
    ThemeCenter::shared().registerView(this, QStringLiteral("border"), [](QWidget* v) {
        static_cast<SignatureTileView*>(v)->layer().setBorderColor(resolvedCGColor(v, DSPalette::border()));
    });
    auto* icon = new VexaIconView(this);
    icon->setImage(IconImage::fromImage(image));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image = icon;
    QPointer<SignatureTileView> weak(this);
    // Reads onDelete at click time, so a handler assigned later is used and an empty one does
    // nothing.
    m_delete = new ClosureButton(QString(), [weak] {
        if (weak && weak->onDelete)
            weak->onDelete();
    }, this);
    const IconImage cross = systemSymbolImage(QStringLiteral("xmark.circle.fill"), 15, SystemIcons::Weight::regular,
                                              Strings::signatureDelete());
    m_delete->setIcon(QIcon(QPixmap::fromImage(cross.toImage(QSizeF(15, 15), devicePixelRatioF(),
                                                             QColor::fromRgbF(0.604f, 0.631f, 0.675f)))));
    m_delete->setIconSize(QSize(15, 15));
    m_delete->setFlat(true);
    m_delete->setToolTip(Strings::signatureDelete());
    m_delete->setAccessibleName(Strings::signatureDelete());
    m_delete->setFixedSize(20, 20);
    setAccessibleName(Strings::toolSignature());
}

void SignatureTileView::resizeEvent(QResizeEvent*)
{
    m_image->setGeometry(rect().adjusted(10, 10, -10, -10));
    // In a tile 150 wide the button starts at 126 and ends 4 short of the right edge.
    m_delete->move(width() - 4 - 20, 4);
}

} // namespace davu
