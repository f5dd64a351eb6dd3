#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

#include "platform/pdf/PdfAnnotation.h"

namespace davu {

class PdfDocument;
class PdfPage;

// What the page's own /Annots dictionaries say about popups, read from the
// file's objects rather than the annotation handles.
namespace NativePopupMap {

struct Entry {
    QString subtype;                     // without "/"
    QRectF rect;                         // normalised /Rect
    std::optional<bool> open;            // the annotation's /Open
    std::optional<QRectF> popupRect;     // /Rect of its /Popup
    std::optional<bool> popupOpen;       // /Open of that popup
    std::optional<QString> parentSubtype; // /Subtype of its /Parent
    bool operator==(const Entry&) const = default;
};

// One entry per /Annots dictionary with a /Subtype name and a readable
// /Rect, in array order; empty without a page dictionary or /Annots.
QList<Entry> entries(const PdfPage& page);
// The entry of one annotation, read from its own dictionary.
Entry entryOf(const PdfAnnotation& annotation);

// The Text entry whose rectangle's minimum x and maximum y lie within 2
// points of the note's bounds; else the `index`-th Text entry; else nothing.
std::optional<Entry> noteEntry(const PdfAnnotation& note, int index, const QList<Entry>& entries);

// What relinkStrayPopups changed, to be put back by undoRelinks.
struct PopupRelinks {
    struct Change {
        PdfAnnotation popup;
        PdfAnnotation parentBefore; // its /Parent before
        PdfAnnotation target;       // the annotation it was linked to
        PdfAnnotation popupBefore;  // the target's /Popup before
        bool named = false;         // the target was made to name the popup
        int pageIndex = -1;         // the page listing both
    };
    std::vector<Change> changes;
};

// Every popup listed on a page whose /Parent is not listed there is linked
// again, on the document, to the listed annotation that matches that parent
// (subtype, /Rect within 0.01, /Contents): what a write of the document then
// holds. The match names the popup as its own only when the old parent
// named it or named none, and each annotation takes the place of one
// parent only. Looks at the pages with annotations alone.
PopupRelinks relinkStrayPopups(const PdfDocument& document);
// Puts the document back as it was before relinkStrayPopups.
void undoRelinks(PopupRelinks& relinks);

} // namespace NativePopupMap

} // namespace davu
