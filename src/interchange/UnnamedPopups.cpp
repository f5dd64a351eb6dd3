#include "interchange/UnnamedPopups.h"

#include "interchange/NativeOriginals.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"

#include <QHash>

#include <algorithm>

namespace davu {

namespace {

int objectNumber(const PdfAnnotation& a)
{
    return PdfObject::annotationDictionary(a).objectNumber();
}

// Points the popup's /Parent at `parent` and leaves the popup that `parent`
// names (or that it names none) as it was.
void pointParent(const PdfAnnotation& popup, PdfAnnotation parent)
{
    const PdfAnnotation own = parent.popup();
    if (parent.setPopup(popup).ok())
        parent.setPopup(own);
}

} // namespace

UnnamedPopups UnnamedPopups::follow(const PdfDocument& document, const std::vector<StandIn>& standIns,
                                    const NativeOriginals* originals)
{
    UnnamedPopups out;
    // A popup is followed only to an annotation taken off its page: with
    // none taken off, no page need be read.
    if (standIns.empty() && (!originals || originals->isEmpty()))
        return out;
    QHash<int, int> listings; // object number → how many places list it
    struct Listed {
        int index;
        PdfPage page;
        PdfAnnotation popup;
    };
    std::vector<Listed> popups;
    for (const int i : document.pagesWithAnnotations()) {
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        for (const PdfAnnotation& a : page.annotations()) {
            ++listings[objectNumber(a)];
            if (a.type() == QLatin1String("Popup"))
                popups.push_back({i, page, a});
        }
    }
    for (auto& [index, page, popup] : popups) {
        const PdfAnnotation parent = popup.parent();
        // A popup listed twice is left where it is, as the load leaves it.
        if (parent.isNull() || listings.value(objectNumber(popup)) > 1 || listings.contains(objectNumber(parent)))
            continue;
        const auto standIn = std::find_if(standIns.begin(), standIns.end(),
                                          [&parent](const StandIn& s) { return s.first == parent; });
        if (standIn != standIns.end()) {
            pointParent(popup, standIn->second);
            out.m_relinked.push_back({popup, parent, index});
        } else if (originals && originals->hasSource(parent)) {
            // Read into a model that is not written: deleted, and the popup
            // goes with it.
            const bool hadPage = popup.value(QStringLiteral("/P")).isValid();
            if (page.removeAnnotation(popup).ok())
                out.m_lifted.push_back({index, page, popup, hadPage});
        }
    }
    return out;
}

std::set<int> UnnamedPopups::pages() const
{
    std::set<int> out;
    for (const Relinked& r : m_relinked)
        out.insert(r.pageIndex);
    for (const Lifted& l : m_lifted)
        out.insert(l.pageIndex);
    return out;
}

void UnnamedPopups::restore()
{
    for (const Relinked& r : m_relinked)
        pointParent(r.popup, r.parent);
    for (Lifted& l : m_lifted) {
        if (!l.page.addAnnotation(l.popup).ok())
            continue;
        if (!l.hadPage)
            l.popup.setValue(QStringLiteral("/P"), QVariant());
    }
    m_relinked.clear();
    m_lifted.clear();
}

} // namespace davu
