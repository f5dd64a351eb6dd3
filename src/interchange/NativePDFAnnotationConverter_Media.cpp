// Voice notes and attached files as annotations of the saved document, and
// what goes with them: the /EmbeddedFiles tree, the standard opacity.
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Media.h"

#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "interchange/PrivateKeys.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfPage.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace davu::NativePDFAnnotationConverter {

namespace {

// The path when a file is there.
std::optional<QString> stored(const std::optional<QString>& path)
{
    return path && QFileInfo(*path).isFile() ? path : std::nullopt;
}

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

bool isOurs(const PdfObject& fileSpec)
{
    return fileSpec.get(u"Desc").toText() == PDFFileAttachmentEmbedder::description;
}

QString specName(const PdfObject& fileSpec)
{
    return fileSpec.get(u"UF").toText().value_or(fileSpec.get(u"F").toText().value_or(QString()));
}

// Our file-attachment annotations on the document's pages, in page order.
// Those the save added are among them, and so are those left on the pages
// as they were read.
QList<PdfAnnotation> ourAttachments(const PdfDocument& document)
{
    QList<PdfAnnotation> found;
    for (const int i : document.pagesWithAnnotations())
        for (const PdfAnnotation& a : document.page(i).annotations())
            if (a.type() == QLatin1String("FileAttachment") && isOurs(PdfObject::annotationDictionary(a).get(u"FS")))
                found.append(a);
    return found;
}

// The tree lists the files of our attachments on the pages by their names,
// each once (a second file of the same name gets " (1)", and so on), after
// other programs' entries; entries of ours whose annotation is gone go.
std::optional<PdfObject> listAttachedFiles(PdfDocument& document, const QList<PdfAnnotation>& onPages)
{
    const QList<PdfNamedFile> before = document.embeddedFiles();
    const bool oursListed = std::any_of(before.begin(), before.end(), [](const auto& e) { return isOurs(e.fileSpec); });
    const bool oursAdded = std::any_of(onPages.begin(), onPages.end(),
                                       [](const PdfAnnotation& a) { return a.type() == QLatin1String("FileAttachment"); });
    // Nothing of ours to list or to drop: the tree stays as it is.
    if (!oursListed && !oursAdded)
        return std::nullopt;
    QList<PdfNamedFile> listed;
    std::set<QString> used;
    for (const PdfNamedFile& entry : before)
        if (!isOurs(entry.fileSpec)) {
            listed.append(entry);
            used.insert(entry.name);
        }
    const qsizetype others = listed.size();
    std::set<int> seen;
    for (const PdfAnnotation& a : ourAttachments(document)) {
        const PdfObject spec = PdfObject::annotationDictionary(a).get(u"FS");
        if (spec.objectNumber() <= 0 || !seen.insert(spec.objectNumber()).second)
            continue;
        const QString name = specName(spec);
        QString unique = name;
        for (int k = 1; used.count(unique); ++k)
            unique = name + QStringLiteral(" (%1)").arg(k);
        used.insert(unique);
        listed.append({unique, spec});
    }
    if (listed.size() == others && others == before.size())
        return std::nullopt;
    PdfResult<PdfObject> previous = document.replaceEmbeddedFiles(listed);
    if (!previous.ok()) {
        davuLog("[PDFFileAttach]", "The attached files cannot be listed: %s", qPrintable(previous.error().message));
        return std::nullopt;
    }
    return previous.value();
}

// Annotations written back from an earlier file of ours may carry our
// private opacity alone; other readers need the standard /CA.
QList<PdfAnnotation> giveStandardOpacity(const QList<PdfAnnotation>& onPages)
{
    QList<PdfAnnotation> given;
    for (PdfAnnotation a : onPages) {
        const QVariant value = a.value(PrivateKeys::opacity);
        if (value.typeId() != QMetaType::QString || value.toString().startsWith(u'/')
            || a.value(QStringLiteral("/CA")).isValid())
            continue;
        const std::optional<double> opacity = strictNumber(value.toString());
        if (!opacity || *opacity <= 0 || *opacity >= 1)
            continue;
        if (a.setValue(QStringLiteral("/CA"), std::round(*opacity * 1000) / 1000).ok())
            given.append(a);
    }
    return given;
}

} // namespace

std::optional<PdfAnnotation> makeMediaAnnotation(const AnyAnnotation& model)
{
    if (const AudioAnnotation* note = model.as<AudioAnnotation>()) {
        const std::optional<QString> file = stored(AudioStorageService().pathForName(note->audioFileName));
        if (!file)
            return std::nullopt;
        return PDFSoundEmbedder::annotation({int(note->pageIndex), note->bounds, *file, note->color, note->duration});
    }
    if (const FileAttachAnnotation* attachment = model.as<FileAttachAnnotation>()) {
        const std::optional<QString> file = stored(AttachmentStorageService().pathForName(attachment->fileName));
        if (!file)
            return std::nullopt;
        return PDFFileAttachmentEmbedder::annotation(
            {int(attachment->pageIndex), attachment->bounds, *file, attachment->displayName, attachment->color});
    }
    return std::nullopt;
}

std::optional<PdfAnnotation> makeMediaIcon(const AnyAnnotation& model)
{
    if (model.is<AudioAnnotation>())
        return PDFSoundEmbedder::speaker(model.bounds(), model.color());
    if (model.is<FileAttachAnnotation>())
        return PDFFileAttachmentEmbedder::paperclip(model.bounds(), model.color());
    return std::nullopt;
}

MediaListing listMedia(PdfDocument& document, const QList<PdfAnnotation>& onPages)
{
    MediaListing listing;
    listing.previousNames = listAttachedFiles(document, onPages);
    listing.givenOpacity = giveStandardOpacity(onPages);
    if (!listing.givenOpacity.isEmpty())
        davuLog("[PDFExport]", "Gave /CA to %d markup annotation(s)", int(listing.givenOpacity.size()));
    return listing;
}

void unlistMedia(PdfDocument& document, const MediaListing& listing)
{
    if (listing.previousNames)
        document.restoreNameDictionary(*listing.previousNames);
    for (PdfAnnotation a : listing.givenOpacity)
        a.setValue(QStringLiteral("/CA"), QVariant());
}

EmbeddedMedia embedMedia(PdfDocument& document, const std::vector<AnyAnnotation>& annotations)
{
    EmbeddedMedia result;
    const AudioStorageService audio;
    const AttachmentStorageService files;
    QList<PdfAnnotation> added;
    for (const AnyAnnotation& model : annotations) {
        const AudioAnnotation* note = model.as<AudioAnnotation>();
        const FileAttachAnnotation* attachment = model.as<FileAttachAnnotation>();
        if (note && stored(audio.pathForName(note->audioFileName)))
            ++result.expectedVoiceNotes;
        else if (attachment && stored(files.pathForName(attachment->fileName)))
            ++result.expectedAttachments;
        else
            continue;
        if (model.pageIndex() < 0 || model.pageIndex() >= document.pageCount())
            continue;
        PdfPage page = document.page(int(model.pageIndex()));
        std::optional<PdfAnnotation> made = makeMediaAnnotation(model);
        if (page.isNull() || !made || !page.addAnnotation(*made).ok())
            continue;
        added.append(*made);
        ++(note ? result.voiceNotes : result.attachments);
    }
    if (result.attachments > 0)
        listAttachedFiles(document, added);
    return result;
}

} // namespace davu::NativePDFAnnotationConverter
