#include "editor/EditorDetachedImport.h"

#include "model/ImageStorageService.h"
#include "platform/core/DiskSync.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <map>

namespace davu::EditorDetachedImport {
namespace {

int numberOf(const PdfAnnotation& annotation)
{
    return PdfObject::annotationDictionary(annotation).objectNumber();
}

QString pictureOf(const AnyAnnotation& model)
{
    if (const auto* image = model.as<ImageAnnotation>())
        return image->imageFileName;
    if (const auto* chart = model.as<ChartAnnotation>())
        return chart->imageFileName;
    return {};
}

} // namespace

void discard(const AnyAnnotation& model, ImageStorageService& images)
{
    const QString name = pictureOf(model);
    if (name.isEmpty())
        return;
    if (const std::optional<QString> path = images.pathForName(name))
        QFile::remove(*path);
}

std::optional<std::vector<Read>> readCopy(const PdfDocument& document, ImageStorageService* images,
                                          const NativePDFAnnotationConverter::StopTest& stopped)
{
    PdfResult<PdfDocument> copy = document.clone();
    if (!copy.ok())
        return std::nullopt;
    std::vector<NativePDFAnnotationConverter::ExtractedAnnotation> extracted =
        NativePDFAnnotationConverter::extractWithSources(copy.value(), images, {}, {}, stopped);
    if (stopped && stopped()) {
        if (images)
            for (const auto& e : extracted)
                discard(e.model, *images);
        return std::nullopt;
    }
    // The pictures were written without a flush each: they reach the disk
    // in one pass over their file system, before a save can name them.
    if (images && std::any_of(extracted.begin(), extracted.end(), [](const auto& e) {
            return !pictureOf(e.model).isEmpty();
        }))
        if (const Status<FileError> synced = DiskSync::fileSystemOf(images->storageDirectory()); !synced.ok())
            davuLog("[Editor]", "Pictures of the file's drawings not flushed to the disk: %s",
                    qPrintable(synced.error().description));
    std::vector<Read> reads;
    reads.reserve(extracted.size());
    for (NativePDFAnnotationConverter::ExtractedAnnotation& e : extracted) {
        QList<int> folded;
        for (const PdfAnnotation& f : e.folded)
            folded.append(numberOf(f));
        const int page = int(e.model.pageIndex());
        reads.push_back({std::move(e.model), page, numberOf(e.source), std::move(folded)});
    }
    return reads;
}

std::vector<NativePDFAnnotationConverter::ExtractedAnnotation> paired(const PdfDocument& document,
                                                                     std::vector<Read> reads,
                                                                     ImageStorageService* images)
{
    std::vector<NativePDFAnnotationConverter::ExtractedAnnotation> out;
    out.reserve(reads.size());
    // Each page is looked up once, whatever the number of its models.
    std::map<int, QHash<int, PdfAnnotation>> listed;
    const auto annotationsOf = [&](int page) -> const QHash<int, PdfAnnotation>& {
        auto found = listed.find(page);
        if (found != listed.end())
            return found->second;
        QHash<int, PdfAnnotation> byNumber;
        const PdfPage shown = document.page(page);
        if (!shown.isNull()) {
            QSet<int> twice;
            for (const PdfAnnotation& a : shown.annotations()) {
                const int number = numberOf(a);
                if (byNumber.contains(number))
                    twice.insert(number);
                byNumber.insert(number, a);
            }
            // An object listed twice is no one annotation: the read stays out.
            for (int number : twice)
                byNumber.remove(number);
        }
        return listed.emplace(page, std::move(byNumber)).first->second;
    };
    for (Read& read : reads) {
        const QHash<int, PdfAnnotation>& on = annotationsOf(read.page);
        const auto source = on.constFind(read.source);
        bool whole = source != on.constEnd();
        QList<PdfAnnotation> folded;
        for (int number : read.folded) {
            const auto found = on.constFind(number);
            whole = whole && found != on.constEnd();
            if (found != on.constEnd())
                folded.append(*found);
        }
        if (!whole) {
            if (images)
                discard(read.model, *images);
            continue;
        }
        out.push_back({std::move(read.model), *source, std::move(folded)});
    }
    return out;
}

void discard(const std::vector<Read>& reads, ImageStorageService& images)
{
    for (const Read& read : reads)
        discard(read.model, images);
}

} // namespace davu::EditorDetachedImport
