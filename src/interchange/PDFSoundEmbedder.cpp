// Embedding voice notes as sound annotations with one shared speaker icon.
#include "interchange/PDFSoundEmbedder.h"
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "model/ModelHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QFile>

namespace davu {

using E = PDFFileAttachmentEmbedder;

namespace {

struct Prepared {
    PDFSoundEmbedder::Item item;
    QByteArray pcm;
    int64_t pageObjNum = 0;
};

QByteArray pt(double x, double y)
{
    return E::fixed(x, 2) + ' ' + E::fixed(y, 2);
}

} // namespace

std::optional<DecodedPCM> PDFSoundEmbedder::decodePCM(const QString& path)
{
    AudioDecodeOptions options;
    options.sampleRate = sampleRate;
    options.maximumBytes = E::maximumStreamBytes;
    return AudioDecoder::decodeFirstTrack(path, options);
}

QByteArray PDFSoundEmbedder::speakerAppearance(double red, double green, double blue)
{
    QByteArray c = E::roundedIconBackground(red, green, blue, 24, 10.7448);
    c += "1 1 1 rg\n";
    const double bars[4][4] = {{16, 31, 11, 38}, {35, 17, 11, 66}, {54, 25, 11, 50}, {73, 36, 11, 28}};
    for (const auto& b : bars)
        c += pt(b[0], b[1]) + ' ' + pt(b[2], b[3]) + " re\n";
    c += "f\nQ\n";
    return E::iconForm(c);
}

QByteArray PDFSoundEmbedder::soundStream(const QByteArray& pcm)
{
    return "<< /Type /Sound /R " + QByteArray::number(sampleRate) + " /C 1 /B 16 /E /Signed /Length "
        + QByteArray::number(pcm.size()) + " >>\nstream\n" + pcm + "\nendstream";
}

QByteArray PDFSoundEmbedder::soundAnnotation(int64_t pageObjNum, int64_t soundObjNum, int64_t appearanceObjNum,
                                             const QString& colorHex, const QRectF& rect, double duration)
{
    const QRectF r = rect.normalized();
    return "<< /Type /Annot /Subtype /Sound /Rect [ " + E::fixed(r.left(), 2) + ' ' + E::fixed(r.top(), 2) + ' '
        + E::fixed(r.right(), 2) + ' ' + E::fixed(r.bottom(), 2) + " ] /P " + QByteArray::number(pageObjNum)
        + " 0 R /F 4 /Sound " + QByteArray::number(soundObjNum)
        + " 0 R /Name /Speaker /Contents (Voice note) /T (Voice Note) /VexaAudio 1 /VexaAudioDur "
        + E::fixed(duration, 3) + " /VexaAudioColor (" + E::escapedLiteral(colorHex).toUtf8() + ") /AP << /N "
        + QByteArray::number(appearanceObjNum) + " 0 R >> >>";
}

int PDFSoundEmbedder::embed(const std::vector<Item>& items, const QString& pdfPath)
{
    return embed(items, pdfPath, &PDFSoundEmbedder::decodePCM);
}

int PDFSoundEmbedder::embed(const std::vector<Item>& items, const QString& pdfPath, const Decoder& decode)
{
    if (items.empty())
        return 0;
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray bytes = file.readAll();
    file.close();
    const int embedded = embedInto(items, bytes, decode);
    if (embedded == 0 || !Paths::writeFileAtomically(pdfPath, bytes).ok())
        return 0;
    return embedded;
}

int PDFSoundEmbedder::embedInto(const std::vector<Item>& items, QByteArray& bytes, const Decoder& decode)
{
    if (items.empty())
        return 0;

    const auto trailer = E::readTrailer(bytes);
    // Plain samples in an encrypted file would be "decrypted" into noise.
    if (!trailer || trailer->dictText.contains("/Encrypt"))
        return 0;
    const E::XrefMap map = E::collectXref(bytes, trailer->prevStartxref);
    if (map.empty())
        return 0;
    const auto catalog = E::objectBody(trailer->rootNum, bytes, map);
    if (!catalog)
        return 0;
    const auto pagesNum = E::refNumber(QStringLiteral("/Pages"), *catalog);
    if (!pagesNum)
        return 0;
    const std::vector<int64_t> pages = E::pageObjectNumbers(*pagesNum, bytes, map);
    if (pages.empty())
        return 0;

    std::vector<Prepared> kept;
    for (const Item& item : items) {
        if (item.pageIndex < 0 || size_t(item.pageIndex) >= pages.size())
            continue;
        const auto pcm = decode(item.fileURL);
        if (!pcm || pcm->samples.isEmpty())
            continue;
        // A note cut short would play as if it were whole: leave it to the sidecar.
        if (!pcm->completed) {
            davuLog("[PDFSound]", "Skip embedding a voice note: its recording could not be read to the end");
            continue;
        }
        kept.push_back({item, pcm->samples, pages[size_t(item.pageIndex)]});
    }
    if (kept.empty())
        return 0;

    E::ObjectList created;
    E::ObjectList rewritten;
    const QColor color = colorFromHex(kept.front().item.colorHex).value_or(QColor(94, 92, 230));
    const int64_t appearanceNum = trailer->size;
    created.emplace_back(appearanceNum, speakerAppearance(color.redF(), color.greenF(), color.blueF()));

    std::vector<std::pair<int64_t, std::vector<int64_t>>> pagesByObject;
    int64_t next = trailer->size + 1;
    for (const Prepared& p : kept) {
        created.emplace_back(next, soundStream(p.pcm));
        created.emplace_back(next + 1, soundAnnotation(p.pageObjNum, next, appearanceNum, p.item.colorHex,
                                                       p.item.rect, p.item.duration));
        auto page = std::find_if(pagesByObject.begin(), pagesByObject.end(),
                                 [&](const auto& e) { return e.first == p.pageObjNum; });
        if (page == pagesByObject.end())
            pagesByObject.push_back({p.pageObjNum, {next + 1}});
        else
            page->second.push_back(next + 1);
        next += 2;
    }
    if (!E::addAnnotationsToPages(pagesByObject, bytes, map, rewritten))
        return 0;

    std::map<int64_t, int64_t> offsets;
    for (const auto& [num, body] : rewritten)
        E::appendObject(num, body, bytes, offsets);
    for (const auto& [num, body] : created)
        E::appendObject(num, body, bytes, offsets);
    E::appendUpdateTail(bytes, offsets, *trailer, next);
    return int(kept.size());
}

} // namespace davu
