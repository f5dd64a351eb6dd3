#include "interchange/AppearanceProbeSession.h"

#include <QHash>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/core/Paths.h"
#include "platform/pdf/PdfAnnotationRenderScope.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {
namespace {

thread_local AppearanceProbeSession* currentSession = nullptr;

struct Wanted {
    bool max = false;
    bool mode = false;
    bool centre = false;
    bool hatch = false;
    bool line = false;
    bool any() const { return max || mode || centre || hatch || line; }
};

// The probes a reader is likely to ask of an annotation of this kind. A
// wrong guess costs a drawing, never a value: what was not answered ahead
// is drawn on the spot.
Wanted wantedOf(const PdfAnnotation& annotation)
{
    const QString type = annotation.type();
    if (type == QLatin1String("Ink"))
        return {true, false, false};
    // Hatching is judged on the appearance's lines; the centre is asked of
    // filled shapes only.
    if (type == QLatin1String("Square") || type == QLatin1String("Circle"))
        return {true, false, annotation.interiorColor().has_value()};
    if (type == QLatin1String("FreeText")) {
        const std::optional<QColor> background = annotation.color();
        return {true, background && background->alphaF() >= 0.01, true};
    }
    if (type == QLatin1String("Polygon") || type == QLatin1String("PolyLine"))
        return {true, annotation.interiorColor().has_value(), false};
    if (type == QLatin1String("Text"))
        return {false, true, false};
    if (type == QLatin1String("Line"))
        return {false, false, false, false, true};
    return {};
}

// The wanted probes less those the appearance's content settles without a
// drawing (AppearanceCoverage), whose answers (full alpha) go to `settled`
// as the probes would give them, so that the import need not read the
// content again.
Wanted withoutSettled(const PdfAnnotation& annotation, Wanted wanted, AppearanceProbeSession::Answers& settled)
{
    if (!wanted.any())
        return wanted;
    // Nothing to draw: the probes answer nothing on the spot.
    if (probes::drawsNothing(annotation))
        return {};
    const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(annotation);
    if (!coverage)
        return wanted;
    const QRectF bounds = annotation.bounds();
    const auto settle = [](bool& asked, bool full, std::optional<std::optional<double>>& answer) {
        if (asked && full) {
            asked = false;
            answer = std::optional<double>(1.0);
        }
    };
    if (wanted.max)
        settle(wanted.max, probes::fullMaxAlpha(*coverage), settled.maxAlpha);
    if (wanted.mode)
        settle(wanted.mode, probes::fullModeAlpha(*coverage), settled.modeAlpha);
    if (wanted.centre)
        settle(wanted.centre, probes::fullCenterAlpha(*coverage, bounds), settled.centerAlpha);
    if (wanted.line) {
        const QPointF origin = bounds.topLeft();
        const QPointF start = origin + annotation.startPoint(), end = origin + annotation.endPoint();
        settle(wanted.line, probes::fullLineAlpha(*coverage, bounds, start, end), settled.lineAlpha);
        if (settled.lineAlpha) {
            settled.lineStart = start;
            settled.lineEnd = end;
        }
    }
    return wanted;
}

bool anySettled(const AppearanceProbeSession::Answers& answers)
{
    return answers.maxAlpha || answers.modeAlpha || answers.centerAlpha || answers.lineAlpha;
}

AppearanceProbeSession::Answers judge(const PdfAnnotation& annotation, const Wanted& wanted)
{
    AppearanceProbeSession::Answers out;
    const std::optional<ProbeRendering> r = probeRendering(annotation);
    out.drawn = r.has_value();
    if (wanted.max)
        out.maxAlpha = r ? probes::maxAlpha(r->image) : std::nullopt;
    if (wanted.mode)
        out.modeAlpha = r ? probes::modeAlpha(r->image) : std::nullopt;
    if (wanted.centre)
        out.centerAlpha = r ? probes::centerAlpha(*r) : std::nullopt;
    if (wanted.hatch)
        out.hatch = r ? probes::hatchPattern(r->image) : std::nullopt;
    if (wanted.line) {
        const QPointF origin = annotation.bounds().topLeft();
        out.lineStart = origin + annotation.startPoint();
        out.lineEnd = origin + annotation.endPoint();
        out.lineAlpha = r ? probes::lineAlpha(*r, out.lineStart, out.lineEnd) : std::nullopt;
    }
    return out;
}

// The pixels of the probe drawing of bounds of this size.
double probePixels(const QRectF& bounds)
{
    const double w = bounds.width(), h = bounds.height();
    if (!(w > 1) || !(h > 1))
        return 0;
    const double scale = std::min(1200.0 / std::max(w, h), 2.0);
    return std::floor(w * scale) * std::floor(h * scale);
}

struct Task {
    int index = 0; // in the page's annotations
    Wanted wanted;
    QString type;
    QRectF bounds;
};

// A run of tasks of one page.
struct PageTasks {
    size_t slot = 0; // in the import's list of pages
    int pageIndex = 0;
    int annotationCount = 0;
    std::vector<Task> tasks;
    std::vector<std::optional<AppearanceProbeSession::Answers>> answers; // one per task
};

// Answers the page's tasks from `annotations`, the same page in a copy of the
// document; an annotation that is not the one the task names is left alone.
void answerPage(PageTasks& page, const QList<PdfAnnotation>& annotations, bool checkIdentity)
{
    if (annotations.size() != page.annotationCount)
        return;
    for (size_t t = 0; t < page.tasks.size(); ++t) {
        const Task& task = page.tasks[t];
        const PdfAnnotation& annotation = annotations[task.index];
        if (checkIdentity && (annotation.type() != task.type || annotation.bounds() != task.bounds))
            continue;
        page.answers[t] = judge(annotation, task.wanted);
    }
}

} // namespace

AppearanceProbeSession::AppearanceProbeSession() : m_outer(currentSession)
{
    currentSession = this;
}

AppearanceProbeSession::~AppearanceProbeSession()
{
    currentSession = m_outer;
}

AppearanceProbeSession* AppearanceProbeSession::current()
{
    return currentSession;
}

const AppearanceProbeSession::Answers* AppearanceProbeSession::answersFor(const PdfAnnotation& annotation) const
{
    if (m_answers.isEmpty())
        return nullptr;
    const auto found = m_answers.constFind(PdfObject::annotationDictionary(annotation).objectNumber());
    return found == m_answers.constEnd() ? nullptr : &found.value();
}

const std::optional<ProbeRendering>& AppearanceProbeSession::renderingFor(const PdfAnnotation& annotation)
{
    if (m_last.isNull() || !(m_last == annotation)) {
        m_lastRendering.reset();
        m_lastRendering = probeRendering(annotation);
        m_last = annotation;
    }
    return m_lastRendering;
}

const std::optional<AppearanceCoverage>& AppearanceProbeSession::coverageFor(const PdfAnnotation& annotation)
{
    if (m_lastCovered.isNull() || !(m_lastCovered == annotation)) {
        m_lastCoverage = AppearanceCoverage::of(annotation);
        m_lastCovered = annotation;
    }
    return m_lastCoverage;
}

void AppearanceProbeSession::drawAhead(const PdfDocument& document,
                                       const std::vector<std::pair<int, QList<PdfAnnotation>>>& pages,
                                       const Options& options, const QSet<int>& unasked)
{
    if (options.drawing != Drawing::aheadWhenMany || document.isNull())
        return;
    // Only drawings of some size are worth handing over; their size is read
    // from /Rect alone, so most crowded pages are done with here.
    std::vector<std::vector<std::pair<int, QRectF>>> large(pages.size()); // index and bounds
    size_t largeCount = 0;
    for (size_t slot = 0; slot < pages.size(); ++slot)
        for (int j = 0; j < pages[slot].second.size(); ++j)
            if (const QRectF bounds = pages[slot].second[j].bounds(); probePixels(bounds) >= options.smallestAhead) {
                large[slot].emplace_back(j, bounds);
                ++largeCount;
            }
    if (largeCount < size_t(std::max(options.fewestAhead, 1)))
        return;
    // Only annotations listed once, under an object number, can be matched
    // with their copies and found again by the readers. An object listed
    // twice has one /Rect, so its listings are all among the large ones.
    QHash<int, int> listings;
    for (size_t slot = 0; slot < pages.size(); ++slot)
        for (const auto& [j, bounds] : large[slot])
            ++listings[PdfObject::annotationDictionary(pages[slot].second[j]).objectNumber()];
    std::vector<PageTasks> work;
    int taskCount = 0;
    // Work goes out in runs of a few annotations of one page, so that a
    // single crowded page is shared out too.
    constexpr size_t runLength = 24;
    for (size_t slot = 0; slot < pages.size(); ++slot) {
        // Named, not bound: clang before 16 does not let a lambda capture a structured binding.
        const int i = pages[slot].first;
        const QList<PdfAnnotation>& annotations = pages[slot].second;
        PageTasks run{slot, i, int(annotations.size()), {}, {}};
        const auto flush = [&] {
            taskCount += int(run.tasks.size());
            run.answers.resize(run.tasks.size());
            if (!run.tasks.empty())
                work.push_back(std::move(run));
            run = PageTasks{slot, i, int(annotations.size()), {}, {}};
        };
        for (const auto& [j, bounds] : large[slot]) {
            const int number = PdfObject::annotationDictionary(annotations[j]).objectNumber();
            if (number <= 0 || listings.value(number) != 1 || unasked.contains(number))
                continue;
            Answers known;
            const Wanted wanted = withoutSettled(annotations[j], wantedOf(annotations[j]), known);
            if (anySettled(known))
                m_answers.insert(number, known);
            if (!wanted.any())
                continue;
            run.tasks.push_back(Task{j, wanted, annotations[j].type(), bounds});
            if (run.tasks.size() == runLength)
                flush();
        }
        flush();
    }
    // MuPDF allocates under one lock and the process keeps one heap, so
    // drawing stops scaling at about four threads.
    const int helpers = std::min({QThread::idealThreadCount(), 4, taskCount / 16 + 2}) - 1;
    if (taskCount < options.fewestAhead || helpers < 1)
        return;
    // The helpers' copies: the file as it was opened with anything changed
    // since appended, so nothing is rewritten.
    PdfWriteOptions appended;
    appended.incremental = true;
    PdfResult<QByteArray> written = document.writeToData(appended);
    if (!written.ok())
        return;
    QByteArray bytes = written.value();
    // A large file with few drawings to share costs more to copy than it saves.
    if (bytes.size() / 262144 > taskCount)
        return;
    // The copy of a large file is read from the app's private temporary
    // folder, never the shared one.
    std::unique_ptr<QTemporaryFile> file;
    const bool fromFile = bytes.size() > options.largestCopyInMemory;
    if (fromFile) {
        file = Paths::makeTemporaryFile(QStringLiteral("probe-copy-"), QStringLiteral(".pdf"));
        if (!file || file->write(bytes) != bytes.size() || !file->flush())
            return;
        file->close();
        bytes.clear();
    }

    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int h = 0; h < helpers; ++h)
        threads.emplace_back([&] {
            try {
                PdfResult<PdfDocument> opened =
                    fromFile ? PdfDocument::openFile(file->fileName()) : PdfDocument::openData(bytes);
                if (!opened.ok())
                    return;
                PdfDocument copy = opened.value();
                if (copy.isLocked() && !copy.unlockLike(document))
                    return;
                const PdfAnnotationRenderScope rendering(copy);
                int listed = -1; // the page whose annotations `annotations` holds
                QList<PdfAnnotation> annotations;
                for (size_t p = next++; p < work.size(); p = next++) {
                    if (work[p].pageIndex != listed) {
                        const PdfPage page = copy.page(work[p].pageIndex);
                        annotations = page.isNull() ? QList<PdfAnnotation>() : page.annotations();
                        listed = work[p].pageIndex;
                    }
                    answerPage(work[p], annotations, true);
                }
            } catch (...) {
                // Pages left unanswered are drawn on the spot.
            }
        });
    // This thread draws its share from the document itself.
    try {
        for (size_t p = next++; p < work.size(); p = next++)
            answerPage(work[p], pages[work[p].slot].second, false);
    } catch (...) {
        next = work.size(); // the helpers finish the pages they hold
    }
    for (std::thread& t : threads)
        t.join();

    for (const PageTasks& page : work) {
        const QList<PdfAnnotation>& source = pages[page.slot].second;
        for (size_t t = 0; t < page.tasks.size(); ++t) {
            if (!page.answers[t])
                continue;
            // The drawing answers the probes the content left open.
            const Answers& drawn = *page.answers[t];
            Answers& into = m_answers[PdfObject::annotationDictionary(source[page.tasks[t].index]).objectNumber()];
            into.drawn = drawn.drawn;
            if (drawn.maxAlpha)
                into.maxAlpha = drawn.maxAlpha;
            if (drawn.modeAlpha)
                into.modeAlpha = drawn.modeAlpha;
            if (drawn.centerAlpha)
                into.centerAlpha = drawn.centerAlpha;
            if (drawn.hatch)
                into.hatch = drawn.hatch;
            if (drawn.lineAlpha) {
                into.lineAlpha = drawn.lineAlpha;
                into.lineStart = drawn.lineStart;
                into.lineEnd = drawn.lineEnd;
            }
        }
    }
}

} // namespace davu
