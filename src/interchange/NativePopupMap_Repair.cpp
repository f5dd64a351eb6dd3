// Re-linking popups before a write: a popup whose /Parent names an object
// that is no longer on its page goes back to the listed annotation that
// matches that object, on the document for the write alone, so the written
// file holds it linked and the document is put back afterwards.
#include "interchange/NativePopupMap.h"

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfListedSubtypes.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace davu::NativePopupMap {

namespace {

bool sameAnnotation(const PdfObject& a, const PdfObject& b)
{
    const std::optional<QString> sa = a.get(u"Subtype").toName();
    const std::optional<QString> sb = b.get(u"Subtype").toName();
    if (!sa || !sb || *sa != *sb || *sa == QLatin1String("Popup"))
        return false;
    const std::optional<QList<double>> ra = a.get(u"Rect").toNumbers();
    const std::optional<QList<double>> rb = b.get(u"Rect").toNumbers();
    if (!ra || !rb || ra->size() != 4 || rb->size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!(std::abs((*ra)[i] - (*rb)[i]) < 0.01))
            return false;
    }
    const PdfObject ca = a.get(u"Contents");
    const PdfObject cb = b.get(u"Contents");
    if (ca.isString() != cb.isString())
        return false;
    return !ca.isString() || ca.toBytes() == cb.toBytes();
}

// Points the popup's /Parent at `parent` and leaves the popup that `parent`
// names (or that it names none) as it was.
void pointParent(PdfAnnotation popup, PdfAnnotation parent)
{
    const PdfAnnotation own = parent.popup();
    if (parent.setPopup(popup).ok())
        parent.setPopup(own);
}

} // namespace

PopupRelinks relinkStrayPopups(const PdfDocument& document)
{
    PopupRelinks relinks;
    // Most pages list no popup (a manual's pages list links by the
    // thousand): only those that do are looked at.
    for (const int i : pagesListingSubtype(document, "Popup")) {
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        // Listed by reference, as dictionaries: what a reader of the file
        // meets.
        const PdfObject annots = PdfObject::pageDictionary(page).get(u"Annots");
        std::vector<PdfObject> entries;
        entries.reserve(size_t(std::max(annots.size(), 0)));
        for (int k = 0; k < annots.size(); ++k)
            entries.push_back(annots.at(k));
        std::vector<int> numbers;
        std::map<int, PdfObject> dicts;
        for (const PdfObject& listed : entries) {
            if (listed.objectNumber() > 0 && listed.isDictionary() && !dicts.count(listed.objectNumber())) {
                numbers.push_back(listed.objectNumber());
                dicts[listed.objectNumber()] = listed;
            }
        }
        // The page's annotations as handles, made at the first stray popup:
        // most pages have none.
        std::map<int, PdfAnnotation> handles;
        bool handled = false;
        const std::set<int> onPage(numbers.begin(), numbers.end());
        std::set<int> used;
        for (const int a : numbers) {
            const PdfObject& popup = dicts[a];
            if (popup.get(u"Subtype").toName() != QLatin1String("Popup"))
                continue;
            const PdfObject stale = popup.get(u"Parent");
            if (stale.objectNumber() <= 0 || onPage.count(stale.objectNumber()) || !stale.isDictionary())
                continue;
            if (!std::exchange(handled, true)) {
                for (const PdfAnnotation& h : page.annotations())
                    handles[PdfObject::annotationDictionary(h).objectNumber()] = h;
            }
            if (!handles.count(a))
                continue;
            // A popup its parent did not name (one of several for a comment)
            // follows the parent without taking the place of the popup the
            // parent names.
            const PdfObject named = stale.get(u"Popup");
            const bool own = named.objectNumber() <= 0 || named.objectNumber() == a;
            for (const int b : numbers) {
                if (b == a || (own && used.count(b)) || !handles.count(b) || !sameAnnotation(dicts[b], stale))
                    continue;
                PdfAnnotation popupHandle = handles[a];
                PdfAnnotation target = handles[b];
                relinks.changes.push_back({popupHandle, popupHandle.parent(), target, target.popup(), own, i});
                if (own) {
                    used.insert(b);
                    target.setPopup(popupHandle);
                } else {
                    pointParent(popupHandle, target);
                }
                break;
            }
        }
    }
    return relinks;
}

void undoRelinks(PopupRelinks& relinks)
{
    for (auto it = relinks.changes.rbegin(); it != relinks.changes.rend(); ++it) {
        if (it->named)
            it->target.setPopup(it->popupBefore);
        pointParent(it->popup, it->parentBefore);
    }
    relinks.changes.clear();
}

} // namespace davu::NativePopupMap
