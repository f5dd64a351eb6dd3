#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

#include "interchange/AppearanceCoverage.h"
#include "interchange/AppearanceProbes.h"
#include "platform/pdf/PdfAnnotation.h"

namespace davu {

class PdfDocument;

// The rendering probes of one import. Every annotation is drawn once for all
// the probes asked of it; with many annotations, the probes the readers will
// most likely ask are answered ahead by several threads, each drawing on its
// own copy of the document. An answer given ahead comes from the same
// drawing at the same scale as one made on the spot, so it is the same value.
// While a session lives, the rendered* probes of its thread go through it.
class AppearanceProbeSession {
public:
    enum class Drawing { onTheSpot, aheadWhenMany };
    struct Options {
        Drawing drawing = Drawing::aheadWhenMany;
        // Fewer annotations to draw than this are drawn on the spot: copying
        // the document for other threads would cost more than it saves.
        int fewestAhead = 48;
        // Drawings smaller than this many pixels cost less to make than to
        // hand over: their annotations are drawn on the spot and not counted.
        int smallestAhead = 4096;
        // Each copy opened from memory holds all of the file again: larger
        // files are copied once to a temporary file and read from there.
        qsizetype largestCopyInMemory = 16 << 20;
    };

    AppearanceProbeSession();
    ~AppearanceProbeSession();
    AppearanceProbeSession(const AppearanceProbeSession&) = delete;
    AppearanceProbeSession& operator=(const AppearanceProbeSession&) = delete;

    // `pages`: each page index with its annotations as the import walks them;
    // `unasked`: object numbers of annotations whose probes the import will
    // not ask (their opacity comes from elsewhere).
    void drawAhead(const PdfDocument& document, const std::vector<std::pair<int, QList<PdfAnnotation>>>& pages,
                   const Options& options, const QSet<int>& unasked = {});

    // Judgements made ahead, each present when it was asked: from the
    // appearance's content where that settles it, else from a drawing.
    struct Answers {
        bool drawn = false; // a drawing was made and answered some of them
        std::optional<std::optional<double>> maxAlpha;
        std::optional<std::optional<double>> modeAlpha;
        std::optional<std::optional<double>> centerAlpha;
        std::optional<std::optional<HatchPattern>> hatch;
        // A line's alpha along the segment it was asked for, from its ends
        // as the import reads them.
        std::optional<std::optional<double>> lineAlpha;
        QPointF lineStart, lineEnd;
    };
    static AppearanceProbeSession* current();
    const Answers* answersFor(const PdfAnnotation& annotation) const;
    // The probe rendering of `annotation`, drawn on the first request and
    // kept until another annotation is asked about.
    const std::optional<ProbeRendering>& renderingFor(const PdfAnnotation& annotation);
    // What the appearance of `annotation` surely paints (AppearanceCoverage),
    // read on the first request and kept until another annotation is asked
    // about.
    const std::optional<AppearanceCoverage>& coverageFor(const PdfAnnotation& annotation);
    // How many annotations were answered ahead, drawn or settled (for tests
    // and benches).
    int answeredAhead() const { return int(m_answers.size()); }

private:
    AppearanceProbeSession* m_outer = nullptr;
    QHash<int, Answers> m_answers; // by object number
    PdfAnnotation m_last;
    std::optional<ProbeRendering> m_lastRendering;
    PdfAnnotation m_lastCovered;
    std::optional<AppearanceCoverage> m_lastCoverage;
};

} // namespace davu
