#pragma once
// What each page of a document draws, as one digest a page: its decoded
// content streams, the Forms it draws (decoded too), the images and fonts
// its resources name, its boxes and its turn. Two files whose page reads
// alike draw it alike; a page emptied, given another page's drawing, or
// left without a Form, an image or a font its drawing names, digests
// otherwise. Each page is read when first asked for, once.
#include "platform/pdf/PdfDocument.h"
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
    explicit DrawnPageDigests(PdfDocument document);

    // Nothing where the page, or a stream its drawing names, cannot be read.
    std::optional<QByteArray> page(int index);

private:
    static constexpr int maxFormDepth = 16;
    std::optional<QByteArray> resourcesDigest(const PdfObject& resources, int depth);
    std::optional<QByteArray> formDigest(const PdfObject& form, int depth);

    PdfDocument m_document;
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
