#pragma once
// What the editor does behind the tools' callbacks: the dialogs that edit
// text boxes, notes, links, voice notes, attachments and charts plug in here.
#include <QUrl>
#include <QString>
#include <functional>

namespace davu {

class EditorAnnotationDialogs;
class EditorBanners;
class EditorFreeTextController;
class EditorInsertsController;
class PageView;
class PdfDocument;
class ToolContext;
struct LinkAnnotation;

namespace EditorCallbackHandlers {

// The editor's pieces the callbacks reach.
struct Targets {
    EditorFreeTextController* freeText = nullptr;
    EditorAnnotationDialogs* dialogs = nullptr;
    EditorInsertsController* inserts = nullptr;
    EditorBanners* banners = nullptr;
};

// Fills nine callbacks of the context; each holds its target weakly. The
// locked-selection hint is left to the editor, which shows its toasts.
void install(ToolContext& context, const Targets& targets);

// Only web and mail addresses are followed: other schemes from a PDF
// (file:, smb:, custom handlers) could open local files or remote shares.
bool isFollowableURL(const QUrl& url);

// Follows a link: a page link scrolls to its page, a web or mail address
// opens in the user's application; anything else is refused. Returns whether
// something was opened.
bool followLink(const PdfDocument& document, PageView& pageView, const LinkAnnotation& link,
                const std::function<bool(const QUrl&)>& openURL = {});

} // namespace EditorCallbackHandlers
} // namespace davu
