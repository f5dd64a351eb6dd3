// Reading file-attachment annotations, ours or any program's, back with their files.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/RawTextScan.h"

#include <QFile>

namespace davu {

using namespace rawtext;

std::vector<PDFFileAttachmentEmbedder::Recovered> PDFFileAttachmentEmbedder::recover(const QString& pdfPath)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    const auto trailer = readTrailer(bytes);
    // The strings and streams of an encrypted file cannot be read as they stand.
    if (!trailer || trailer->dictText.contains("/Encrypt"))
        return {};
    const XrefMap map = collectXref(bytes, trailer->prevStartxref);
    if (map.empty())
        return {};

    std::vector<int64_t> pages;
    if (const auto catalog = objectBody(trailer->rootNum, bytes, map))
        if (const auto pagesNum = refNumber(QStringLiteral("/Pages"), *catalog))
            pages = pageObjectNumbers(*pagesNum, bytes, map);
    std::map<int64_t, int> annotationPage;
    for (size_t i = 0; i < pages.size(); ++i)
        for (const int64_t a : annotNumbers(pages[i], bytes, map))
            annotationPage[a] = int(i);

    std::vector<Recovered> out;
    for (const auto& entry : map) {
        const int64_t num = entry.first;
        // Only the dictionary is an annotation's text: a stream whose data
        // holds these words (an attached PDF) is not an annotation.
        const auto text = objectDictionary(num, bytes, map);
        if (!text || !(text->contains("/Subtype /FileAttachment") || text->contains("/Subtype/FileAttachment")))
            continue;

        Recovered r;
        r.rect = parseRect(*text).value_or(QRectF());
        if (const auto it = annotationPage.find(num); it != annotationPage.end()) {
            r.pageIndex = it->second;
        } else if (const auto p = refNumber(QStringLiteral("/P"), *text)) {
            const auto found = std::find(pages.begin(), pages.end(), *p);
            r.pageIndex = found == pages.end() ? 0 : int(found - pages.begin());
        }
        r.colorHex = literalString(QStringLiteral("/VexaFileColor"), *text).value_or(QStringLiteral("#0A84FF"));

        const auto fsNum = refNumber(QStringLiteral("/FS"), *text);
        if (!fsNum)
            continue;
        const auto fileSpec = objectDictionary(*fsNum, bytes, map);
        if (!fileSpec)
            continue;
        QString name = textString(QStringLiteral("/UF"), *fileSpec)
                           .value_or(textString(QStringLiteral("/F"), *fileSpec).value_or(QStringLiteral("attachment")));
        // The caller stores the file under this name: one bare name only.
        r.displayName = bareFileName(name, QStringLiteral("attachment"));

        std::optional<int64_t> fileNum = embeddedFileNumber(*fileSpec);
        if (!fileNum) {
            if (const auto efNum = refNumber(QStringLiteral("/EF"), *fileSpec))
                if (const auto ef = objectBody(*efNum, bytes, map))
                    fileNum = refNumber(QStringLiteral("/F"), *ef);
        }
        if (!fileNum)
            continue;
        const auto data = streamData(*fileNum, bytes, map);
        if (!data || data->isEmpty())
            continue;
        r.bytes = *data;
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace davu
