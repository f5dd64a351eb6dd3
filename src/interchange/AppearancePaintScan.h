#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "interchange/AppearanceCoverage.h"
#include "pdfraw/ContentStreamReader.h"
#include "platform/pdf/PdfObject.h"

namespace davu {

// Reads an appearance stream's operators for AppearanceCoverage: the
// polygons its plain opaque fills and strokes surely paint, in the
// drawing's pixels, and the box outside which nothing is painted.
class AppearancePaintScan {
public:
    // What q saves and Q restores (kept by the reader, as its caller's
    // state), of what decides whether a paint is certain.
    struct PaintState {
        double lineWidth = 1;
        int lineJoin = 0;
        double miterLimit = 10;
        bool dashed = false;
        bool fillOpaque = true;
        bool strokeOpaque = true;
        bool fillPattern = false;
        bool strokePattern = false;
        bool clipped = false;
    };

    struct Segment {
        QPointF from, to;
        bool curved = false;
        QPointF control1, control2;
    };

    struct Subpath {
        std::vector<Segment> segments;
        QPointF start;
        bool closed = false;
    };

    // `exactFrame`: the numbers that place the form on the drawing are nice.
    AppearancePaintScan(const PdfObject& resources, const QTransform& toPixels, const QTransform& base,
                        bool exactFrame);

    // The painted polygons, or nothing when an operator the judgement
    // depends on cannot be read as a viewer would read it.
    std::optional<std::vector<AppearanceCoverage::Polygon>> run(const std::vector<ContentOperation>& operations);
    // The polygons worked out only when asked for, after run.
    std::vector<AppearanceCoverage::Deferred> takeDeferred() { return std::move(m_deferred); }
    // A box in pixels outside which nothing was painted, after run; nothing
    // when something may have painted anywhere (text, images, shadings, a
    // form not followed, an operator not known).
    std::optional<QRectF> inked() const { return m_unbounded ? std::nullopt : std::optional<QRectF>(m_inked); }

private:
    enum class Op;
    static const std::unordered_map<std::string, Op>& operators();
    bool handle(const ContentOperation& op);
    // The operators of each kind: what sets the state, builds the path,
    // paints it, and the rest (text, forms).
    bool setStateOf(Op kind, const ContentOperation& op);
    bool buildPath(Op kind, const ContentOperation& op);
    void paintPath(Op kind, const ContentOperation& op);
    void handleOther(Op kind, const ContentOperation& op);
    PaintState& state() { return m_reader.callerState<PaintState>(); }
    bool setState(const ContentOperation& op);
    bool setColourSpace(const ContentOperation& op, bool fill);
    void paint(bool fill, bool stroke, bool closeLast, bool evenOdd = false);
    void addFills(bool evenOdd);
    void addInk(bool fill, bool stroke);
    void addStrokes();
    void addCurveStroke(const Segment& curve, double half);
    void drawForm(const ContentOperation& op);
    AppearanceCoverage::Polygon mapped(const std::vector<QPointF>& points) const;
    // Counts a painted polygon: only what lies inside the boxes of the
    // forms it is drawn in.
    void keep(AppearanceCoverage::Polygon polygon);
    Subpath* open();

    PdfObject m_resources;
    QTransform m_toPixels;
    ContentStreamReader m_reader;
    bool m_exactFrame = false;
    std::vector<Subpath> m_path;
    bool m_clipPending = false;
    bool m_textClips = false;
    bool m_failed = false;
    int m_formDepth = 0;
    std::vector<std::vector<QPointF>> m_formClips; // in pixels
    std::vector<AppearanceCoverage::Polygon> m_painted;
    std::vector<AppearanceCoverage::Deferred> m_deferred;
    QRectF m_inked;
    bool m_unbounded = false;
};

} // namespace davu
