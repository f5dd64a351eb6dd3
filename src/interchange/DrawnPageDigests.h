#pragma once
// What each page of a document draws, as one digest a page: its decoded
// content streams, the Forms it draws (decoded too), the images and fonts
// its resources name, its boxes and its turn. Two files whose page reads
// alike draw it alike; a page emptied, given another page's drawing, or
// left without a Form, an image or a font its drawing names, digests
// otherwise. Each page is read when first asked for, once.
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObjectsAsCarried.h"
#include "platform/pdf/PdfPage.h"

#include <QByteArray>
#include <QList>
#include <QCryptographicHash>

#include <map>
#include <optional>
#include <set>

namespace davu {

class PdfObject;

class DrawnPageDigests {
public:
    // How an object the document reads as nothing draws: as nothing, or as
    // a write of the document carries it as other readers read it
    // (PdfObjectsAsCarried).
    enum class Unread { asNothing, asCarried };

    explicit DrawnPageDigests(PdfDocument document, Unread unread = Unread::asNothing);

    // Nothing where the page, or a stream its drawing names, cannot be read.
    std::optional<QByteArray> page(int index);

private:
    static constexpr int maxFormDepth = 16;
    std::optional<QByteArray> resourcesDigest(const PdfObject& resources, int depth);
    std::optional<QByteArray> formDigest(const PdfObject& form, int depth);
    // `object` itself, or where it reads as nothing, what takes its place.
    PdfObject read(const PdfObject& object);
    PdfObject resourcesOf(const PdfPage& page);

    PdfDocument m_document;
    std::optional<PdfObjectsAsCarried> m_carried;
    bool m_listed = false;
    QList<PdfPage> m_handles;
    std::map<int, std::optional<QByteArray>> m_pages;
    // A Form drawn on many pages (a letterhead, a background) is decoded once.
    std::map<int, std::optional<QByteArray>> m_formsByNumber;
    std::map<int, std::optional<QByteArray>> m_resourcesByNumber;
    // What is being digested: a Form or dictionary met again within itself
    // is drawn no further.
    std::set<int> m_walking;
    std::set<int> m_formsWalking;
};

} // namespace davu
