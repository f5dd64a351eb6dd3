#pragma once
// What each page of a document draws, as one digest a page: its decoded
// content streams, the Forms it draws (decoded too), the images and fonts
// its resources name, its boxes and its turn. Two files whose page reads
// alike draw it alike; a page emptied, given another page's drawing, or
// left without a Form, an image or a font its drawing names, digests
// otherwise. Each page is read when first asked for, once.
#include "platform/pdf/PdfDocument.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <map>
#include <optional>

namespace davu {

class PdfObject;

class DrawnPageDigests {
public:
    explicit DrawnPageDigests(PdfDocument document);

    // Nothing where the page, or a stream its drawing names, cannot be read.
    std::optional<QByteArray> page(int index);

private:
    bool addForm(const PdfObject& form, QCryptographicHash& into);
    std::optional<QByteArray> resourcesDigest(const PdfObject& resources);

    PdfDocument m_document;
    std::map<int, std::optional<QByteArray>> m_pages;
    // A Form drawn on many pages (a letterhead, a background) is decoded once.
    std::map<int, std::optional<QByteArray>> m_formsByNumber;
    std::map<int, std::optional<QByteArray>> m_resourcesByNumber;
};

} // namespace davu
