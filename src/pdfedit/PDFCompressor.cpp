/*
 * Rewrites a whole PDF with smaller streams and a fresh cross-reference table. compressPDFData
 * parses the input twice, once for raw objects and once as a document that gives page boxes and
 * image positions. A first pass over the live objects collects images and masks, the pages then
 * give each image its largest drawn size, and a second pass writes the objects out one by one.
 * Offsets noted during that pass feed writeXrefAndTrailer, so the table must come last. The result
 * is reopened before it is returned.
 */
#include "pdfedit/PDFCompressor.h"

#include "pdfedit/ImageReencoder.h"
#include "pdfedit/PDFImageEditEngine.h"
#include "pdfraw/FlateEncoder.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace davu {

namespace {

// Handles only streams without a filter, and gives nothing unless at least about 10 % is saved.
// Metadata stays plain so that tools scanning the file for XMP can still read it.
std::optional<PDFRawObject> recompressStreamWithFlate(const PDFRawDictionary& dict, const QByteArray& data)
{
    if (dict.count("Filter") || dict.count("F") || data.size() < 1024)
        return std::nullopt;
    if (const auto it = dict.find("Type"); it != dict.end() && it->second.isName() && it->second.name() == "Metadata")
        return std::nullopt;
    const auto compressed = zlibCompress(data);
    if (!compressed || double(compressed->size()) >= 0.9 * double(data.size()))
        return std::nullopt;
    PDFRawDictionary out = dict;
    out.erase("DecodeParms");
    out.erase("Length");
    out.insert_or_assign("Filter", PDFRawObject::makeName("FlateDecode"));
    return PDFRawObject::makeStream(std::move(out), *compressed);
}

// Keeps the source's bytes before its first object, up to 1024, and with them its version line. If
// they don't begin with the PDF signature, or firstOffset is 0, a 1.7 header is written; its bytes
// above 127 mark the file as binary.
void writeCompressedHeader(const PDFRawFile& file, int64_t firstOffset, QByteArray& out)
{
    const QByteArray head = file.bytes().left(qsizetype(std::clamp<int64_t>(firstOffset, 0, 1024)));
    if (head.startsWith("%PDF-")) {
        out += head;
        if (!out.endsWith('\n') && !out.endsWith('\r'))
            out += '\n';
    } else {
        out += QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", 15);
    }
}

// Where an object starts in the new file, and the generation it was written with.
struct Written {
    int64_t offset = 0;
    int64_t gen = 0;
};

void writeXrefAndTrailer(const std::map<int64_t, Written>& written, int64_t size, const PDFRawFile& file,
                         QByteArray& out)
{
    // Must be taken before anything is appended, as startxref has to point at the xref keyword.
    const int64_t xrefOffset = out.size();
    std::vector<int64_t> freeNumbers{0};
    for (int64_t n = 1; n < size; ++n) {
        if (!written.count(n))
            freeNumbers.push_back(n);
    }
    // Unused numbers form a linked list that starts and ends at 0. With size 6 and objects 1, 2
    // and 4 written, the free numbers 0, 3 and 5 give 0 to 3, 3 to 5 and 5 to 0.
    std::map<int64_t, int64_t> nextFree;
    for (size_t i = 0; i < freeNumbers.size(); ++i)
        nextFree[freeNumbers[i]] = i + 1 < freeNumbers.size() ? freeNumbers[i + 1] : 0;
    out += "xref\n0 " + QByteArray::number(size) + "\n";
    char entry[32];
    auto put = [&](int64_t a, int64_t b, char type) {
        // Readers find entries by multiplying, so each must be exactly 20 bytes: 10 digits, a
        // space, 5 digits, a space, the type, a space and a newline.
        std::snprintf(entry, sizeof entry, "%010lld %05lld %c \n", static_cast<long long>(a),
                      static_cast<long long>(b), type);
        out.append(entry, 20);
    };
    put(nextFree[0], 65535, 'f');
    for (int64_t n = 1; n < size; ++n) {
        if (const auto it = written.find(n); it != written.end())
            put(it->second.offset, std::clamp<int64_t>(it->second.gen, 0, 65535), 'n');
        else
            put(nextFree[n], 0, 'f');
    }
    // The trailer is built anew with just these keys. An old Prev would lead to offsets in the
    // source file, and this one table covers every number.
    PDFRawDictionary trailer{{"Size", PDFRawObject::makeInteger(size)}};
    for (const char* key : {"Root", "Info", "ID"}) {
        if (const auto it = file.trailer().find(key); it != file.trailer().end())
            trailer.insert_or_assign(key, it->second);
    }
    out += "trailer\n";
    PDFRawObject::makeDictionary(std::move(trailer)).serialize(out);
    out += "\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
}

double diagonal(const QRectF& r)
{
    return std::hypot(r.width(), r.height());
}

} // namespace

CompressionPreset CompressionPreset::forIndex(int index)
{
    switch (index) {
    case 0:
        return {72, 0.5};
    case 2:
        return {150, 0.8};
    // Index 1 and any unknown index get the middle setting.
    default:
        return {110, 0.65};
    }
}

CompressionResult compressPDFData(const QByteArray& data, double targetDPI, double jpegQuality,
                                  const std::function<void(double)>& progress)
{
    auto report = [&](double v) {
        if (progress)
            progress(v);
    };
    auto parsed = PDFRawFile::parse(data);
    if (!parsed.ok()) {
        switch (parsed.error().kind()) {
        case PDFRawError::Kind::encrypted: return CompressionResult::failure(CompressionError::encrypted);
        case PDFRawError::Kind::needsNormalization:
            return CompressionResult::failure(CompressionError::unsupportedLayout);
        case PDFRawError::Kind::malformed: return CompressionResult::failure(CompressionError::unreadable);
        }
        return CompressionResult::failure(CompressionError::unreadable);
    }
    const PDFRawFile& file = parsed.value();
    // Files with both a classic table and a cross-reference stream are refused, as are files
    // without pages.
    if (file.trailer().count("XRefStm") || file.pages().empty())
        return CompressionResult::failure(CompressionError::unsupportedLayout);
    auto document = PdfDocument::openData(data);
    if (!document.ok())
        return CompressionResult::failure(CompressionError::unreadable);
    const std::vector<int64_t> live = file.liveObjectNumbers();
    if (live.empty())
        return CompressionResult::failure(CompressionError::unsupportedLayout);

    CompressionReport result;
    // Masks are gathered over all objects first, because a mask can have a lower number than the
    // image that uses it. Soft masks are often image streams themselves, so a number can be in
    // both sets.
    std::set<int64_t> imageSet, maskSet;
    for (int64_t num : live) {
        auto obj = file.object(num);
        if (!obj.ok() || !obj.value() || !obj.value()->isStream())
            continue;
        const PDFRawObject& stream = *obj.value();
        const PDFRawObject* subtype = stream.get("Subtype");
        if (subtype && subtype->isName() && subtype->name() == "Image")
            imageSet.insert(num);
        for (const char* key : {"SMask", "Mask"}) {
            if (const PDFRawObject* m = stream.get(key); m && m->isReference())
                maskSet.insert(m->reference().objNum);
        }
    }
    result.imageCount = int(imageSet.size());

    std::map<int64_t, double> displayDiagonal;
    double maxPageDiagonal = 0;
    const PdfDocument& doc = document.value();
    for (size_t i = 0; i < file.pages().size(); ++i) {
        if (int(i) < doc.pageCount()) {
            const PdfPage page = doc.page(int(i));
            if (!page.isNull())
                maxPageDiagonal = std::max(maxPageDiagonal, diagonal(page.mediaBox()));
        }
        if (imageSet.empty())
            continue;
        // A page whose images can't be located is skipped; an image found on no page falls back to
        // the page diagonal below.
        auto located = PDFImageEditEngine::locateImages(int(i), file, doc);
        if (!located.ok())
            continue;
        for (const auto& image : located.value()) {
            // operator[] starts a new entry at 0, so the maximum over all placements remains. An
            // image drawn both small and large keeps enough pixels for the large one.
            double& d = displayDiagonal[image.objNum];
            d = std::max(d, diagonal(image.rect));
        }
    }
    // With no usable page box, US Letter stands in, with a diagonal of about 1001 points.
    if (!(maxPageDiagonal > 0))
        maxPageDiagonal = std::hypot(612.0, 792.0);
    report(0.1);

    QByteArray out;
    out.reserve(data.size());
    // The lowest offset of a live object marks where the header ends; -1 means none found yet.
    int64_t firstOffset = -1;
    for (int64_t num : live) {
        const auto it = file.xrefEntries().find(num);
        if (it != file.xrefEntries().end() && (firstOffset < 0 || it->second.offset < firstOffset))
            firstOffset = it->second.offset;
    }
    writeCompressedHeader(file, std::max<int64_t>(firstOffset, 0), out);

    std::map<int64_t, Written> written;
    for (size_t k = 0; k < live.size(); ++k) {
        const int64_t num = live[k];
        auto entry = file.objectWithRange(num);
        // Unlike the scan above, which skips such objects, a failure here ends the run, since
        // leaving one out would break references to it.
        if (!entry.ok() || !entry.value())
            return CompressionResult::failure(CompressionError::damagedObject);
        const PDFRawObject& obj = entry.value()->object;
        // A linearization dictionary describes byte positions of the old layout. It is left out,
        // and its number joins the free list because it never enters written.
        if (obj.dictionaryOrStreamDict() && obj.get("Linearized")) {
            report(0.1 + 0.85 * double(k + 1) / double(live.size()));
            continue;
        }
        std::optional<PDFRawObject> replacement;
        if (obj.isStream()) {
            // Masks skip the lossy path, where JPEG artifacts would show as uneven transparency,
            // but can still be deflated below.
            if (imageSet.count(num) && !maskSet.count(num)) {
                const auto d = displayDiagonal.find(num);
                replacement = ImageReencoder::reencodeImageStream(
                    obj.dictionary(), obj.streamData(), file, d == displayDiagonal.end() ? maxPageDiagonal : d->second,
                    targetDPI, jpegQuality);
                if (replacement)
                    ++result.reencodedImages;
            }
            if (!replacement) {
                replacement = recompressStreamWithFlate(obj.dictionary(), obj.streamData());
                if (replacement)
                    ++result.recompressedStreams;
            }
        }
        const auto x = file.xrefEntries().find(num);
        // The offset must be noted before the object is appended. The generation is kept because
        // references elsewhere in the file name it.
        written[num] = Written{out.size(), x == file.xrefEntries().end() ? 0 : x->second.gen};
        if (replacement || !entry.value()->rawBytes) {
            out += QByteArray::number(num) + " " + QByteArray::number(written[num].gen) + " obj\n";
            (replacement ? *replacement : obj).serialize(out);
            out += "\nendobj\n";
        } else {
            // Raw bytes go out without an obj and endobj wrapper being added, unlike the
            // serialized form above.
            out += *entry.value()->rawBytes;
            out += '\n';
        }
        // Objects fill the range from 0.1 to 0.95: after 2 of 4 it stands at 0.525.
        report(0.1 + 0.85 * double(k + 1) / double(live.size()));
    }

    // Size is one more than the highest object number, so the table also covers numbers that were
    // not written.
    const int64_t size = std::max(live.back(), file.maxObjectNumber()) + 1;
    writeXrefAndTrailer(written, size, file, out);

    // Reopening the output catches a broken table or page tree, and a differing page count rejects
    // the whole result.
    auto check = PdfDocument::openData(out);
    if (!check.ok() || size_t(check.value().pageCount()) != file.pages().size())
        return CompressionResult::failure(CompressionError::invalidOutput);
    report(1.0);
    result.data = std::move(out);
    return result;
}

} // namespace davu
