// Taking the native annotations we draw ourselves out of an open document.
#include "interchange/NativePDFAnnotationConverter_Remove.h"

#include "interchange/PrivateKeys.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfObject.h"

#include <QHash>

namespace davu::NativePDFAnnotationConverter {

namespace {

bool hasAppearance(const PdfAnnotation& a)
{
    const QVariant ap = a.value(QStringLiteral("/AP"));
    return ap.isValid() && ap.toMap().contains(QStringLiteral("/N"));
}

int numberCount(const QVariant& v)
{
    int n = 0;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() == QMetaType::QVariantList)
            n += numberCount(item);
        else if (item.typeId() == QMetaType::LongLong || item.typeId() == QMetaType::Double)
            ++n;
    }
    return n;
}

bool isEmbeddedMedia(const QString& type)
{
    return type == QLatin1String("Sound") || type == QLatin1String("FileAttachment");
}

} // namespace

const QSet<QString>& managedSubtypes()
{
    static const QSet<QString> set{
        QStringLiteral("Ink"),      QStringLiteral("FreeText"),  QStringLiteral("Square"),
        QStringLiteral("Circle"),   QStringLiteral("Line"),      QStringLiteral("Text"),
        QStringLiteral("Stamp"),    QStringLiteral("Polygon"),   QStringLiteral("PolyLine"),
        QStringLiteral("Highlight"), QStringLiteral("Underline"), QStringLiteral("StrikeOut"),
        QStringLiteral("Squiggly"), QStringLiteral("Caret"),     QStringLiteral("Popup")};
    return set;
}

bool canRebuild(const PdfAnnotation& a)
{
    // Written by a save for one of its models, whose sidecar rebuilds it.
    if (a.value(PrivateKeys::modelId).typeId() == QMetaType::QString)
        return true;
    const QString type = a.type();
    if (type == QLatin1String("Ink"))
        return numberCount(a.value(QStringLiteral("/InkList"))) >= 2 || hasAppearance(a);
    if (type == QLatin1String("Polygon") || type == QLatin1String("PolyLine"))
        return numberCount(a.value(QStringLiteral("/Vertices"))) >= 4 || hasAppearance(a);
    if (type == QLatin1String("Stamp") || type == QLatin1String("Caret"))
        return hasAppearance(a);
    // Our own voice notes and files come back from the sidecar or the
    // recovery; another program's are rebuilt only when they were read.
    if (type == QLatin1String("Sound"))
        return a.value(PrivateKeys::audio).isValid();
    if (type == QLatin1String("FileAttachment"))
        return a.value(PrivateKeys::file).isValid();
    return true;
}

std::optional<ListedPage> listPage(const PdfDocument& document, int index, Listings& listings)
{
    PdfPage page = document.page(index);
    if (page.isNull())
        return std::nullopt;
    QList<PdfAnnotation> annotations = page.annotations();
    for (const PdfAnnotation& a : annotations)
        ++listings[PdfObject::annotationDictionary(a).objectNumber()];
    return ListedPage{index, std::move(page), std::move(annotations)};
}

QList<PdfAnnotation> managedOn(const ListedPage& listed, const Listings& listings, const RebuildTest& rebuilds)
{
    const RebuildTest& test = rebuilds ? rebuilds : RebuildTest(canRebuild);
    const QSet<QString>& managed = managedSubtypes();
    // An object listed twice (pages sharing it) is never read into a model,
    // so it stays wherever it is listed.
    const auto shared = [&listings](const PdfAnnotation& a) {
        return listings.value(PdfObject::annotationDictionary(a).objectNumber()) > 1;
    };
    QList<PdfAnnotation> collected;
    // Managed annotations that stay because nothing can rebuild them (object numbers).
    QSet<int> kept;
    const auto keep = [&kept](const PdfAnnotation& a) { kept.insert(PdfObject::annotationDictionary(a).objectNumber()); };
    for (const PdfAnnotation& x : listed.annotations) {
        const QString type = x.type();
        if ((type != QLatin1String("Popup") && managed.contains(type)) || isEmbeddedMedia(type)) {
            if (!shared(x) && test(x))
                collected.append(x);
            else
                keep(x);
        } else if (type == QLatin1String("Link") && !shared(x)) {
            const QVariant mark = x.value(PrivateKeys::link);
            if (mark.typeId() == QMetaType::QString && mark.toString() == QLatin1String("1"))
                collected.append(x);
        }
    }
    for (const PdfAnnotation& x : listed.annotations) {
        if (x.type() != QLatin1String("Popup"))
            continue;
        // A parent's own popup (the one its /Popup names) stays only with
        // a parent that stays: a form field's, a foreign kind's, or a
        // managed one nothing can rebuild; a save makes the others anew.
        // A popup that names a parent which does not name it back is none
        // of ours: it stays as it came, and the save links it to what
        // its parent becomes.
        const PdfAnnotation parent = x.parent();
        const QString parentType = parent.isNull() ? QString() : parent.type();
        const bool stays = !parent.isNull() && !parentType.isEmpty()
                           && ((!managed.contains(parentType) && !isEmbeddedMedia(parentType))
                               || kept.contains(PdfObject::annotationDictionary(parent).objectNumber())
                               || parent.popup() != x);
        if (!stays && !shared(x))
            collected.append(x);
    }
    return collected;
}

int takeOff(ListedPage& listed, const QList<PdfAnnotation>& leaving)
{
    if (leaving.isEmpty())
        return 0;
    // Removing an annotation takes its popup along, so count what left the
    // list (read as it stands: listing the page's annotations again would
    // cost more than the removal).
    const auto listedNow = [&listed] { return PdfObject::pageDictionary(listed.page).get(u"Annots").size(); };
    const int before = listedNow();
    listed.page.removeAnnotations(leaving);
    return before - listedNow();
}

int removeManagedAnnotations(PdfDocument& document, const RebuildTest& rebuilds, std::set<int>* changedPages)
{
    // Only pages with annotations can lose any; the rest are not looked up.
    std::vector<ListedPage> pages;
    Listings listings;
    for (const int i : document.pagesWithAnnotations())
        if (std::optional<ListedPage> listed = listPage(document, i, listings))
            pages.push_back(std::move(*listed));
    int removed = 0;
    for (ListedPage& listed : pages) {
        const int taken = takeOff(listed, managedOn(listed, listings, rebuilds));
        removed += taken;
        if (changedPages && taken > 0)
            changedPages->insert(listed.index);
    }
    if (removed >= 1)
        davuLog("[PDFAnnotation]", "Removed %d managed native annotations from memory", removed);
    return removed;
}

} // namespace davu::NativePDFAnnotationConverter
