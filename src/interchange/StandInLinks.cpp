#include "interchange/StandInLinks.h"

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

StandInLinks StandInLinks::follow(const PdfDocument& document, const std::vector<StandIn>& standIns,
                                  const NativeOriginals* originals)
{
    StandInLinks out;
    // A popup is followed only to an annotation taken off its page: with
    // none taken off, no page need be read.
    if (standIns.empty() && (!originals || originals->isEmpty()))
        return out;
    QHash<int, int> listings; // object number → how many places list it
    struct Listed {
        int index;
        PdfPage page;
        PdfAnnotation annotation;
    };
    std::vector<Listed> popups;
    std::vector<Listed> replies;
    for (const int i : document.pagesWithAnnotations()) {
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        for (const PdfAnnotation& a : page.annotations()) {
            ++listings[objectNumber(a)];
            if (a.type() == QLatin1String("Popup"))
                popups.push_back({i, page, a});
            else if (PdfObject::annotationDictionary(a).contains(u"IRT"))
                replies.push_back({i, page, a});
        }
    }
    const auto standInOf = [&standIns](const PdfAnnotation& read) {
        return std::find_if(standIns.begin(), standIns.end(), [&read](const StandIn& s) { return s.first == read; });
    };
    for (Listed& listed : replies) {
        const PdfAnnotation answered = listed.annotation.inReplyTo();
        if (answered.isNull())
            continue;
        const auto standIn = standInOf(answered);
        if (standIn != standIns.end() && listed.annotation.setInReplyTo(standIn->second).ok())
            out.m_replies.push_back({listed.annotation, answered, listed.index});
    }
    for (auto& [index, page, popup] : popups) {
        const PdfAnnotation parent = popup.parent();
        // A popup listed twice is left where it is, as the load leaves it.
        if (parent.isNull() || listings.value(objectNumber(popup)) > 1 || listings.contains(objectNumber(parent)))
            continue;
        const auto standIn = standInOf(parent);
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

std::set<int> StandInLinks::pages() const
{
    std::set<int> out;
    for (const Relinked& r : m_relinked)
        out.insert(r.pageIndex);
    for (const Reply& r : m_replies)
        out.insert(r.pageIndex);
    for (const Lifted& l : m_lifted)
        out.insert(l.pageIndex);
    return out;
}

void StandInLinks::restore()
{
    for (const Relinked& r : m_relinked)
        pointParent(r.popup, r.parent);
    for (Reply& r : m_replies)
        r.reply.setInReplyTo(r.answered);
    for (Lifted& l : m_lifted) {
        if (!l.page.addAnnotation(l.popup).ok())
            continue;
        if (!l.hadPage)
            l.popup.setValue(QStringLiteral("/P"), QVariant());
    }
    m_relinked.clear();
    m_replies.clear();
    m_lifted.clear();
}

} // namespace davu
