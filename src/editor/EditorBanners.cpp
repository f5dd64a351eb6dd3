/*
 * Shows two banners over the host widget, each created on first use, and keeps them placed.
 * Paste-style mode works through a tap interceptor on the shared tool state: beginPasteStyleMode
 * installs it, each tap applies the clipboard's style, and exitPasteStyle removes it. The
 * signed-document banner depends on the session's signedSaveState and on whether the user has
 * closed it.
 */
#include "editor/EditorBanners.h"

#include "editor/EditorDocumentSession.h"

#include "editor/panels/PasteStyleBannerView.h"
#include "editor/panels/SignedDocumentBannerView.h"
#include "model/AnnotationClipboard.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationStyle.h"
#include "strings/Strings.h"
#include "tools/state/EditorToolState.h"

#include <QPointer>
#include <QWidget>

namespace davu {

EditorBanners::EditorBanners(EditorDocumentSession& session, std::shared_ptr<EditorToolState> toolState, QWidget* host)
    : m_session(session), m_toolState(std::move(toolState)), m_host(host)
{
}

void EditorBanners::exitPasteStyle()
{
    // Outside the mode nothing is cleared, so an interceptor set for another purpose survives a
    // stray call.
    if (!m_isPasteStyleMode)
        return;
    m_isPasteStyleMode = false;
    m_toolState->clearAnnotationTapInterceptor();
    if (m_pasteStyleBanner)
        m_pasteStyleBanner->hide();
}

PasteStyleBannerView* EditorBanners::pasteStyleBanner()
{
    if (!m_pasteStyleBanner) {
        m_pasteStyleBanner = new PasteStyleBannerView(m_host);
        connect(m_pasteStyleBanner, &PasteStyleBannerView::doneClicked, this, &EditorBanners::exitPasteStyle);
        placeBanners();
    }
    return m_pasteStyleBanner;
}

SignedDocumentBannerView* EditorBanners::signedDocumentBanner()
{
    if (!m_signedBanner) {
        m_signedBanner = new SignedDocumentBannerView(m_host);
        connect(m_signedBanner, &SignedDocumentBannerView::closeClicked, this, [this] {
            // Nothing in this class resets the flag, so a closed banner stays away for this
            // object's lifetime.
            m_signedBannerDismissed = true;
            refreshSignedDocumentBanner();
        });
        placeBanners();
    }
    return m_signedBanner;
}

void EditorBanners::beginPasteStyleMode(bool changed)
{
    m_isPasteStyleMode = true;
    QPointer<EditorBanners> self(this);
    m_toolState->setAnnotationTapInterceptor([self](const AnyAnnotation& tapped) {
        if (!self)
            return;
        if (tapped.isLocked()) {
            emit self->toastRequested(Strings::selectionLockedHint());
            return;
        }
        // The style is read at each tap, so one copied during the mode applies from the next tap
        // on.
        const auto held = AnnotationClipboard::shared().pasteStyle();
        if (held && self->m_session.store->applyStyle({tapped.id()}, *held)) {
            self->m_session.store->undoManager().setActionName(Strings::selectionPasteStyle());
            self->pasteStyleBanner()->flashApplied();
        }
    });
    PasteStyleBannerView* banner = pasteStyleBanner();
    banner->showPrompt();
    if (changed)
        banner->flashApplied();
    emit pagesFocusWanted();
}

void EditorBanners::refreshSignedDocumentBanner()
{
    const bool show = m_session.signedSaveState == SignedSaveState::undecided && !m_signedBannerDismissed;
    // A banner that was never created needs no hiding, so none is built just for that.
    if (!show && !m_signedBanner)
        return;
    signedDocumentBanner()->setVisible(show);
    placeBanners();
}

void EditorBanners::placeBanners()
{
    // Centred over the pages, 32 points narrower than them at most; the
    // paste-style banner sits 8 points below a shown signed-document banner.
    const int width = m_host->width();
    int top = 10;
    if (m_signedBanner) {
        // A host 700 wide gives min(560, 668) = 560 at x = 70; one 400 wide gives 368 at x = 16.
        // At 32 or less the width is zero, never negative.
        const int w = std::max(0, std::min(560, width - 32));
        m_signedBanner->setGeometry((width - w) / 2, 10, w, SignedDocumentBannerView::height);
        if (m_signedBanner->isVisible()) {
            m_signedBanner->raise();
            top = 10 + SignedDocumentBannerView::height + 8;
        }
    }
    if (m_pasteStyleBanner) {
        const int w = std::max(0, std::min(460, width - 32));
        m_pasteStyleBanner->setGeometry((width - w) / 2, top, w, PasteStyleBannerView::height);
        m_pasteStyleBanner->raise();
    }
}

} // namespace davu
