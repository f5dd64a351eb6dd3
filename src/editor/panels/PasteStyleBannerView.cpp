/*
 * Fills the shared strip with a paintbrush icon, a divider and a Done button, and starts hidden.
 * Both showPrompt and flashApplied set the label's text and raise m_flashToken, so a delayed
 * restore acts only if neither has run since.
 */
#include "editor/panels/PasteStyleBannerView.h"

#include "design/DSButton.h"
#include "design/DesignIcons.h"
#include "design/VexaIconView.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace davu {

PasteStyleBannerView::PasteStyleBannerView(QWidget* parent)
    : BannerStrip(QStringLiteral("pasteStyleBanner"), Strings::selectionPasteStyleBanner(), parent)
    , m_done(nullptr)
{
    icon()->setImage(systemSymbolImage(QStringLiteral("paintbrush"), 13, SystemIcons::Weight::semibold));
    auto* divider = new QWidget(this);
    divider->setFixedSize(1, 18);
    // A plain widget paints its palette's window colour only with this on.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 46));
    divider->setPalette(palette);
    row()->addWidget(divider, 0, Qt::AlignVCenter);
    QPointer<PasteStyleBannerView> self(this);
    m_done = new DSButton(Strings::commonDone(), std::nullopt, DSButton::Style::hud, false,
                          [self] {
                              if (self)
                                  emit self->doneClicked();
                          },
                          28, this);
    row()->addWidget(m_done, 0, Qt::AlignVCenter);
    hide();
}

void PasteStyleBannerView::showPrompt()
{
    ++m_flashToken;
    label()->setText(Strings::selectionPasteStyleBanner());
    show();
    raise();
}

void PasteStyleBannerView::flashApplied()
{
    // Say flashes at 0 and 800 ms take tokens 1 and 2: the timer at 1200 ms finds 2 and leaves the
    // text, the one at 2000 ms restores it.
    const int token = ++m_flashToken;
    label()->setText(Strings::selectionStyleApplied());
    QPointer<PasteStyleBannerView> self(this);
    QTimer::singleShot(1200, this, [self, token] {
        if (self && self->m_flashToken == token)
            self->label()->setText(Strings::selectionPasteStyleBanner());
    });
}

} // namespace davu
