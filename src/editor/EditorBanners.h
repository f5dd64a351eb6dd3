#pragma once
// The two banners over the pages: paste-style mode, in which every tapped
// annotation takes the held style until Done, and a signed document that
// saving would invalidate, shown until the user decides or closes it.
#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace davu {

class EditorDocumentSession;
class EditorToolState;
class PasteStyleBannerView;
class SignedDocumentBannerView;

class EditorBanners : public QObject {
    Q_OBJECT
public:
    // host: the pages' viewport, which the banners float over.
    EditorBanners(EditorDocumentSession& session, std::shared_ptr<EditorToolState> toolState, QWidget* host);

    // Paste Style keeps applying the held style to tapped annotations
    // (changed: the selection took the style at once).
    void beginPasteStyleMode(bool changed);
    bool isPasteStyleMode() const { return m_isPasteStyleMode; }
    void exitPasteStyle();
    PasteStyleBannerView* pasteStyleBanner();

    // Shows the signed-document banner while saving would invalidate a
    // signature the user has not decided about, unless closed.
    void refreshSignedDocumentBanner();
    SignedDocumentBannerView* signedDocumentBanner();
    // Centres the banners over the pages (after a resize).
    void placeBanners();

signals:
    void toastRequested(const QString& message);
    // The pages should take the keyboard, so Escape ends the mode.
    void pagesFocusWanted();

private:
    EditorDocumentSession& m_session;
    std::shared_ptr<EditorToolState> m_toolState;
    QWidget* m_host = nullptr;
    bool m_isPasteStyleMode = false;
    PasteStyleBannerView* m_pasteStyleBanner = nullptr;
    SignedDocumentBannerView* m_signedBanner = nullptr;
    bool m_signedBannerDismissed = false;
};

} // namespace davu
