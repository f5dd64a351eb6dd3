/*
 * Copies what annotation dictionaries say into plain entries and finds a note's entry among them.
 * The page list and the single lookup share one link reader, so popup and parent fields are filled
 * alike. The note search works on a list read beforehand.
 */
#include "interchange/NativePopupMap.h"

#include <cmath>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu::NativePopupMap {

namespace {
// What an annotation's dictionary says of its popup and its parent.
void readLinks(const PdfObject& dict, Entry& e)
{
    const PdfObject popup = dict.get(u"Popup");
    if (popup.isDictionary()) {
        e.popupRect = popup.get(u"Rect").toRect();
        e.popupOpen = popup.get(u"Open").toBool();
    }
    const PdfObject parent = dict.get(u"Parent");
    if (parent.isDictionary())
        e.parentSubtype = parent.get(u"Subtype").toName();
}
} // namespace

QList<Entry> entries(const PdfPage& page)
{
    QList<Entry> out;
    const PdfObject annots = PdfObject::pageDictionary(page).get(u"Annots");
    for (int i = 0; i < annots.size(); ++i) {
        const PdfObject dict = annots.at(i);
        if (!dict.isDictionary())
            continue;
        const std::optional<QString> subtype = dict.get(u"Subtype").toName();
        const std::optional<QRectF> rect = dict.get(u"Rect").toRect();
        // Skipped elements leave no gap, so a position in the result can differ from the one in
        // /Annots.
        if (!subtype || !rect)
            continue;
        Entry e;
        e.subtype = *subtype;
        e.rect = *rect;
        e.open = dict.get(u"Open").toBool();
        readLinks(dict, e);
        out.append(e);
    }
    return out;
}

Entry entryOf(const PdfAnnotation& annotation)
{
    const PdfObject dict = PdfObject::annotationDictionary(annotation);
    Entry e;
    // A missing subtype or rectangle becomes an empty value here, where the page list would drop
    // the annotation.
    e.subtype = dict.get(u"Subtype").toName().value_or(QString());
    e.rect = dict.get(u"Rect").toRect().value_or(QRectF());
    e.open = dict.get(u"Open").toBool();
    readLinks(dict, e);
    return e;
}

std::optional<Entry> noteEntry(const PdfAnnotation& note, int index, const QList<Entry>& all)
{
    const QRectF bounds = note.bounds();
    QList<Entry> notes;
    for (const Entry& e : all)
        if (e.subtype == QLatin1String("Text"))
            notes.append(e);
    // The first match wins: left edges 100 and 101.9 agree, 100 and 102 do not.
    for (const Entry& e : notes)
        if (std::abs(e.rect.left() - bounds.left()) < 2 && std::abs(e.rect.bottom() - bounds.bottom()) < 2)
            return e;
    // The index counts Text entries alone: in Link, Text, Text, index 1 is the last. A negative
    // index turns this fallback off.
    if (index >= 0 && index < notes.size())
        return notes[index];
    return std::nullopt;
}

} // namespace davu::NativePopupMap
