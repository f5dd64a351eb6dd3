#include "interchange/UnnamedPopups.h"

#include "interchange/NativePDFAnnotationConverter.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"

#include <QHash>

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

// A kind the load takes off the pages into models.
bool takenKind(const QString& type)
{
    return type != QLatin1String("Popup")
           && (NativePDFAnnotationConverter::managedSubtypes().contains(type) || type == QLatin1String("Sound")
               || type == QLatin1String("FileAttachment"));
}

} // namespace

UnnamedPopups UnnamedPopups::follow(const PdfDocument& document, const std::map<int, PdfAnnotation>& standIns)
{
    UnnamedPopups out;
    QHash<int, int> listings; // object number → how many places list it
    std::vector<std::pair<PdfPage, PdfAnnotation>> popups;
    for (const int i : document.pagesWithAnnotations()) {
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        for (const PdfAnnotation& a : page.annotations()) {
            ++listings[objectNumber(a)];
            if (a.type() == QLatin1String("Popup"))
                popups.emplace_back(page, a);
        }
    }
    for (auto& [page, popup] : popups) {
        const PdfAnnotation parent = popup.parent();
        // A popup listed twice is left where it is, as the load leaves it.
        if (parent.isNull() || listings.value(objectNumber(popup)) > 1 || listings.contains(objectNumber(parent)))
            continue;
        if (const auto standIn = standIns.find(objectNumber(parent)); standIn != standIns.end()) {
            pointParent(popup, standIn->second);
            out.m_relinked.push_back({popup, parent});
        } else if (takenKind(parent.type())) {
            // Nothing stands for the parent: its model was deleted, and the
            // popup goes with it.
            const bool hadPage = popup.value(QStringLiteral("/P")).isValid();
            if (page.removeAnnotation(popup).ok())
                out.m_lifted.push_back({page, popup, hadPage});
        }
    }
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
