#include "editor/EditorDetachedImport.h"

#include "editor/EditorDocumentSession.h"
#include "interchange/AppearanceProbeSession.h"
#include "interchange/DeferredPictures.h"
#include "interchange/NativeOriginals.h"
#include "interchange/ReadersLook.h"
#include "model/ImageStorageService.h"
#include "model/PendingPictures.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfAnnotationRenderScope.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QThreadPool>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <thread>
#include <map>

namespace davu::EditorDetachedImport {
namespace {

// Fewer annotated pages than this are read in one walk: another copy of
// the document would cost more than it saves.
constexpr int kFewestPagesInHalves = 64;

int numberOf(const PdfAnnotation& annotation)
{
    return PdfObject::annotationDictionary(annotation).objectNumber();
}

// How readers draw each model and how it blends, taken here from the copy
// (the same objects as the document's) instead of on the UI thread; so are
// the fingerprints of its annotations, which the take-in would otherwise
// make there.
void takeLooks(std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>& extracted,
               const NativePDFAnnotationConverter::StopTest& stopped)
{
    for (size_t i = 0; i < extracted.size(); ++i) {
        if (i % 256 == 255 && stopped && stopped())
            return;
        NativePDFAnnotationConverter::ExtractedAnnotation& e = extracted[i];
        // The model is lent to the look and taken back: copying thousands
        // of them cost more than the look.
        NativeOriginal original{std::move(e.model), e.source, e.folded};
        e.readersLook = ReadersLook::of(original);
        e.model = std::move(original.asRead);
        e.blendMode = NativeOriginals::listedBlendMode(e.source);
        e.lookTaken = true;
        e.fingerprints.reserve(e.folded.size() + 1);
        e.fingerprints.append(EditorDocumentSession::rewriteFingerprint(e.source));
        for (const PdfAnnotation& f : e.folded)
            e.fingerprints.append(EditorDocumentSession::rewriteFingerprint(f));
    }
}

// The one thread that fills pictures in behind the window: one, so that the
// fill never takes more than a core from what the window asks for, and at
// a low priority, so that it yields to it. Waited for at exit, as the
// pools are: a picture under way uses the PDF engine.
QThreadPool& behindPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("davuror.pictures"));
        made->setMaxThreadCount(1);
        if (QCoreApplication::instance())
            qAddPostRoutine([] { behindPool().waitForDone(); });
        return made;
    }();
    return *pool;
}

// Linux keeps a nice value per thread; raising it needs no privilege.
constexpr int kBehindNice = 10;

} // namespace

void discard(const AnyAnnotation& model, ImageStorageService& images)
{
    const QString name = PendingPictures::pictureOf(model);
    if (name.isEmpty())
        return;
    PendingPictures::forget(name);
    if (const std::optional<QString> path = images.pathForName(name))
        QFile::remove(*path);
}

std::optional<std::vector<Read>> readCopy(const PdfDocument& document, ImageStorageService* images,
                                          const NativePDFAnnotationConverter::StopTest& stopped)
{
    // A file of many annotated pages is read in parts side by side, one a
    // processor up to four, each from a copy of its own (a document is read
    // by one thread at a time); the parts' models follow one another in
    // page order. Each part draws its own probes: the parts already keep
    // the processors busy, and drawing ahead on more copies would only add
    // the copies' cost.
    PdfResult<PdfDocument> copy = document.clone();
    if (!copy.ok())
        return std::nullopt;
    const QList<int> annotated = copy.value().pagesWithAnnotations();
    const int partCount = annotated.size() >= kFewestPagesInHalves ? std::clamp(QThread::idealThreadCount(), 1, 4) : 1;
    // The first annotated page of each part, and the end.
    std::vector<int> starts;
    for (int k = 0; k < partCount; ++k)
        starts.push_back(k == 0 ? 0 : annotated[qsizetype(annotated.size()) * k / partCount]);
    starts.push_back(std::numeric_limits<int>::max());
    std::vector<PdfDocument> copies{copy.value()};
    for (int k = 1; k < partCount; ++k) {
        PdfResult<PdfDocument> other = document.clone();
        if (!other.ok())
            return std::nullopt;
        copies.push_back(other.value());
    }
    const size_t partSlots = size_t(partCount);
    std::vector<std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>> parts(partSlots);
    std::vector<char> partRead(partSlots, 0);
    const auto readPart = [&](int k) {
        try {
            const DeferredPictures deferred;
            AppearanceProbeSession::Options probes;
            if (partCount > 1)
                probes.drawing = AppearanceProbeSession::Drawing::onTheSpot;
            const int from = starts[size_t(k)], to = starts[size_t(k) + 1];
            parts[size_t(k)] = NativePDFAnnotationConverter::extractWithSources(
                copies[size_t(k)], images, probes, {}, stopped,
                [from, to](int page) { return page >= from && page < to; });
            takeLooks(parts[size_t(k)], stopped);
            partRead[size_t(k)] = 1;
        } catch (...) {
            // Read nowhere: the whole read is given up below.
        }
    };
    std::vector<std::thread> others;
    for (int k = 1; k < partCount; ++k)
        others.emplace_back(readPart, k);
    readPart(0);
    for (std::thread& t : others)
        t.join();
    const bool allRead = std::all_of(partRead.begin(), partRead.end(), [](char read) { return read != 0; });
    if (!allRead || (stopped && stopped())) {
        if (images)
            for (const auto& part : parts)
                for (const auto& e : part)
                    discard(e.model, *images);
        return std::nullopt;
    }
    // Each part's models go straight into the reads, in page order: no list
    // of all of them is made on the way.
    size_t total = 0;
    for (const auto& part : parts)
        total += part.size();
    std::vector<Read> reads;
    reads.reserve(total);
    for (auto& part : parts) {
        for (NativePDFAnnotationConverter::ExtractedAnnotation& e : part) {
            QList<int> folded;
            for (const PdfAnnotation& f : e.folded)
                folded.append(numberOf(f));
            const int page = int(e.model.pageIndex());
            reads.emplace_back(std::move(e.model), page, numberOf(e.source), std::move(folded),
                               std::move(e.readersLook), e.blendMode.value_or(BlendMode::normal),
                               std::move(e.fingerprints));
        }
        part = {};
    }
    return reads;
}

void pairInto(const PdfDocument& document, std::span<Read> reads, ImageStorageService* images,
              std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>& into)
{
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
        // Made in place: no model moved twice.
        into.emplace_back(std::move(read.model), *source, std::move(folded), true, std::move(read.readersLook),
                          read.blendMode, std::move(read.fingerprints));
    }
}

void makePictures(const std::vector<QString>& names, ImageStorageService& images,
                  const NativePDFAnnotationConverter::StopTest& stopped)
{
    // The names come a page at a time: each page is loaded once for its
    // pictures, and their fonts are loaded once.
    const PdfAnnotationRenderScope::Batch batch;
    for (const QString& name : names) {
        if (stopped && stopped())
            return;
        if (PendingPictures::isPending(name))
            PendingPictures::make(name, images);
    }
}

void makePicturesBehind(std::vector<QString> names, std::shared_ptr<ImageStorageService> images,
                        NativePDFAnnotationConverter::StopTest stopped, std::function<void()> done)
{
    behindPool().start([names = std::move(names), images = std::move(images), stopped = std::move(stopped),
                        done = std::move(done)] {
        Dispatch::runGuarded("[Images]", [&] {
            // Only this pool's thread is lowered, and never raised again.
            setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kBehindNice);
            const PdfAnnotationRenderScope::Batch batch;
            for (const QString& name : names) {
                if (stopped && stopped())
                    break;
                if (PendingPictures::isPending(name))
                    PendingPictures::makeUncached(name, *images);
            }
        });
        if (done)
            Dispatch::runGuarded("[Images]", done);
    });
}

void discard(const std::vector<Read>& reads, ImageStorageService& images)
{
    for (const Read& read : reads)
        discard(read.model, images);
}

} // namespace davu::EditorDetachedImport
