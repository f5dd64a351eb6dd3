// Appending objects and the incremental update's cross-reference section and trailer.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/RawTextScan.h"

namespace davu {

using namespace rawtext;

void PDFFileAttachmentEmbedder::appendObject(int64_t num, const QByteArray& body, QByteArray& output,
                                             std::map<int64_t, int64_t>& newOffsets)
{
    // The leading line feed starts the header on its own line whatever the file ended with.
    output += '\n';
    // Taken after the line feed, so the offset points at the first digit of the object number,
    // which is where a cross-reference entry has to point.
    newOffsets[num] = output.size();
    output += QByteArray::number(num) + " 0 obj\n";
    output += body;
    output += "\nendobj\n";
}

// Call this after the last appendObject: the section lists just the offsets gathered so far, and
// nothing but the trailer may follow it.
void PDFFileAttachmentEmbedder::appendUpdateTail(QByteArray& output, const std::map<int64_t, int64_t>& newOffsets,
                                                 const Trailer& trailer, std::optional<int64_t> newSize)
{
    // Kept before the section is added, because startxref must give the offset of the word "xref"
    // itself.
    const qsizetype xrefStart = output.size();
    QByteArray section = "xref\n";
    for (const auto& [num, offset] : newOffsets) {
        // Object 0 heads the list of free objects and is never an object in use.
        if (num == 0)
            continue;
        section += QByteArray::number(num) + " 1\n";
        // Entries have a fixed width of 20 bytes, so the space before the line feed counts. Offset
        // 1234 becomes "0000001234 00000 n " and the line feed.
        section += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    output += section;

    QByteArray dict = trailer.dictText;
    auto beforeLastClose = [&dict](const QByteArray& insert) {
        const qsizetype close = dict.lastIndexOf(">>");
        if (close >= 0)
            dict.insert(close, insert);
    };
    // Without a new size the old /Size stays, which is right when the update only rewrites objects
    // the file already has.
    if (newSize) {
        const QByteArray size = "/Size " + QByteArray::number(*newSize);
        if (const auto m = firstMatch(QStringLiteral("/Size\\s+\\d+"), dict))
            dict.replace(m->capturedStart(0), m->capturedLength(0), size);
        else
            beforeLastClose(" " + size + " ");
    }
    // The copied trailer may name an older section. It is dropped first, so that the dictionary
    // ends up with one /Prev, leading to the section that was the latest before this update.
    if (const auto m = firstMatch(QStringLiteral("/Prev\\s+\\d+"), dict))
        dict.remove(m->capturedStart(0), m->capturedLength(0));
    beforeLastClose(" /Prev " + QByteArray::number(trailer.prevStartxref) + " ");

    output += "trailer\n" + dict + "\nstartxref\n" + QByteArray::number(xrefStart) + "\n%%EOF\n";
}

// On false, pages handled before the failing one may already have their changes in `rewritten`, so
// the list is then only partly updated.
bool PDFFileAttachmentEmbedder::addAnnotationsToPages(
    const std::vector<std::pair<int64_t, std::vector<int64_t>>>& pages, const QByteArray& bytes,
    const XrefMap& map, ObjectList& rewritten)
{
    // An object changed earlier in this update is changed further, so two
    // pages sharing one /Annots array both keep their references.
    auto current = [&](int64_t num) -> std::optional<QByteArray> {
        for (const auto& [n, body] : rewritten)
            if (n == num)
                return body;
        return objectBody(num, bytes, map);
    };
    // Replacing an earlier body keeps one entry per object number, so the next call of current()
    // sees all changes made up to then.
    auto store = [&](int64_t num, QByteArray body) {
        for (auto& [n, old] : rewritten)
            if (n == num) {
                old = std::move(body);
                return;
            }
        rewritten.emplace_back(num, std::move(body));
    };

    for (const auto& [page, annots] : pages) {
        QByteArrayList parts;
        for (const int64_t a : annots)
            parts.append(QByteArray::number(a) + " 0 R");
        const QByteArray refs = parts.join(' ');

        const auto text = current(page);
        if (!text)
            return false;
        // Three cases follow: the array is an object of its own, it stands inside the page, or the
        // page has none. In the first only the array object is rewritten and the page stays as it
        // is.
        if (const auto arrayNum = refNumber(QStringLiteral("/Annots"), *text)) {
            // A page naming an array we cannot change is left alone rather
            // than given a second /Annots key.
            const auto array = current(*arrayNum);
            if (!array)
                return false;
            const qsizetype close = array->lastIndexOf(']');
            if (close < 0)
                return false;
            store(*arrayNum, inserted(*array, close, " " + refs + " "));
            continue;
        }
        if (const auto range = annotsArrayRange(*text)) {
            store(page, inserted(*text, range->second, " " + refs + " "));
            continue;
        }
        // The last ">>" closes the page's own dictionary, since nested ones close before it.
        const qsizetype close = text->lastIndexOf(">>");
        if (close < 0)
            return false;
        store(page, inserted(*text, close, " /Annots [ " + refs + " ] "));
    }
    return true;
}

} // namespace davu
