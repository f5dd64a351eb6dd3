/*
 * Pulls decoded content bytes out of a page, either its own content streams joined into one text
 * or a single Form XObject picked by name. Both paths reach the streams through PdfObject and pass
 * over data whose decoding failed or that is still image encoded.
 */
#include "pdfedit/PageContentReader.h"

#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {

namespace {

void appendDecoded(const PdfObject& stream, QByteArray& out)
{
    if (!stream.isStream())
        return;
    auto data = stream.streamData();
    if (!data.ok() || data.value().imageEncoded)
        return;
    out += data.value().data;
    // Keeps the tokens of neighbouring streams apart: one ending in Q and one starting with q
    // would otherwise read as Qq.
    out += '\n';
}

} // namespace

std::optional<QByteArray> decodedPageContent(const PdfPage& page)
{
    const PdfObject dict = PdfObject::pageDictionary(page);
    if (!dict.isDictionary())
        return std::nullopt;
    const PdfObject contents = dict.get(u"Contents");
    QByteArray out;
    if (contents.isStream()) {
        appendDecoded(contents, out);
    } else if (contents.isArray()) {
        for (int i = 0; i < contents.size(); ++i)
            appendDecoded(contents.at(i), out);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

std::optional<QByteArray> formContent(const PdfPage& page, const QString& name)
{
    const PdfObject form = PdfObject::pageResources(page).get(u"XObject").get(name);
    if (!form.isStream())
        return std::nullopt;
    auto data = form.streamData();
    if (!data.ok() || data.value().imageEncoded)
        return std::nullopt;
    return data.value().data;
}

} // namespace davu
