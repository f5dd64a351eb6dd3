// Standard /CA for markup annotations that carry our private opacity.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PrivateKeys.h"
#include "interchange/RawTextScan.h"
#include "platform/core/Paths.h"

#include <QFile>

namespace davu {

using namespace rawtext;

namespace {

// The whole string must be a number, without surrounding spaces.
std::optional<double> strictNumber(const QString& s)
{
    if (s.isEmpty() || s.front().isSpace() || s.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// Adds the changed objects after the file's existing bytes as an incremental update and returns
// how many got a /CA. 0 means that nothing needed one, or that the file could not be read, used or
// written.
int PDFFileAttachmentEmbedder::patchMarkupOpacity(const QString& pdfPath)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray bytes = file.readAll();
    file.close();
    const auto trailer = readTrailer(bytes);
    if (!trailer || trailer->dictText.contains("/Encrypt"))
        return 0;
    const XrefMap map = collectXref(bytes, trailer->prevStartxref);
    if (map.empty())
        return 0;

    const QString key = PrivateKeys::opacity;
    ObjectList patched;
    for (const auto& entry : map) {
        // Only the dictionary is looked at: stream data (an attached PDF of
        // ours) may hold the key too, and must not be edited.
        const auto dict = objectDictionary(entry.first, bytes, map);
        if (!dict || !dict->contains(key.toLatin1()))
            continue;
        // A body longer than its dictionary belongs to a stream. Writing back the dictionary alone
        // would lose the data, so such objects are skipped.
        const auto body = objectBody(entry.first, bytes, map);
        if (!body || body->size() != dict->size())
            continue;
        if (firstMatch(QStringLiteral("/CA[\\s\\d.]"), *dict))
            continue;
        const auto value = literalString(key, *dict);
        const auto number = value ? strictNumber(*value) : std::nullopt;
        // An opacity of 1 is what a missing /CA already means. A value of "0.4" passes and is
        // written as "/CA 0.400".
        if (!number || *number <= 0 || *number >= 1)
            continue;
        const qsizetype close = dict->lastIndexOf(">>");
        if (close < 0)
            continue;
        patched.emplace_back(entry.first, inserted(*dict, close, " /CA " + fixed(*number, 3) + " "));
    }
    if (patched.empty())
        return 0;
    // Counted before the catalog joins the list, so that it is not taken for an annotation.
    const int count = int(patched.size());

    // /CA came with PDF 1.4. The catalog's /Version can raise the version without touching the
    // header, and a later one in the header still holds.
    if (const auto catalog = objectBody(trailer->rootNum, bytes, map)) {
        const qsizetype close = catalog->lastIndexOf(">>");
        if (!catalog->contains("/Version") && close >= 0)
            patched.emplace_back(trailer->rootNum, inserted(*catalog, close, " /Version /1.4 "));
    }

    std::map<int64_t, int64_t> offsets;
    for (const auto& [num, body] : patched)
        appendObject(num, body, bytes, offsets);
    // No object numbers are added, so /Size can stay.
    appendUpdateTail(bytes, offsets, *trailer, std::nullopt);
    if (!Paths::writeFileAtomically(pdfPath, bytes).ok())
        return 0;
    return count;
}

} // namespace davu
