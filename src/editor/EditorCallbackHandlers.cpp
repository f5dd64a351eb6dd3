/*
 * Connects the tools' callbacks to the editor's dialogs, inserts, banners and text controller, and
 * decides which links are followed. install() fills the context's callbacks with functions that do
 * nothing once their target is gone or if it was null from the start. followLink() moves the page
 * view itself for page links and passes other addresses through isFollowableURL() before opening
 * them.
 */
#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorBanners.h"
#include "editor/EditorInsertsController.h"

#include "editor/EditorFreeTextController.h"
#include "model/AnnotationStore.h"
#include "platform/core/Log.h"
#include "platform/ui/PageView.h"
#include "tools/controllers/ToolContext.h"

#include <QDesktopServices>
#include <QPointer>

namespace davu::EditorCallbackHandlers {

bool isFollowableURL(const QUrl& url)
{
    // An address without a scheme, such as a relative one, matches none of the three and is
    // refused.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("mailto"));
}

bool followLink(const PdfDocument& document, PageView& pageView, const LinkAnnotation& link,
                const std::function<bool(const QUrl&)>& openURL)
{
    if (link.linkType == LinkType::page) {
        // The target counts from zero, so a ten-page document accepts 0 to 9. The check is made on
        // the 64-bit value, before the cast to int could cut it.
        if (!link.targetPageIndex || *link.targetPageIndex < 0
            || *link.targetPageIndex >= document.pageCount())
            return false;
        pageView.navigator().goToPage(int(*link.targetPageIndex));
        return true;
    }
    const std::optional<QUrl> url = link.normalizedURL();
    if (!url || !isFollowableURL(*url)) {
        davuLog("[Editor]", "Link not followed: only http, https and mailto addresses are opened");
        return false;
    }
    // A given openURL takes the place of the desktop service, and its answer is returned.
    return openURL ? openURL(*url) : QDesktopServices::openUrl(*url);
}

void install(ToolContext& context, const Targets& targets)
{
    QPointer<EditorFreeTextController> freeText(targets.freeText);
    QPointer<EditorAnnotationDialogs> dialogs(targets.dialogs);
    QPointer<EditorInsertsController> inserts(targets.inserts);
    QPointer<EditorBanners> banners(targets.banners);
    // The tools pass the point before the page, while the editor's methods take the page first, so
    // the two are swapped here.
    context.requestTextEditor = [freeText](const std::optional<FreeTextAnnotation>& box, QPointF point, int page) {
        if (freeText)
            freeText->requestTextEditor(box, page, point);
    };
    context.requestNoteEditor = [dialogs](const std::optional<StickyNoteAnnotation>& note, QPointF point, int page) {
        if (dialogs)
            dialogs->requestNoteEditor(note, page, point);
    };
    context.requestLinkEditor = [dialogs](QRectF rect, int page) {
        if (dialogs)
            dialogs->requestLinkEditor(std::nullopt, page, rect);
    };
    context.openAudioMarker = [inserts](const AudioAnnotation& note) {
        if (inserts)
            inserts->openAudioMarker(note);
    };
    context.openFileMarker = [inserts](const FileAttachAnnotation& attachment) {
        if (inserts)
            inserts->openFileMarker(attachment);
    };
    context.openLink = [dialogs](const LinkAnnotation& link) {
        if (dialogs)
            dialogs->openLinkSheet(link);
    };
    context.openChart = [inserts](const ChartAnnotation& chart) {
        if (inserts)
            inserts->openChartEditor(chart);
    };
    // This callback brings no tap position, so the centre of the box stands in for one.
    context.editTextAtEnd = [freeText](const FreeTextAnnotation& box) {
        if (freeText)
            freeText->requestTextEditor(box, int(box.pageIndex), box.bounds.center());
    };
    context.exitPasteStyle = [banners] {
        if (banners)
            banners->exitPasteStyle();
    };
}

} // namespace davu::EditorCallbackHandlers
