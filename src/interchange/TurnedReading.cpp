/*
 * Reads untouched models again after their pages turned. The originals are first put back on their
 * pages, then the import runs over just those, and they are taken off again before the results
 * replace the models. Object numbers tie each reading to its model. Audio and file attachment
 * models skip the import and only get new bounds. Each replaced model is also stored as its
 * original's asRead, which is what lets the next turn recognise it as untouched.
 */
#include "interchange/TurnedReading.h"

#include "interchange/NativeMediaReader.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QHash>
#include <QSet>

#include <map>

namespace davu::TurnedReading {

namespace {

int objectNumber(const PdfAnnotation& annotation)
{
    return PdfObject::annotationDictionary(annotation).objectNumber();
}

// A model of the document's own reading: what the import gave, with the
// identity and the dates the editor knows it by.
AnyAnnotation asBefore(AnyAnnotation read, const AnyAnnotation& before)
{
    AnnotationBase& base = read.base();
    base.id = before.id();
    base.pageIndex = before.pageIndex();
    base.createdAt = before.base().createdAt;
    base.modifiedAt = before.base().modifiedAt;
    return read;
}

} // namespace

void readAgain(const PdfDocument& document, const std::set<int>& turned, std::vector<AnyAnnotation>& models,
               NativeOriginals& originals, ImageStorageService* images)
{
    if (document.isNull() || turned.empty())
        return;
    QHash<int, size_t> modelOf;               // original's object number -> model
    std::map<int, QList<PdfAnnotation>> back; // page -> originals listed while read
    QSet<int> listed;                         // object numbers of those
    QList<PdfAnnotation> withoutPage;         // those of them without /P
    for (size_t m = 0; m < models.size(); ++m) {
        AnyAnnotation& model = models[m];
        const int index = int(model.pageIndex());
        if (!turned.count(index))
            continue;
        // A model that differs from asRead was edited and keeps its state. The source must also be
        // this document's own annotation, since it is about to be listed on one of its pages.
        const NativeOriginal* original = originals.find(model.id());
        if (!original || original->source.isNull() || !(original->asRead == model)
            || !(document.counterpart(original->source) == original->source))
            continue;
        PdfPage page = document.page(index);
        if (page.isNull())
            continue;
        if (model.is<AudioAnnotation>() || model.is<FileAttachAnnotation>()) {
            // Read apart from the rest, with their recordings and files: only
            // where they show depends on the turn.
            NativeOriginal again = *original;
            const QRectF shown = NativeMediaReader::shownRect(original->source, page);
            const QSizeF size = model.bounds().size();
            // A rectangle no more than 1 wide or high is too small to show the icon, so the model
            // keeps its size around that centre: centre (50, 50) and size 20 by 20 give a box from
            // (40, 40).
            model.base().bounds = shown.width() > 1 && shown.height() > 1
                                      ? shown
                                      : QRectF(shown.center() - QPointF(size.width() / 2, size.height() / 2), size);
            // Without this the new bounds would look like a user's edit at the next turn, and the
            // model would be passed over.
            again.asRead = model;
            originals.add(model.id(), again);
            continue;
        }
        // The folded annotations go back along with the source, so that the import meets them
        // together.
        QList<PdfAnnotation> natives{original->source};
        natives.append(original->folded);
        for (const PdfAnnotation& native : natives) {
            // Joining a page adds /P: one that had none gets none again.
            const PdfObject onPage = PdfObject::annotationDictionary(native).get(u"P");
            if (!page.addAnnotation(native).ok())
                continue;
            back[index].append(native);
            listed.insert(objectNumber(native));
            if (onPage.isNull() || onPage.isStream())
                withoutPage.append(native);
        }
        // Only the source is a key, so a reading that comes from a folded annotation replaces no
        // model. If the source could not join the page, no reading matches and the model stays.
        modelOf.insert(objectNumber(original->source), m);
    }
    // Audio and file attachment models are already updated by now, so a turn that touches only
    // those ends here.
    if (listed.isEmpty())
        return;
    const std::vector<NativePDFAnnotationConverter::ExtractedAnnotation> read =
        NativePDFAnnotationConverter::extractWithSources(
            document, images, {}, [&listed](const PdfAnnotation& a) { return listed.contains(objectNumber(a)); });
    // This runs before any reading is used and whether or not the import gave one, since the
    // originals must not stay listed on their pages.
    for (auto& [index, natives] : back) {
        PdfPage page = document.page(index);
        if (page.isNull() || page.removeAnnotations(natives) != int(natives.size()))
            davuLog("[PDFAnnotation]", "Annotations read again on turned page %d stay listed there", index + 1);
    }
    for (PdfAnnotation& native : withoutPage)
        native.setValue(QStringLiteral("/P"), QVariant());
    int again = 0;
    for (const NativePDFAnnotationConverter::ExtractedAnnotation& e : read) {
        const auto m = modelOf.constFind(objectNumber(e.source));
        if (m == modelOf.cend())
            continue;
        AnyAnnotation& model = models[*m];
        const NativeOriginal* original = originals.find(model.id());
        // A reading of another type is dropped, and the model and its original stay as they were.
        if (!original || e.model.annotationType() != model.annotationType())
            continue;
        // The id and dates are carried over first, so the copy stored as asRead equals the model
        // in full.
        model = asBefore(e.model, model);
        originals.add(model.id(), {model, original->source, original->folded});
        ++again;
    }
    // The first number leaves out the audio and file attachment models; the second counts the
    // pages asked for, even those where nothing was read.
    davuLog("[PDFAnnotation]", "Read %d annotation(s) again on %d turned page(s)", again, int(turned.size()));
}

} // namespace davu::TurnedReading
