#include "interchange/DrawnPageDigests.h"

#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <utility>

namespace davu {

namespace {

void addPart(QCryptographicHash& into, QByteArrayView tag, QByteArrayView bytes)
{
    // Each part with its length, so that no two different pages run together alike.
    into.addData(tag);
    into.addData(QByteArray::number(bytes.size()) + ':');
    into.addData(bytes);
}

QByteArray numbers(std::initializer_list<double> values)
{
    QByteArray out;
    for (const double v : values)
        out += QByteArray::number(v, 'g', 10) + ' ';
    return out;
}

// Where a stream's data cannot be read, nothing: the page draws what no
// reading can say.
bool addStream(const PdfObject& stream, QCryptographicHash& into)
{
    const PdfResult<PdfStreamData> data = stream.streamData();
    if (!data.ok())
        return false;
    addPart(into, "stream", data.value().data);
    return true;
}

} // namespace

DrawnPageDigests::DrawnPageDigests(PdfDocument document) : m_document(std::move(document)) {}

bool DrawnPageDigests::addForm(const PdfObject& form, QCryptographicHash& into)
{
    const int number = form.objectNumber();
    auto found = number > 0 ? m_formsByNumber.find(number) : m_formsByNumber.end();
    if (found == m_formsByNumber.end()) {
        QCryptographicHash own(QCryptographicHash::Sha256);
        std::optional<QByteArray> digest;
        if (addStream(form, own))
            digest = own.result();
        if (number <= 0) {
            if (!digest)
                return false;
            addPart(into, "form", *digest);
            return true;
        }
        found = m_formsByNumber.emplace(number, std::move(digest)).first;
    }
    if (!found->second)
        return false;
    addPart(into, "form", *found->second);
    return true;
}

std::optional<QByteArray> DrawnPageDigests::resourcesDigest(const PdfObject& resources)
{
    // Many pages share one dictionary of resources: it is walked once.
    const int number = resources.objectNumber();
    if (number > 0) {
        if (const auto known = m_resourcesByNumber.find(number); known != m_resourcesByNumber.end())
            return known->second;
    }
    // What the drawing names, each by the path of Forms it is drawn through.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool readable = true;
    forEachXObject(resources, [&](const PdfXObjectVisit& visit) {
        addPart(hash, "xobject", (visit.path.join(u'/') + u'/' + visit.name).toUtf8());
        if (visit.isForm) {
            readable = addForm(visit.object, hash);
        } else if (visit.isImage) {
            addPart(hash, "image",
                    numbers({double(visit.object.get(u"Width").toInteger().value_or(-1)),
                             double(visit.object.get(u"Height").toInteger().value_or(-1)),
                             double(visit.object.get(u"BitsPerComponent").toInteger().value_or(-1))}));
        }
        return readable;
    });
    forEachFont(resources, [&](const PdfFontVisit& visit) {
        addPart(hash, "font", (visit.path.join(u'/') + u'/' + visit.name).toUtf8());
        addPart(hash, "base", visit.font.get(u"BaseFont").toName().value_or(QString()).toUtf8());
        addPart(hash, "subtype", visit.font.get(u"Subtype").toName().value_or(QString()).toUtf8());
        return readable;
    });
    std::optional<QByteArray> result;
    if (readable)
        result = hash.result();
    if (number > 0)
        m_resourcesByNumber.emplace(number, result);
    return result;
}

std::optional<QByteArray> DrawnPageDigests::page(int index)
{
    if (const auto known = m_pages.find(index); known != m_pages.end())
        return known->second;
    std::optional<QByteArray>& result = m_pages[index];
    if (m_document.isNull() || index < 0 || index >= m_document.pageCount() || !m_document.isReadablePage(index))
        return result;
    const PdfPage page = m_document.page(index);
    if (page.isNull())
        return result;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QRectF media = page.mediaBox();
    const QRectF crop = page.cropBox();
    addPart(hash, "boxes",
            numbers({media.x(), media.y(), media.width(), media.height(), crop.x(), crop.y(), crop.width(),
                     crop.height(), double(page.rotation())}));

    const PdfObject contents = PdfObject::pageDictionary(page).get(u"Contents");
    if (contents.isStream() && !addStream(contents, hash))
        return result;
    for (int k = 0; contents.isArray() && k < contents.size(); ++k) {
        const PdfObject part = contents.at(k);
        if (part.isStream() && !addStream(part, hash))
            return result;
    }

    const std::optional<QByteArray> named = resourcesDigest(PdfObject::pageResources(page));
    if (!named)
        return result;
    addPart(hash, "resources", *named);
    result = hash.result();
    return result;
}

} // namespace davu
