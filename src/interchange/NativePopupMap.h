#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace davu {

class PdfAnnotation;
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

// Written bytes with every popup whose /Parent is not on its page's /Annots
// linked again to the listed annotation that matches that parent (subtype,
// /Rect, /Contents), in one incremental update; nothing when the bytes do
// not parse or need no repair. The match names the popup as its own only
// when the old parent named it or named none.
std::optional<QByteArray> repairPopups(const QByteArray& bytes);

// Whether a popup listed on one of the document's pages names as its
// /Parent an object that page does not list. Bytes written from the
// document hold a popup for repairPopups to link again only then, so a save
// reads what it wrote only when this holds. Looks at the pages with
// annotations alone.
bool hasPopupsAwayFromTheirParents(const PdfDocument& document);

} // namespace NativePopupMap

} // namespace davu
