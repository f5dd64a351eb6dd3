#include "interchange/AppearanceRotationReader.h"

#include <cmath>

#include "pdfraw/ContentOperation.h"

namespace davu::AppearanceRotationReader {
namespace {

// A deeper save stack than any real appearance needs; pushes beyond it are dropped.
constexpr size_t maxSavedStates = 4096;
// Forms drawn inside forms: how deep they are followed, and how many bytes of
// content one read looks at in all.
constexpr int maxFormDepth = 8;
constexpr qsizetype maxScannedBytes = 16 * 1024 * 1024;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct ScanState {
    QTransform ctm;
    std::vector<QTransform> ctmStack;
    std::vector<QPointF> points;
    std::vector<QPointF> anchors;
    bool usedRe = false;
    std::vector<PaintCapture> paints;
    std::optional<QTransform> textMatrix;
    bool insideText = false;
    QTransform formMatrix;
    QTransform tm;
    QTransform tlm;
    double leading = 0;
    std::vector<QPointF> textOrigins;
    std::optional<Rgb> strokeColor;
    std::optional<Rgb> firstStrokeColor;
    std::optional<Rgb> fillColor;
    std::vector<std::pair<size_t, size_t>> subpathStarts;
    std::optional<QPointF> subStart;
    int subSegments = 0;
    bool subCurved = false;
    std::optional<std::pair<QPointF, QPointF>> subLastLine;
    std::vector<std::pair<QPointF, QPointF>> pendingSingleLines;
    int pendingClosedCurves = 0;
    std::vector<LineSegment> lineSegments;
    int curvedFillSubpaths = 0;
    PdfObject resources;
    std::optional<double> minAlpha;
    std::vector<PdfObject> openForms; // Form XObjects being scanned, outermost first
    qsizetype scannedBytes = 0;
};

void scanContent(ScanState& s, const QByteArray& content);

bool finite(const QTransform& m)
{
    return std::isfinite(m.m11()) && std::isfinite(m.m12()) && std::isfinite(m.m21()) && std::isfinite(m.m22())
           && std::isfinite(m.dx()) && std::isfinite(m.dy());
}

// The last n operands as numbers, in operand order; nothing unless all n are
// finite numbers.
std::optional<std::vector<double>> popNumbers(const ContentOperation& op, size_t n)
{
    if (op.operands.size() < n)
        return std::nullopt;
    std::vector<double> out;
    out.reserve(n);
    for (size_t i = op.operands.size() - n; i < op.operands.size(); ++i) {
        const std::optional<double> v = op.operands[i].numberValue();
        if (!v)
            return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

void addPoint(ScanState& s, const QPointF& p)
{
    s.points.push_back(p);
    s.anchors.push_back(p);
}

void finishSubpath(ScanState& s, bool closing)
{
    if (s.subSegments == 1 && !s.subCurved) {
        if (s.subLastLine)
            s.pendingSingleLines.push_back(*s.subLastLine);
    } else if (s.subCurved && (closing || s.subSegments > 2)) {
        ++s.pendingClosedCurves;
    }
    s.subStart.reset();
    s.subSegments = 0;
    s.subCurved = false;
    s.subLastLine.reset();
}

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
    if (corners.size() == 5 && corners.front() == corners.back())
        corners.pop_back();
    if (corners.size() != 4)
        return std::nullopt;
    auto len = [](QPointF v) { return std::hypot(v.x(), v.y()); };
    const double a = len(corners[1] - corners[0]), b = len(corners[2] - corners[1]);
    const double shortSide = std::min(a, b), longSide = std::max(a, b);
    if (!(shortSide <= 3) || !(longSide >= 4 * shortSide) || !(longSide > 1))
        return std::nullopt;
    if (a >= b)
        return std::make_pair((corners[0] + corners[3]) / 2, (corners[1] + corners[2]) / 2);
    return std::make_pair((corners[0] + corners[1]) / 2, (corners[3] + corners[2]) / 2);
}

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

void paint(ScanState& s, const QString& op)
{
    finishSubpath(s, false);
    if (!s.points.empty()) {
        PaintCapture capture{op, s.anchors, s.points, s.usedRe, s.ctm, s.subpathStarts, std::nullopt};
        if (op != QLatin1String("S") && s.fillColor)
            capture.fillColorHex = hexOf(*s.fillColor);
        if (op == QLatin1String("f") && !s.usedRe)
            for (size_t i = 0; i < s.subpathStarts.size(); ++i) {
                const size_t end = i + 1 < s.subpathStarts.size() ? s.subpathStarts[i + 1].first : s.anchors.size();
                if (auto line = thinQuadCentreLine(s.anchors, s.subpathStarts[i].first, end))
                    s.lineSegments.push_back(LineSegment{line->first, line->second, s.ctm});
            }
        s.paints.push_back(std::move(capture));
    }
    if (op != QLatin1String("f"))
        for (const auto& line : s.pendingSingleLines)
            s.lineSegments.push_back(LineSegment{line.first, line.second, s.ctm});
    if (op != QLatin1String("S"))
        s.curvedFillSubpaths += s.pendingClosedCurves;
    if (op != QLatin1String("f") && !s.firstStrokeColor)
        s.firstStrokeColor = s.strokeColor;
    resetPath(s);
}

void recordTextOrigin(ScanState& s)
{
    s.textOrigins.push_back((s.tm * s.ctm).map(QPointF(0, 0)));
}

void nextLine(ScanState& s)
{
    s.tlm = QTransform::fromTranslate(0, -s.leading) * s.tlm;
    s.tm = s.tlm;
}

void setState(ScanState& s, const ContentOperation& op)
{
    if (op.operands.empty() || !op.operands.back().isName())
        return;
    const QString name = QString::fromStdString(op.operands.back().name());
    const PdfObject gs = s.resources.get(u"ExtGState").get(name);
    for (const char16_t* key : {u"ca", u"CA"}) {
        const std::optional<double> v = gs.get(QStringView(key)).toNumber();
        if (v && *v > 0.02 && *v < 0.999)
            s.minAlpha = std::min(s.minAlpha.value_or(1.0), *v);
    }
}

// Our own appearances are recorded drawings placed as a Form XObject inside
// the appearance stream, so a Form that the appearance draws is read as if
// its content stood in place, under its /Matrix and with its own resources.
void drawForm(ScanState& s, const ContentOperation& op)
{
    if (op.operands.empty() || !op.operands.back().isName() || int(s.openForms.size()) >= maxFormDepth)
        return;
    const PdfObject form = s.resources.get(u"XObject").get(QString::fromStdString(op.operands.back().name()));
    if (!form.isStream() || form.get(u"Subtype").toName() != QStringLiteral("Form"))
        return;
    for (const PdfObject& open : s.openForms)
        if (open.sameObject(form))
            return;
    PdfResult<PdfStreamData> data = form.streamData(maxScannedBytes - s.scannedBytes);
    if (!data.ok() || data.value().imageEncoded)
        return;
    const QTransform savedCtm = s.ctm;
    const PdfObject savedResources = s.resources;
    const std::vector<QTransform> savedStack = s.ctmStack;
    if (const auto m = form.get(u"Matrix").toMatrix(); m && finite(*m * s.ctm))
        s.ctm = *m * s.ctm;
    const PdfObject own = form.get(u"Resources");
    if (own.isDictionary())
        s.resources = own;
    s.openForms.push_back(form);
    scanContent(s, data.value().data);
    s.openForms.pop_back();
    s.ctm = savedCtm;
    s.resources = savedResources;
    s.ctmStack = savedStack;
}

void run(ScanState& s, const ContentOperation& op)
{
    const std::string& n = op.name;
    auto nums = [&](size_t count) { return popNumbers(op, count); };
    if (n == "q") {
        if (s.ctmStack.size() < maxSavedStates)
            s.ctmStack.push_back(s.ctm);
    } else if (n == "Q") {
        if (s.ctmStack.empty()) {
            s.ctm = QTransform();
        } else {
            s.ctm = s.ctmStack.back();
            s.ctmStack.pop_back();
        }
    } else if (n == "gs") {
        setState(s, op);
    } else if (n == "Do") {
        drawForm(s, op);
    } else if (n == "cm") {
        if (auto v = nums(6)) {
            const QTransform next = QTransform((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4], (*v)[5]) * s.ctm;
            if (finite(next))
                s.ctm = next;
        }
    } else if (n == "m") {
        if (auto v = nums(2)) {
            finishSubpath(s, false);
            s.subStart = QPointF((*v)[0], (*v)[1]);
            beginSubpath(s);
            addPoint(s, *s.subStart);
        }
    } else if (n == "l") {
        if (auto v = nums(2)) {
            const QPointF p((*v)[0], (*v)[1]);
            if (!s.anchors.empty())
                s.subLastLine = std::make_pair(s.anchors.back(), p);
            ++s.subSegments;
            addPoint(s, p);
        }
    } else if (n == "h") {
        finishSubpath(s, true);
    } else if (n == "c") {
        if (auto v = nums(6)) {
            s.points.push_back(QPointF((*v)[0], (*v)[1]));
            s.points.push_back(QPointF((*v)[2], (*v)[3]));
            ++s.subSegments;
            s.subCurved = true;
            addPoint(s, QPointF((*v)[4], (*v)[5]));
        }
    } else if (n == "v" || n == "y") {
        if (auto v = nums(4)) {
            s.points.push_back(QPointF((*v)[0], (*v)[1]));
            ++s.subSegments;
            s.subCurved = true;
            addPoint(s, QPointF((*v)[2], (*v)[3]));
        }
    } else if (n == "re") {
        if (auto v = nums(4)) {
            const double x = (*v)[0], y = (*v)[1], w = (*v)[2], h = (*v)[3];
            finishSubpath(s, false);
            beginSubpath(s);
            addPoint(s, QPointF(x, y));
            addPoint(s, QPointF(x + w, y));
            addPoint(s, QPointF(x + w, y + h));
            addPoint(s, QPointF(x, y + h));
            s.usedRe = true;
        }
    } else if (n == "f" || n == "F" || n == "f*") {
        paint(s, QStringLiteral("f"));
    } else if (n == "B" || n == "B*" || n == "b" || n == "b*") {
        paint(s, QStringLiteral("B"));
    } else if (n == "S" || n == "s") {
        paint(s, QStringLiteral("S"));
    } else if (n == "n") {
        resetPath(s);
    } else if (n == "BT") {
        s.insideText = true;
        s.tm = s.tlm = QTransform();
    } else if (n == "ET") {
        s.insideText = false;
    } else if (n == "Tm") {
        if (auto v = nums(6)) {
            const QTransform m((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4], (*v)[5]);
            if (s.insideText && !s.textMatrix)
                s.textMatrix = m;
            s.tm = s.tlm = m;
        }
    } else if (n == "Td" || n == "TD") {
        if (auto v = nums(2)) {
            if (n == "TD")
                s.leading = -(*v)[1];
            s.tlm = QTransform::fromTranslate((*v)[0], (*v)[1]) * s.tlm;
            s.tm = s.tlm;
        }
    } else if (n == "TL") {
        if (auto v = nums(1))
            s.leading = (*v)[0];
    } else if (n == "T*") {
        nextLine(s);
    } else if (n == "Tj" || n == "TJ") {
        recordTextOrigin(s);
    } else if (n == "'" || n == "\"") {
        nextLine(s);
        recordTextOrigin(s);
    } else if (n == "RG") {
        if (auto v = nums(3))
            s.strokeColor = Rgb{(*v)[0], (*v)[1], (*v)[2]};
    } else if (n == "G") {
        if (auto v = nums(1))
            s.strokeColor = Rgb{(*v)[0], (*v)[0], (*v)[0]};
    } else if (n == "K") {
        if (auto v = nums(4)) {
            const double k = 1 - (*v)[3];
            s.strokeColor = Rgb{(1 - (*v)[0]) * k, (1 - (*v)[1]) * k, (1 - (*v)[2]) * k};
        }
    } else if (n == "rg") {
        if (auto v = nums(3))
            s.fillColor = Rgb{(*v)[0], (*v)[1], (*v)[2]};
    } else if (n == "g") {
        if (auto v = nums(1))
            s.fillColor = Rgb{(*v)[0], (*v)[0], (*v)[0]};
    } else if (n == "k") {
        if (auto v = nums(4)) {
            const double k = 1 - (*v)[3];
            s.fillColor = Rgb{(1 - (*v)[0]) * k, (1 - (*v)[1]) * k, (1 - (*v)[2]) * k};
        }
    } else if (n == "sc" || n == "scn") {
        if (auto v = nums(3)) {
            bool inRange = true;
            for (double c : *v)
                inRange = inRange && c >= 0 && c <= 1;
            if (inRange)
                s.fillColor = Rgb{(*v)[0], (*v)[1], (*v)[2]};
        }
    } else if (n == "SC" || n == "SCN") {
        if (auto v = nums(3)) {
            bool inRange = true;
            for (double c : *v)
                inRange = inRange && c >= 0 && c <= 1;
            if (inRange)
                s.strokeColor = Rgb{(*v)[0], (*v)[1], (*v)[2]};
        }
    }
}

void scanContent(ScanState& s, const QByteArray& content)
{
    if (s.scannedBytes + content.size() > maxScannedBytes)
        return;
    s.scannedBytes += content.size();
    // A stream that does not parse to its end is read up to a line before
    // the damage (a few tries, each cutting back one more line).
    auto parsed = ContentOperation::parse(content);
    qsizetype end = content.size();
    for (int tries = 0; !parsed.ok() && end > 0 && tries < 16; ++tries) {
        end = content.lastIndexOf('\n', end - 1);
        if (end <= 0)
            break;
        parsed = ContentOperation::parse(content.left(end));
    }
    if (parsed.ok())
        for (const ContentOperation& op : parsed.value())
            run(s, op);
}

QString hexOf(const Rgb& c)
{
    auto channel = [](double v) { return int(std::clamp<long>(std::lround(v * 255), 0, 255)); };
    return QString::asprintf("#%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
}

} // namespace

std::optional<Result> scan(const QByteArray& content, const PdfObject& resources,
                           const std::optional<QTransform>& formMatrix, const std::optional<QRectF>& bbox)
{
    ScanState s;
    s.resources = resources;
    if (formMatrix && finite(*formMatrix))
        s.ctm = s.formMatrix = *formMatrix;
    scanContent(s, content);

    if (s.paints.empty() && s.lineSegments.empty() && !s.textMatrix && !s.minAlpha)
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
    if (bbox)
        r.bbox = s.formMatrix.mapRect(*bbox);
    return r;
}

} // namespace davu::AppearanceRotationReader
