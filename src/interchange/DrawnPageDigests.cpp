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

DrawnPageDigests::DrawnPageDigests(PdfDocument document, Unread unread) : m_document(std::move(document))
{
    if (unread == Unread::asCarried)
        m_carried.emplace(m_document);
}

PdfObject DrawnPageDigests::read(const PdfObject& object)
{
    if (!m_carried || !object.isNull() || object.objectNumber() <= 0)
        return object;
    const PdfObject carried = m_carried->object(object.objectNumber());
    return carried.isNull() ? object : carried;
}

// The first /Resources dictionary on the page or up its tree, as
// PdfObject::pageResources finds it.
PdfObject DrawnPageDigests::resourcesOf(const PdfPage& page)
{
    PdfObject node = PdfObject::pageDictionary(page);
    for (int examined = 0; examined < 32 && node.isDictionary(); ++examined) {
        const PdfObject resources = read(node.get(u"Resources"));
        if (resources.isDictionary())
            return resources;
        node = read(node.get(u"Parent"));
    }
    return {};
}

std::optional<QByteArray> DrawnPageDigests::formDigest(const PdfObject& form, int depth)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!addStream(form, hash))
        return std::nullopt;
    // A Form without resources of its own draws with those it is drawn
    // with, digested where it is named.
    const PdfObject own = read(form.get(u"Resources"));
    if (own.isDictionary()) {
        const std::optional<QByteArray> named = resourcesDigest(own, depth + 1);
        if (!named)
            return std::nullopt;
        addPart(hash, "resources", *named);
    }
    return hash.result();
}

std::optional<QByteArray> DrawnPageDigests::resourcesDigest(const PdfObject& resources, int depth)
{
    // Many pages share one dictionary of resources, and many Forms share
    // one: each dictionary and each Form is digested once, so Forms that
    // name each other (each drawn with resources that list them all) cost
    // no more than their number.
    const int number = resources.objectNumber();
    if (number > 0) {
        if (const auto known = m_resourcesByNumber.find(number); known != m_resourcesByNumber.end())
            return known->second;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (depth > maxFormDepth || (number > 0 && !m_walking.insert(number).second)) {
        // Forms nested past any drawing, or drawn within themselves: no
        // reader draws more of them.
        addPart(hash, "cycle", {});
        return hash.result();
    }
    std::optional<QByteArray> result;
    bool readable = true;
    const PdfObject xobjects = read(resources.get(u"XObject"));
    for (const QString& name : xobjects.keys()) {
        const PdfObject x = xobjects.get(name);
        addPart(hash, "xobject", name.toUtf8());
        if (!x.isStream())
            continue;
        const QString subtype = x.get(u"Subtype").toName().value_or(QString());
        if (subtype == QLatin1String("Form")) {
            const int formNumber = x.objectNumber();
            auto found = formNumber > 0 ? m_formsByNumber.find(formNumber) : m_formsByNumber.end();
            std::optional<QByteArray> digest;
            if (found != m_formsByNumber.end()) {
                digest = found->second;
            } else if (formNumber > 0 && m_formsWalking.count(formNumber)) {
                addPart(hash, "cycle", {}); // a Form drawn within itself
                continue;
            } else {
                if (formNumber > 0)
                    m_formsWalking.insert(formNumber);
                digest = formDigest(x, depth);
                if (formNumber > 0) {
                    m_formsWalking.erase(formNumber);
                    m_formsByNumber.emplace(formNumber, digest);
                }
            }
            if (!digest) {
                readable = false;
                break;
            }
            addPart(hash, "form", *digest);
        } else if (subtype == QLatin1String("Image")) {
            addPart(hash, "image",
                    numbers({double(x.get(u"Width").toInteger().value_or(-1)),
                             double(x.get(u"Height").toInteger().value_or(-1)),
                             double(x.get(u"BitsPerComponent").toInteger().value_or(-1))}));
        }
    }
    const PdfObject fonts = read(resources.get(u"Font"));
    for (const QString& name : fonts.keys()) {
        const PdfObject font = read(fonts.get(name));
        addPart(hash, "font", name.toUtf8());
        if (!font.isDictionary())
            continue;
        addPart(hash, "base", font.get(u"BaseFont").toName().value_or(QString()).toUtf8());
        addPart(hash, "subtype", font.get(u"Subtype").toName().value_or(QString()).toUtf8());
    }
    if (readable)
        result = hash.result();
    if (number > 0) {
        m_walking.erase(number);
        m_resourcesByNumber.emplace(number, result);
    }
    return result;
}

std::optional<QByteArray> DrawnPageDigests::page(int index)
{
    if (const auto known = m_pages.find(index); known != m_pages.end())
        return known->second;
    std::optional<QByteArray>& result = m_pages[index];
    // Every page found in one walk over the tree, when the first is asked
    // for: null where a page cannot be read.
    if (!m_listed) {
        m_listed = true;
        if (!m_document.isNull())
            m_handles = m_document.pages();
    }
    if (index < 0 || index >= m_handles.size())
        return result;
    const PdfPage page = m_handles[index];
    if (page.isNull())
        return result;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QRectF media = page.mediaBox();
    const QRectF crop = page.cropBox();
    addPart(hash, "boxes",
            numbers({media.x(), media.y(), media.width(), media.height(), crop.x(), crop.y(), crop.width(),
                     crop.height(), double(page.rotation())}));

    const PdfObject contents = read(PdfObject::pageDictionary(page).get(u"Contents"));
    if (contents.isStream() && !addStream(contents, hash))
        return result;
    for (int k = 0; contents.isArray() && k < contents.size(); ++k) {
        const PdfObject part = contents.at(k);
        if (part.isStream() && !addStream(part, hash))
            return result;
    }

    const std::optional<QByteArray> named = resourcesDigest(resourcesOf(page), 0);
    if (!named)
        return result;
    addPart(hash, "resources", *named);
    result = hash.result();
    return result;
}

} // namespace davu
