#include "editor/panels/SignedDocumentBannerView.h"

#include "design/DSButton.h"
#include "design/DesignIcons.h"
#include "design/VexaIconView.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPointer>

namespace davu {

SignedDocumentBannerView::SignedDocumentBannerView(QWidget* parent)
    : BannerStrip(QStringLiteral("signedDocumentBanner"), Strings::signedDocBanner(), parent)
    , m_close(nullptr)
{
    icon()->setImage(iconImageForID(QStringLiteral("sig-sealed")));
    label()->setToolTip(Strings::signedDocBanner());
    QPointer<SignedDocumentBannerView> self(this);
    m_close = new DSButton(QString(), QStringLiteral("sig-close"), DSButton::Style::hud, false,
                           [self] {
                               if (self)
                                   emit self->closeClicked();
                           },
                           28, this);
    m_close->setFixedWidth(28);
    // A button's usual insets leave a 28-point square too little room for
    // its icon, which would be cut: the icon sits centred in it instead.
    m_close->layout()->setContentsMargins(4, 0, 4, 0);
    m_close->setToolTip(Strings::signedDocDismissBanner());
    m_close->setAccessibleName(Strings::signedDocDismissBanner());
    row()->addWidget(m_close, 0, Qt::AlignVCenter);
    hide();
}

} // namespace davu
