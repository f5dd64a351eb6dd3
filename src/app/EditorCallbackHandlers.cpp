/*
 * Fills a ToolContext with the editor's answers to requests from the tools. Following a link, the
 * locked hint and leaving paste style act on the editor; the other callbacks end in
 * waitingEntryPoint, which logs the name and remembers it in a set shared by the whole process.
 * Link following keeps to pages that exist and to a short list of URL schemes.
 */
#include "app/EditorCallbackHandlers.h"

#include "app/EditorViewController.h"
#include "model/AnnotationStore.h"
#include "platform/core/Log.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"
#include "tools/ToolContext.h"

#include <QDesktopServices>
#include <QPointer>

namespace davu::EditorCallbackHandlers {

namespace {
QSet<QString>& seen()
{
    static QSet<QString> names;
    return names;
}
} // namespace

// Logs a name on its first call only; later calls find it in the set and return silently, so
// repeated clicks do not flood the log.
void waitingEntryPoint(const char* name)
{
    const QString key = QString::fromLatin1(name);
    if (seen().contains(key))
        return;
    seen().insert(key);
    davuLog("[Editor]", "%s is not available yet", name);
}

// Returns a copy, so a caller's changes do not affect what gets logged.
QSet<QString> waitingEntryPointsSeen() { return seen(); }

// An allow list: a file: address, for example, is refused even when the URL is valid.
bool isFollowableURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("mailto"));
}

bool followLink(EditorViewController& editor, const LinkAnnotation& link, const std::function<bool(const QUrl&)>& openURL)
{
    if (link.linkType == LinkType::page) {
        // Page indexes count from zero, so a document of 10 pages accepts 0 to 9. The test for an
        // absent index must come first, as the others read its value.
        if (!link.targetPageIndex || *link.targetPageIndex < 0
            || *link.targetPageIndex >= editor.document().pageCount())
            return false;
        editor.pageView()->goToPage(int(*link.targetPageIndex));
        return true;
    }
    const std::optional<QUrl> url = link.normalizedURL();
    if (!url || !isFollowableURL(*url)) {
        davuLog("[Editor]", "Link not followed: only http, https and mailto addresses are opened");
        return false;
    }
    // A given openURL replaces the desktop's handler, and its answer becomes the result.
    return openURL ? openURL(*url) : QDesktopServices::openUrl(*url);
}

void install(ToolContext& context, EditorViewController* editor)
{
    // The callbacks may outlive the editor; the guarded pointer then turns them into no-ops.
    QPointer<EditorViewController> self(editor);
    context.requestTextEditor = [](const std::optional<FreeTextAnnotation>&, QPointF, int) {
        waitingEntryPoint("EditorViewController.requestTextEditor");
    };
    context.requestNoteEditor = [](const std::optional<StickyNoteAnnotation>&, QPointF, int) {
        waitingEntryPoint("EditorViewController.requestNoteEditor");
    };
    context.requestLinkEditor = [](QRectF, int) { waitingEntryPoint("EditorViewController.requestLinkEditor"); };
    context.openAudioMarker = [](const AudioAnnotation&) { waitingEntryPoint("EditorViewController.openAudioMarker"); };
    context.openFileMarker = [](const FileAttachAnnotation&) { waitingEntryPoint("EditorViewController.openFileMarker"); };
    context.openLink = [self](const LinkAnnotation& link) {
        // The follow-or-edit question waits for the link dialog; following is safe meanwhile.
        if (self)
            followLink(*self, link);
    };
    context.openChart = [](const ChartAnnotation&) { waitingEntryPoint("EditorViewController.openChartEditor"); };
    context.editTextAtEnd = [](const FreeTextAnnotation&) {
        waitingEntryPoint("EditorViewController.requestTextEditor");
    };
    context.showLockedHint = [self] {
        if (self)
            self->showToast(Strings::selectionLockedHint());
    };
    context.exitPasteStyle = [self] {
        if (self)
            self->exitPasteStyle();
    };
}

} // namespace davu::EditorCallbackHandlers
