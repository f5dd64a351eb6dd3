#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorBanners.h"
#include "editor/EditorInsertsController.h"

#include "editor/EditorViewController.h"
#include "editor/EditorFreeTextController.h"
#include "model/AnnotationStore.h"
#include "platform/core/Log.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"
#include "tools/controllers/ToolContext.h"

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

void waitingEntryPoint(const char* name)
{
    const QString key = QString::fromLatin1(name);
    if (seen().contains(key))
        return;
    seen().insert(key);
    davuLog("[Editor]", "%s is not available yet", name);
}

QSet<QString> waitingEntryPointsSeen() { return seen(); }

bool isFollowableURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("mailto"));
}

bool followLink(EditorViewController& editor, const LinkAnnotation& link, const std::function<bool(const QUrl&)>& openURL)
{
    if (link.linkType == LinkType::page) {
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
    return openURL ? openURL(*url) : QDesktopServices::openUrl(*url);
}

void install(ToolContext& context, EditorViewController* editor)
{
    QPointer<EditorViewController> self(editor);
    context.requestTextEditor = [self](const std::optional<FreeTextAnnotation>& box, QPointF point, int page) {
        if (self)
            self->freeText().requestTextEditor(box, page, point);
    };
    context.requestNoteEditor = [self](const std::optional<StickyNoteAnnotation>& note, QPointF point, int page) {
        if (self)
            self->dialogs().requestNoteEditor(note, page, point);
    };
    context.requestLinkEditor = [self](QRectF rect, int page) {
        if (self)
            self->dialogs().requestLinkEditor(std::nullopt, page, rect);
    };
    context.openAudioMarker = [self](const AudioAnnotation& note) {
        if (self)
            self->inserts().openAudioMarker(note);
    };
    context.openFileMarker = [self](const FileAttachAnnotation& attachment) {
        if (self)
            self->inserts().openFileMarker(attachment);
    };
    context.openLink = [self](const LinkAnnotation& link) {
        if (self)
            self->dialogs().openLinkSheet(link);
    };
    context.openChart = [self](const ChartAnnotation& chart) {
        if (self)
            self->inserts().openChartEditor(chart);
    };
    context.editTextAtEnd = [self](const FreeTextAnnotation& box) {
        if (self)
            self->freeText().requestTextEditor(box, int(box.pageIndex), box.bounds.center());
    };
    context.showLockedHint = [self] {
        if (self)
            self->showToast(Strings::selectionLockedHint());
    };
    context.exitPasteStyle = [self] {
        if (self)
            self->banners().exitPasteStyle();
    };
}

} // namespace davu::EditorCallbackHandlers
