/*
 * Replays an appearance's decoded content and gathers what it paints into a Result. The reader
 * follows the graphics and text state and calls the handlers set up in listen; path operators
 * gather raw points in ScanState until a painting operator turns them into captures, lines and
 * curve counts, and then clears the path. A drawn form is replayed through the same reader and
 * state, so its findings join those of the stream around it. The byte budget, the open forms and
 * the resources in force are shared across that nesting, and scan moves the findings out at the
 * end.
 */
#include "interchange/AppearanceRotationReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "interchange/AppearanceLookupScope.h"
#include "pdfraw/ContentStreamReader.h"

namespace davu::AppearanceRotationReader {
namespace {

// Forms drawn inside forms: how deep they are followed, and how many bytes of
// content one read looks at in all.
constexpr int maxFormDepth = 8;
// One budget for the outer stream and the forms it draws; a form drawn twice is counted twice.
constexpr qsizetype maxScannedBytes = 16 * 1024 * 1024;

// Components as the operators gave them, not held to 0...1; hexOf does the clamping.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

// What the scan collects, beside the reader that keeps the graphics state.
struct ScanState {
    // A Q with nothing saved has always dropped to the identity here, not to
    // the form matrix: the import rules read such appearances that way.
    explicit ScanState(const QTransform& base)
        : reader(base, ContentStreamReader::UnbalancedRestore::resetsTransform)
    {
    }

    ContentStreamReader reader;
    std::vector<QPointF> points;
    std::vector<QPointF> anchors;
    bool usedRe = false;
    std::vector<PaintCapture> paints;
    std::optional<QTransform> textMatrix;
    std::vector<QPointF> textOrigins;
    std::optional<Rgb> strokeColor;
    // Colour in force at the first stroking operator that found one set; a colour that is set but
    // not stroked with is not reported.
    std::optional<Rgb> firstStrokeColor;
    std::optional<Rgb> fillColor;
    std::vector<std::pair<size_t, size_t>> subpathStarts;
    std::optional<QPointF> subStart;
    // Lines and curves since the subpath was last finished; "re" does not count here.
    int subSegments = 0;
    bool subCurved = false;
    std::optional<std::pair<QPointF, QPointF>> subLastLine;
    // One-segment subpaths wait here because only the painting operator tells whether they are
    // stroked; a plain fill or "n" discards them.
    std::vector<std::pair<QPointF, QPointF>> pendingSingleLines;
    int pendingClosedCurves = 0;
    std::vector<LineSegment> lineSegments;
    int curvedFillSubpaths = 0;
    // Resources of the stream being read now; drawForm swaps them for the length of a form.
    PdfObject resources;
    std::optional<double> minAlpha;
    std::vector<PdfObject> openForms; // Form XObjects being scanned, outermost first
    qsizetype scannedBytes = 0;
};

const std::vector<ContentOperation>* operationsOf(ScanState& s, const QByteArray& content,
                                                  const std::vector<ContentOperation>* parsed,
                                                  std::optional<std::vector<ContentOperation>>& holder);

bool finite(const QTransform& m)
{
    return std::isfinite(m.m11()) && std::isfinite(m.m12()) && std::isfinite(m.m21()) && std::isfinite(m.m22())
           && std::isfinite(m.dx()) && std::isfinite(m.dy());
}

void addPoint(ScanState& s, const QPointF& p)
{
    s.points.push_back(p);
    s.anchors.push_back(p);
}

// Sorts the subpath just ended: one straight segment becomes a pending line, and a curved one
// counts as closed after "h" or with more than two segments. A circle of four "c" curves without
// "h" therefore counts, while a single open arc does not.
void finishSubpath(ScanState& s, bool closing)
{
    if (s.subSegments == 1 && !s.subCurved) {
        if (s.subLastLine)
            s.pendingSingleLines.push_back(*s.subLastLine);
    } else if (s.subCurved && (closing || s.subSegments > 2)) {
        ++s.pendingClosedCurves;
    }
    // Clearing these makes a second call do nothing, so a subpath ended by "h" is not counted
    // again when the painting operator finishes the path.
    s.subStart.reset();
    s.subSegments = 0;
    s.subCurved = false;
    s.subLastLine.reset();
}

// Must run before the subpath's first point is added, since the current sizes become its start
// indices.
void beginSubpath(ScanState& s)
{
    s.subpathStarts.emplace_back(s.anchors.size(), s.points.size());
}

QString hexOf(const Rgb& c);

// A closed subpath of four corners whose short side is at most 3 units and
// a quarter of its long side: a stroked straight line recorded as its outline.
std::optional<std::pair<QPointF, QPointF>> thinQuadCentreLine(const std::vector<QPointF>& anchors, size_t begin, size_t end)
{
    std::vector<QPointF> corners(anchors.begin() + qsizetype(begin), anchors.begin() + qsizetype(end));
    // An outline that returns to its start with a written line has five anchors, one closed by "h"
    // has four; both end up as four corners.
    if (corners.size() == 5 && corners.front() == corners.back())
        corners.pop_back();
    if (corners.size() != 4)
        return std::nullopt;
    auto len = [](QPointF v) { return std::hypot(v.x(), v.y()); };
    const double a = len(corners[1] - corners[0]), b = len(corners[2] - corners[1]);
    const double shortSide = std::min(a, b), longSide = std::max(a, b);
    // Lengths are in path units, before the transformation. Corners (0,0), (100,0), (100,2), (0,2)
    // give sides 100 and 2 and pass. The last test drops dots, and also four coinciding corners,
    // for which 0 >= 4 * 0 would hold.
    if (!(shortSide <= 3) || !(longSide >= 4 * shortSide) || !(longSide > 1))
        return std::nullopt;
    // The line joins the middles of the two short ends: for the 100 by 2 outline above, (0,1) to
    // (100,1).
    if (a >= b)
        return std::make_pair((corners[0] + corners[3]) / 2, (corners[1] + corners[2]) / 2);
    // Here the first side is the short one: (0,0), (2,0), (2,100), (0,100) give (1,0) to (1,100).
    return std::make_pair((corners[0] + corners[1]) / 2, (corners[3] + corners[2]) / 2);
}

// The start indices point into the anchors and points, so all of them have to be cleared together.
void resetPath(ScanState& s)
{
    s.subpathStarts.clear();
    s.points.clear();
    s.anchors.clear();
    s.usedRe = false;
    s.subStart.reset();
    s.subSegments = 0;
    s.subCurved = false;
    s.subLastLine.reset();
    s.pendingSingleLines.clear();
    s.pendingClosedCurves = 0;
}

// Turns the gathered path into results for "f", "B" or "S", then drops it. Points stay as written,
// and the transformation is stored beside them.
void paint(ScanState& s, const QString& op)
{
    // Nothing else has ended the last subpath if no "h" followed it; without this its line or
    // curve would be missing from the pending ones read below.
    finishSubpath(s, false);
    if (!s.points.empty()) {
        PaintCapture capture{op, s.anchors, s.points, s.usedRe, s.reader.ctm(), s.subpathStarts, std::nullopt};
        // With no fill colour set so far the field stays empty; black is not assumed.
        if (op != QLatin1String("S") && s.fillColor)
            capture.fillColorHex = hexOf(*s.fillColor);
        // Only plain fills can be strokes turned into outlines. One "re" anywhere in the path
        // rules out all its subpaths.
        if (op == QLatin1String("f") && !s.usedRe)
            for (size_t i = 0; i < s.subpathStarts.size(); ++i) {
                // A subpath ends where the next begins, the last one at the end of the anchors.
                const size_t end = i + 1 < s.subpathStarts.size() ? s.subpathStarts[i + 1].first : s.anchors.size();
                if (auto line = thinQuadCentreLine(s.anchors, s.subpathStarts[i].first, end))
                    s.lineSegments.push_back(LineSegment{line->first, line->second, s.reader.ctm()});
            }
        s.paints.push_back(std::move(capture));
    }
    if (op != QLatin1String("f"))
        for (const auto& line : s.pendingSingleLines)
            s.lineSegments.push_back(LineSegment{line.first, line.second, s.reader.ctm()});
    if (op != QLatin1String("S"))
        s.curvedFillSubpaths += s.pendingClosedCurves;
    // Stays empty while no colour has been set, so a later stroke can still supply it.
    if (op != QLatin1String("f") && !s.firstStrokeColor)
        s.firstStrokeColor = s.strokeColor;
    resetPath(s);
}

void setState(ScanState& s, const ContentOperation& op)
{
    if (op.operands.empty() || !op.operands.back().isName())
        return;
    const QString name = QString::fromStdString(op.operands.back().name());
    const PdfObject gs = s.resources.get(u"ExtGState").get(name);
    // Fill and stroke alpha are treated alike, and the smallest value wins whether or not anything
    // is painted with it.
    for (const char16_t* key : {u"ca", u"CA"}) {
        const std::optional<double> v = gs.get(QStringView(key)).toNumber();
        // Nearly invisible and nearly opaque values do not count: 1, 0.5 and 0 leave 0.5.
        if (v && *v > 0.02 && *v < 0.999)
            s.minAlpha = std::min(s.minAlpha.value_or(1.0), *v);
    }
}

// Our own appearances are recorded drawings placed as a Form XObject inside
// the appearance stream, so a Form that the appearance draws is read as if
// its content stood in place, under its /Matrix and with its own resources.
void drawForm(ScanState& s, const ContentOperation& op)
{
    // The outer stream is not among the open forms, so eight forms may be nested and a ninth is
    // skipped.
    if (op.operands.empty() || !op.operands.back().isName() || int(s.openForms.size()) >= maxFormDepth)
        return;
    const PdfObject form = s.resources.get(u"XObject").get(QString::fromStdString(op.operands.back().name()));
    if (!form.isStream() || form.get(u"Subtype").toName() != QStringLiteral("Form"))
        return;
    // A form that draws itself, directly or through another, would recurse. Only open forms are
    // compared, so the same form may be drawn again once it has finished.
    for (const PdfObject& open : s.openForms)
        if (open.sameObject(form))
            return;
    // Held until the form has been read, because the operations used below may lie inside it.
    const std::shared_ptr<const AppearanceLookupScope::Parsed> data =
        AppearanceLookupScope::parsed(form, maxScannedBytes - s.scannedBytes);
    if (!data)
        return;
    std::optional<std::vector<ContentOperation>> holder;
    const std::vector<ContentOperation>* operations =
        operationsOf(s, data->content, data->operations ? &*data->operations : nullptr, holder);
    if (!operations)
        return;
    // A form without a /Resources dictionary keeps using those of the stream that draws it; they
    // are put back afterwards so that later names resolve as before.
    const PdfObject savedResources = s.resources;
    const PdfObject own = form.get(u"Resources");
    if (own.isDictionary())
        s.resources = own;
    s.openForms.push_back(form);
    // Runs the same handlers, drawForm included, so the form must already be in openForms and its
    // resources in place.
    s.reader.readForm(*operations, form.get(u"Matrix").toMatrix().value_or(QTransform()));
    s.openForms.pop_back();
    s.resources = savedResources;
}

void moveTo(ScanState& s, const ContentOperation& op)
{
    if (auto v = op.lastNumbers(2)) {
        // The old subpath has to be finished before its counters serve the new one. A move without
        // two numbers changes nothing.
        finishSubpath(s, false);
        s.subStart = QPointF((*v)[0], (*v)[1]);
        beginSubpath(s);
        addPoint(s, *s.subStart);
    }
}

void lineTo(ScanState& s, const ContentOperation& op)
{
    if (auto v = op.lastNumbers(2)) {
        const QPointF p((*v)[0], (*v)[1]);
        // With no earlier anchor the line has no start, so the segment is counted but yields no
        // line.
        if (!s.anchors.empty())
            s.subLastLine = std::make_pair(s.anchors.back(), p);
        ++s.subSegments;
        addPoint(s, p);
    }
}

// Adds no anchor for the closing edge; thinQuadCentreLine relies on that for its four corners.
void closeSubpath(ScanState& s, const ContentOperation&)
{
    finishSubpath(s, true);
}

void curveTo(ScanState& s, const ContentOperation& op)
{
    if (auto v = op.lastNumbers(6)) {
        // Control points go into `points` alone; the end point below goes into both lists.
        s.points.push_back(QPointF((*v)[0], (*v)[1]));
        s.points.push_back(QPointF((*v)[2], (*v)[3]));
        ++s.subSegments;
        s.subCurved = true;
        addPoint(s, QPointF((*v)[4], (*v)[5]));
    }
}

// "v" and "y": a curve with one control point written out.
void shortCurveTo(ScanState& s, const ContentOperation& op)
{
    if (auto v = op.lastNumbers(4)) {
        // The point left out is the current point for "v" and the end point for "y", so no new
        // position is lost and both operators can share this.
        s.points.push_back(QPointF((*v)[0], (*v)[1]));
        ++s.subSegments;
        s.subCurved = true;
        addPoint(s, QPointF((*v)[2], (*v)[3]));
    }
}

void rectangle(ScanState& s, const ContentOperation& op)
{
    if (auto v = op.lastNumbers(4)) {
        const double x = (*v)[0], y = (*v)[1], w = (*v)[2], h = (*v)[3];
        finishSubpath(s, false);
        beginSubpath(s);
        addPoint(s, QPointF(x, y));
        // Corners keep the written order and sign: "10 20 30 -5 re" gives (10,20), (40,20),
        // (40,15), (10,15).
        addPoint(s, QPointF(x + w, y));
        addPoint(s, QPointF(x + w, y + h));
        addPoint(s, QPointF(x, y + h));
        s.usedRe = true;
    }
}

void fill(ScanState& s, const ContentOperation&)
{
    paint(s, QStringLiteral("f"));
}

void fillAndStroke(ScanState& s, const ContentOperation&)
{
    paint(s, QStringLiteral("B"));
}

void stroke(ScanState& s, const ContentOperation&)
{
    paint(s, QStringLiteral("S"));
}

// Clipping paths usually end this way too; they paint nothing and must not leak into the next
// path.
void endPath(ScanState& s, const ContentOperation&)
{
    resetPath(s);
}

void firstTextMatrix(ScanState& s, const ContentOperation&)
{
    // The matrix is taken from the reader, not from the operands, so the reader must have applied
    // "Tm" before it calls this.
    if (s.reader.insideText() && !s.textMatrix)
        s.textMatrix = s.reader.textMatrix();
}

void recordTextOrigin(ScanState& s, const ContentOperation&)
{
    // Text matrix first, then the transformation: a text position of (10,20) under a scale of 2
    // gives (20,40).
    s.textOrigins.push_back((s.reader.textMatrix() * s.reader.ctm()).map(QPointF(0, 0)));
}

// The colour a stroke or fill colour operator sets: gray (G), RGB (RG),
// CMYK (K), or three components of SC/SCN when all lie in 0...1.
std::optional<Rgb> colourOf(const ContentOperation& op)
{
    // Lower case lets the stroke and fill forms share a branch; the cast is there because tolower
    // is undefined for negative char values.
    switch (std::tolower(static_cast<unsigned char>(op.name.front()))) {
    case 'g':
        if (auto v = op.lastNumbers(1))
            return Rgb{(*v)[0], (*v)[0], (*v)[0]};
        break;
    case 'r':
        if (auto v = op.lastNumbers(3))
            return Rgb{(*v)[0], (*v)[1], (*v)[2]};
        break;
    case 'k':
        if (auto v = op.lastNumbers(4)) {
            // Each ink is subtracted and the rest scaled by what black leaves: 0 1 1 0 gives
            // (1,0,0), and 0 0 0 0.5 gives (0.5,0.5,0.5).
            const double k = 1 - (*v)[3];
            return Rgb{(1 - (*v)[0]) * k, (1 - (*v)[1]) * k, (1 - (*v)[2]) * k};
        }
        break;
    case 's':
        if (auto v = op.lastNumbers(3)) {
            if (std::all_of(v->begin(), v->end(), [](double c) { return c >= 0 && c <= 1; }))
                return Rgb{(*v)[0], (*v)[1], (*v)[2]};
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

void setStrokeColour(ScanState& s, const ContentOperation& op)
{
    // Operands that give no colour leave the previous one in force.
    if (auto colour = colourOf(op))
        s.strokeColor = colour;
}

void setFillColour(ScanState& s, const ContentOperation& op)
{
    if (auto colour = colourOf(op))
        s.fillColor = colour;
}

// What the scan does with each operator; the reader keeps the graphics and
// text state.
void listen(ScanState& s)
{
    using Handler = void (*)(ScanState&, const ContentOperation&);
    // The handlers keep a reference to `s`, so the state must not be moved or copied once they are
    // registered.
    const auto on = [&s](std::initializer_list<const char*> operators, Handler handler) {
        s.reader.on(operators, [&s, handler](const ContentOperation& op) { handler(s, op); });
    };
    on({"gs"}, setState);
    on({"Do"}, drawForm);
    on({"m"}, moveTo);
    on({"l"}, lineTo);
    on({"h"}, closeSubpath);
    on({"c"}, curveTo);
    on({"v", "y"}, shortCurveTo);
    on({"re"}, rectangle);
    // The variants merge into one letter, so a capture does not tell the winding rule.
    on({"f", "F", "f*"}, fill);
    on({"B", "B*", "b", "b*"}, fillAndStroke);
    on({"S", "s"}, stroke);
    on({"n"}, endPath);
    on({"Tm"}, firstTextMatrix);
    on({"Tj", "TJ", "'", "\""}, recordTextOrigin);
    on({"RG", "G", "K", "SC", "SCN"}, setStrokeColour);
    on({"rg", "g", "k", "sc", "scn"}, setFillColour);
}

// The stream's operations (`parsed` when its whole content parsed already,
// else parsed here into `holder`), while the bytes scanned stay within
// bounds. A stream that does not parse to its end is read up to a line
// before the damage (a few tries, each cutting back one more line).
const std::vector<ContentOperation>* operationsOf(ScanState& s, const QByteArray& content,
                                                  const std::vector<ContentOperation>* parsedAlready,
                                                  std::optional<std::vector<ContentOperation>>& holder)
{
    // A stream over the budget is skipped whole and not counted: after 10 MB a 7 MB form is
    // refused, yet a later one of 5 MB is still read.
    if (s.scannedBytes + content.size() > maxScannedBytes)
        return nullptr;
    s.scannedBytes += content.size();
    if (parsedAlready)
        return parsedAlready;
    auto parsed = ContentOperation::parse(content);
    qsizetype end = content.size();
    for (int tries = 0; !parsed.ok() && end > 0 && tries < 16; ++tries) {
        // Searching from before the last cut finds an earlier line break each time: with breaks at
        // 40 and 90 of 100 bytes, the first 90 are tried, then the first 40. The loop's end > 0
        // keeps the start from being -1, which Qt takes as the last byte.
        end = content.lastIndexOf('\n', end - 1);
        if (end <= 0)
            break;
        parsed = ContentOperation::parse(content.left(end));
    }
    if (!parsed.ok())
        return nullptr;
    // The returned pointer leads into `holder`, which the caller must keep until the operations
    // have been read.
    holder = std::move(parsed).value();
    return &*holder;
}

QString hexOf(const Rgb& c)
{
    // Rounds, then clamps: 0.5 gives 128 (80 in hex), and 1.2 gives 306, cut to 255.
    auto channel = [](double v) { return int(std::clamp<long>(std::lround(v * 255), 0, 255)); };
    return QString::asprintf("#%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
}

} // namespace

std::optional<Result> scan(const QByteArray& content, const PdfObject& resources,
                           const std::optional<QTransform>& formMatrix, const std::optional<QRectF>& bbox)
{
    return scan(content, nullptr, resources, formMatrix, bbox);
}

std::optional<Result> scan(const QByteArray& content, const std::vector<ContentOperation>* parsed,
                           const PdfObject& resources, const std::optional<QTransform>& formMatrix,
                           const std::optional<QRectF>& bbox)
{
    // A missing or non-finite matrix counts as the identity, so it cannot spoil every position
    // derived from it.
    const QTransform base = formMatrix && finite(*formMatrix) ? *formMatrix : QTransform();
    ScanState s(base);
    s.resources = resources;
    listen(s);
    std::optional<std::vector<ContentOperation>> holder;
    // Content that cannot be read leaves the state empty, which the check below turns into no
    // result.
    if (const auto* operations = operationsOf(s, content, parsed, holder))
        s.reader.read(*operations);

    // Text set by Td alone (as MuPDF writes a text box) still says where its
    // lines stand.
    if (s.paints.empty() && s.lineSegments.empty() && !s.textMatrix && s.textOrigins.empty() && !s.minAlpha)
        return std::nullopt;
    Result r;
    r.paints = std::move(s.paints);
    r.textMatrix = s.textMatrix;
    if (s.firstStrokeColor)
        r.strokeColorHex = hexOf(*s.firstStrokeColor);
    r.lineSegments = std::move(s.lineSegments);
    r.curvedFillSubpaths = s.curvedFillSubpaths;
    r.minAlpha = s.minAlpha;
    r.textOrigins = std::move(s.textOrigins);
    // The upright bounds of the mapped box: a quarter turn makes 100 by 50 into 50 by 100.
    if (bbox)
        r.bbox = base.mapRect(*bbox);
    return r;
}

} // namespace davu::AppearanceRotationReader
