/*
 * Interprets a content stream's operators to gather the polygons its paths paint. The reader calls
 * back for each operation, which is sorted by kind: state operators change the paint state, path
 * operators build up the current path, and painting operators hand that path on. A form drawn
 * inside the stream goes through the same reader, with the scan's own path, resources and flags
 * set aside meanwhile. Two flags tell the outcomes apart: a failure discards the whole result,
 * while the unbounded mark keeps the polygons but records that something else may be painted
 * anywhere.
 */
#include "interchange/AppearancePaintScan.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "interchange/AppearanceLookupScope.h"
#include "interchange/AppearanceRotationReader.h"

namespace davu {

using Subpath = AppearancePaintScan::Subpath;
using Segment = AppearancePaintScan::Segment;

// The operators the scan acts on, by kind: the state, the path, painting
// it, and the rest (handle tells the kinds apart by their order here).
enum class AppearancePaintScan::Op {
    // The order is load-bearing: strokeColour, clip and closeFillStroke must stay the last of
    // their groups, since handle compares against them. A kind put in the wrong group would reach
    // a switch whose default silently ignores it.
    save,
    restore,
    state,
    width,
    join,
    dash,
    fillSpace,
    strokeSpace,
    fillDevice,
    strokeDevice,
    fillColour,
    strokeColour,
    move,
    line,
    curve,
    curveFromCurrent,
    curveToEnd,
    close,
    rectangle,
    clip,
    endPath,
    fill,
    stroke,
    closeStroke,
    fillStroke,
    closeFillStroke,
    showText,
    endText,
    drawObject,
};

// Operators the scan treats alike share a kind. Where the fill rule matters, paintPath looks at
// the operator's name again to tell the starred form from the plain one.
const std::unordered_map<std::string, AppearancePaintScan::Op>& AppearancePaintScan::operators()
{
    static const std::unordered_map<std::string, Op> table = {
        {"q", Op::save},
        {"Q", Op::restore},
        {"gs", Op::state},
        {"w", Op::width},
        {"j", Op::join},
        {"d", Op::dash},
        {"cs", Op::fillSpace},
        {"CS", Op::strokeSpace},
        {"g", Op::fillDevice},
        {"rg", Op::fillDevice},
        {"k", Op::fillDevice},
        {"G", Op::strokeDevice},
        {"RG", Op::strokeDevice},
        {"K", Op::strokeDevice},
        {"sc", Op::fillColour},
        {"scn", Op::fillColour},
        {"SC", Op::strokeColour},
        {"SCN", Op::strokeColour},
        {"m", Op::move},
        {"l", Op::line},
        {"c", Op::curve},
        {"v", Op::curveFromCurrent},
        {"y", Op::curveToEnd},
        {"h", Op::close},
        {"re", Op::rectangle},
        {"W", Op::clip},
        {"W*", Op::clip},
        {"n", Op::endPath},
        {"f", Op::fill},
        {"F", Op::fill},
        {"f*", Op::fill},
        {"S", Op::stroke},
        {"s", Op::closeStroke},
        {"B", Op::fillStroke},
        {"B*", Op::fillStroke},
        {"b", Op::closeFillStroke},
        {"b*", Op::closeFillStroke},
        {"Tj", Op::showText},
        {"TJ", Op::showText},
        {"'", Op::showText},
        {"\"", Op::showText},
        {"ET", Op::endText},
        {"Do", Op::drawObject},
    };
    return table;
}

namespace {

// The current point, where a segment drawn now starts.
QPointF currentPoint(const Subpath& sub)
{
    return sub.segments.empty() ? sub.start : sub.segments.back().to;
}

// The abbreviated names count as well as the full ones. A name accepted here is not looked up in
// the resources.
bool isDeviceSpace(const QString& name)
{
    return name == QLatin1String("DeviceGray") || name == QLatin1String("DeviceRGB")
           || name == QLatin1String("DeviceCMYK") || name == QLatin1String("G") || name == QLatin1String("RGB")
           || name == QLatin1String("CMYK");
}

} // namespace

AppearancePaintScan::AppearancePaintScan(const PdfObject& resources, const QTransform& toPixels, const QTransform& base,
                                         bool exactFrame)
    : m_resources(resources), m_toPixels(toPixels), m_reader(base), m_exactFrame(exactFrame)
{
    // Called for its effect alone: it sets up the paint state in the reader before the first
    // operation, so that saves and restores carry it along.
    m_reader.callerState<PaintState>();
}

std::optional<std::vector<AppearanceCoverage::Polygon>> AppearancePaintScan::run(const std::vector<ContentOperation>& operations)
{
    // The failure latches: once an operation fails, later ones no longer reach handle, so they
    // cannot change the state or add polygons.
    m_reader.onOthers([this](const ContentOperation& op) {
        if (!m_failed && !handle(op))
            m_failed = true;
    });
    m_reader.read(operations);
    if (m_failed)
        return std::nullopt;
    // An empty list means that nothing was surely covered, which differs from the failure above.
    // The list is moved out, so a scan object serves one run.
    return std::move(m_painted);
}

bool AppearancePaintScan::handle(const ContentOperation& op)
{
    const auto found = operators().find(op.name);
    if (found == operators().end()) {
        // Operators that paint nothing; any other (a shading, an inline
        // image, one not known) may paint anywhere.
        static const std::unordered_set<std::string> quiet{"cm", "J",   "M",   "ri",  "i",  "BT", "Tc", "Tw",
                                                           "Tz", "TL",  "Tf",  "Tr",  "Ts", "Td", "TD", "Tm",
                                                           "T*", "BMC", "BDC", "EMC", "MP", "DP", "BX", "EX"};
        // The miter limit is taken here although M is among the quiet operators. Without a number
        // the old limit stays and the scan goes on, whereas w without a number fails it.
        if (op.name == "M")
            if (const auto v = op.lastNumbers(1))
                state().miterLimit = (*v)[0];
        if (!quiet.contains(op.name))
            m_unbounded = true;
        return true;
    }
    const Op kind = found->second;
    if (kind <= Op::strokeColour)
        return setStateOf(kind, op);
    if (kind <= Op::clip)
        return buildPath(kind, op);
    // From here on nothing can fail the scan directly; what these kinds cannot follow only marks
    // it unbounded.
    if (kind <= Op::closeFillStroke)
        paintPath(kind, op);
    else
        handleOther(kind, op);
    return true;
}

bool AppearancePaintScan::setStateOf(Op kind, const ContentOperation& op)
{
    switch (kind) {
    case Op::save:
        // The reader holds the stack of states, so only the depth is checked: a depth equal to the
        // limit passes, one beyond it fails the scan.
        return m_reader.saveDepth() <= int64_t(ContentStreamReader::maxSavedStates);
    case Op::restore:
        return true;
    case Op::state:
        return setState(op);
    case Op::width:
        if (const auto v = op.lastNumbers(1)) {
            state().lineWidth = (*v)[0];
            return true;
        }
        return false;
    case Op::join:
        if (const auto v = op.lastNumbers(1)) {
            state().lineJoin = int((*v)[0]);
            return true;
        }
        return false;
    case Op::dash:
        // The operands are the array and then the phase, so the array is second from the end. "[3
        // 2] 0 d" sets dashed, "[] 0 d" gives a solid line again.
        if (op.operands.size() < 2 || !op.operands[op.operands.size() - 2].isArray())
            return false;
        state().dashed = !op.operands[op.operands.size() - 2].array().empty();
        return true;
    case Op::fillSpace:
    case Op::strokeSpace:
        return setColourSpace(op, kind == Op::fillSpace);
    // These operators choose a device colour space along with the colour, so a pattern set earlier
    // no longer applies.
    case Op::fillDevice:
        state().fillPattern = false;
        return true;
    case Op::strokeDevice:
        state().strokePattern = false;
        return true;
    // Numbers alone leave the pattern flag as it was; clearing it is left to the operators that
    // choose a colour space.
    case Op::fillColour:
    case Op::strokeColour:
        // A pattern is named by the last operand.
        if (!op.operands.empty() && op.operands.back().isName())
            (kind == Op::fillColour ? state().fillPattern : state().strokePattern) = true;
        return true;
    default:
        return true;
    }
}

bool AppearancePaintScan::buildPath(Op kind, const ContentOperation& op)
{
    switch (kind) {
    case Op::move: {
        const auto v = op.lastNumbers(2);
        if (!v)
            return false;
        if (!m_path.empty() && !m_path.back().closed && m_path.back().segments.empty())
            m_path.pop_back(); // a second move replaces the first
        m_path.push_back(Subpath{{}, QPointF((*v)[0], (*v)[1]), false});
        return true;
    }
    case Op::line: {
        const auto v = op.lastNumbers(2);
        Subpath* sub = open();
        // A segment needs an open subpath. Straight after h or re there is none until the next m,
        // so a line there fails the scan.
        if (!v || !sub)
            return false;
        sub->segments.push_back(Segment{currentPoint(*sub), QPointF((*v)[0], (*v)[1])});
        return true;
    }
    case Op::curve:
    case Op::curveFromCurrent:
    case Op::curveToEnd: {
        // The end point is the last pair in all three forms. From (0,0), "10 20 30 0 v" takes
        // (0,0) and (10,20) as control points, while "10 20 30 0 y" takes (10,20) and (30,0); both
        // end at (30,0).
        const size_t count = kind == Op::curve ? 6 : 4;
        const auto v = op.lastNumbers(count);
        Subpath* sub = open();
        if (!v || !sub)
            return false;
        const QPointF from = currentPoint(*sub);
        Segment s{from, QPointF((*v)[count - 2], (*v)[count - 1]), true};
        if (kind == Op::curve) {
            s.control1 = QPointF((*v)[0], (*v)[1]);
            s.control2 = QPointF((*v)[2], (*v)[3]);
        } else if (kind == Op::curveFromCurrent) {
            s.control1 = from;
            s.control2 = QPointF((*v)[0], (*v)[1]);
        } else {
            s.control1 = QPointF((*v)[0], (*v)[1]);
            s.control2 = s.to;
        }
        sub->segments.push_back(s);
        return true;
    }
    case Op::close:
        // With no open subpath this does nothing. Otherwise only the flag is set: no segment back
        // to the start is added, so whoever reads the path must supply that side.
        if (Subpath* sub = open())
            sub->closed = true;
        return true;
    case Op::rectangle: {
        const auto v = op.lastNumbers(4);
        if (!v)
            return false;
        const double x = (*v)[0], y = (*v)[1], w = (*v)[2], h = (*v)[3];
        // A move with no segments after it draws nothing, so the rectangle replaces it, as a
        // second move would.
        if (!m_path.empty() && !m_path.back().closed && m_path.back().segments.empty())
            m_path.pop_back();
        // "10 20 30 5 re" gives (10,20), (40,20), (40,25), (10,25) and a fourth segment back to
        // the start. A negative width or height is kept as it is and turns the corners the other
        // way round.
        const QPointF a(x, y), b(x + w, y), c(x + w, y + h), d(x, y + h);
        m_path.push_back(Subpath{{Segment{a, b}, Segment{b, c}, Segment{c, d}, Segment{d, a}}, a, true});
        return true;
    }
    case Op::clip:
        // A clip takes effect only after the operator that ends the path has painted, so here it
        // is just noted.
        m_clipPending = true;
        return true;
    default:
        return true;
    }
}

void AppearancePaintScan::paintPath(Op kind, const ContentOperation& op)
{
    switch (kind) {
    // Path painting: what each paints, and whether it closes the last
    // subpath first. A lone convex subpath is covered by either winding rule.
    case Op::endPath:
        // The flags say fill, stroke and close first, in that order. The n operator paints nothing
        // but still ends the path, commonly to make it a clip, so it goes the same way as the
        // others.
        paint(false, false, false);
        return;
    case Op::fill:
        // Only the starred name selects the even-odd rule; f and F both use the nonzero winding
        // rule.
        paint(true, false, false, op.name == "f*");
        return;
    case Op::stroke:
        paint(false, true, false);
        return;
    case Op::closeStroke:
        paint(false, true, true);
        return;
    case Op::fillStroke:
        paint(true, true, false, op.name == "B*");
        return;
    case Op::closeFillStroke:
        paint(true, true, true, op.name == "b*");
        return;
    default:
        return;
    }
}

void AppearancePaintScan::handleOther(Op kind, const ContentOperation& op)
{
    switch (kind) {
    // Text drawn in a clipping mode clips what follows its text object.
    case Op::showText:
        // Glyph outlines are not followed, so text adds no polygons and may paint anywhere.
        m_unbounded = true;
        // Modes 4 to 7 add the glyphs to the clip, which comes into force only at ET, so the fact
        // is remembered until then.
        if (m_reader.state().text.renderMode >= 4)
            m_textClips = true;
        return;
    case Op::drawObject:
        drawForm(op);
        return;
    case Op::endText:
        // The renderer clips with text in a layer of its own, which can
        // take alpha from what was painted before.
        if (m_textClips) {
            // The clipped mark belongs to the graphics state, so a later Q can end it. The
            // polygons dropped below do not come back, even those gathered before the matching q.
            state().clipped = true;
            m_painted.clear();
            m_deferred.clear();
        }
        m_textClips = false;
        return;
    default:
        return;
    }
}

// Gives the subpath that new segments may join, or null when there is none or the last is closed.
// The pointer goes into m_path, so it must not be held across adding or removing subpaths.
Subpath* AppearancePaintScan::open()
{
    if (m_path.empty() || m_path.back().closed)
        return nullptr;
    return &m_path.back();
}

// Applies the entries of a named graphics state dictionary. A missing dictionary or a malformed
// entry among those read fails the scan, because the width, dash or opacity would then be unknown;
// keys not named here are passed over.
bool AppearancePaintScan::setState(const ContentOperation& op)
{
    if (op.operands.empty() || !op.operands.back().isName())
        return false;
    const PdfObject gs = m_resources.get(u"ExtGState").get(QString::fromStdString(op.operands.back().name()));
    if (!gs.isDictionary())
        return false;
    for (const QString& key : gs.keys()) {
        const PdfObject value = gs.get(key);
        if (key == QLatin1String("LW")) {
            const std::optional<double> width = value.toNumber();
            if (!width)
                return false;
            state().lineWidth = *width;
        } else if (key == QLatin1String("ML")) {
            const std::optional<double> limit = value.toNumber();
            if (!limit)
                return false;
            state().miterLimit = *limit;
        } else if (key == QLatin1String("LJ")) {
            const std::optional<qint64> join = value.toInteger();
            if (!join)
                return false;
            state().lineJoin = int(*join);
        } else if (key == QLatin1String("D")) {
            // The entry wraps the dash pattern and its phase in one array: [[3 2] 0] is dashed,
            // [[] 0] is solid.
            const PdfObject pattern = value.at(0);
            if (!value.isArray() || !pattern.isArray())
                return false;
            state().dashed = pattern.size() > 0;
        } else if (key == QLatin1String("CA") || key == QLatin1String("ca")) {
            // CA governs strokes and ca fills. Only full alpha counts as opaque: 1 does, 0.99 does
            // not.
            const std::optional<double> alpha = value.toNumber();
            if (!alpha)
                return false;
            (key == QLatin1String("CA") ? state().strokeOpaque : state().fillOpaque) = *alpha >= 1;
        } else if (key == QLatin1String("SMask")) {
            // A soft mask can thin fills and strokes alike, so any value but None clears both
            // flags.
            if (value.toName() != QStringLiteral("None")) {
                state().fillOpaque = false;
                state().strokeOpaque = false;
            }
        }
    }
    return true;
}

bool AppearancePaintScan::setColourSpace(const ContentOperation& op, bool fill)
{
    if (op.operands.empty() || !op.operands.back().isName())
        return false;
    const QString name = QString::fromStdString(op.operands.back().name());
    bool pattern = name == QLatin1String("Pattern");
    if (!pattern && !isDeviceSpace(name)) {
        const PdfObject space = m_resources.get(u"ColorSpace").get(name);
        // A pattern space is either the bare name or an array starting with it, such as [/Pattern
        // /DeviceRGB], which also names an underlying space.
        pattern = space.toName() == QStringLiteral("Pattern") || space.at(0).toName() == QStringLiteral("Pattern");
    }
    (fill ? state().fillPattern : state().strokePattern) = pattern;
    return true;
}

// A form drawn with Do (writers share one appearance among annotations
// this way) counts what it paints inside its own box. What the scan does
// not follow only adds alpha: an image, a group, a form nested too deep.
void AppearancePaintScan::drawForm(const ContentOperation& op)
{
    // This also ends the recursion of a form that draws itself: four forms are read one inside
    // another, and the fifth only marks the scan unbounded.
    constexpr int deepestForm = 4;
    if (m_formDepth >= deepestForm || state().clipped || op.operands.empty() || !op.operands.back().isName()) {
        m_unbounded = true;
        return;
    }
    const PdfObject form = m_resources.get(u"XObject").get(QString::fromStdString(op.operands.back().name()));
    if (!form.isStream() || form.get(u"Subtype").toName() != QStringLiteral("Form")) {
        m_unbounded = true;
        return;
    }
    const std::optional<QRectF> box = form.get(u"BBox").toRect();
    const PdfObject matrixEntry = form.get(u"Matrix");
    // An absent Matrix means identity, while one that is present but unreadable leaves this empty
    // and the form is not read.
    const std::optional<QTransform> matrix = matrixEntry.isNull() ? QTransform() : matrixEntry.toMatrix();
    const PdfObject resources = form.get(u"Resources");
    if (!box || !matrix || (!resources.isNull() && !resources.isDictionary())) {
        m_unbounded = true;
        return;
    }
    // Holding this shared pointer keeps the operations alive during readForm, even when nested
    // forms push the stream out of the scope's small cache.
    const std::shared_ptr<const AppearanceLookupScope::Parsed> data =
        AppearanceLookupScope::parsed(form, AppearanceRotationReader::maxStreamBytes);
    if (!data || !data->operations) {
        m_unbounded = true;
        return;
    }
    // Qt applies the left factor first: the form's own matrix, then the transform at the Do, then
    // the one to pixels. A form shifted by 10 under a doubling transform thus lands 20 further
    // along before the step to pixels.
    const QTransform formToPixels = *matrix * m_reader.ctm() * m_toPixels;
    // The form's own state: it starts with the state at its Do and leaves
    // it as it was; what it paints counts inside its box.
    // The reader keeps the paint state as it keeps the rest of the
    // graphics state.
    const PdfObject outerResources = m_resources;
    // The form starts with an empty path, and the caller's unfinished one is put back afterwards.
    std::vector<Subpath> outerPath;
    std::swap(outerPath, m_path);
    // Saved so that a W or clipping text left pending inside the form cannot affect what the
    // caller draws next.
    const bool outerClipPending = m_clipPending, outerTextClips = m_textClips;
    if (resources.isDictionary())
        m_resources = resources;
    // The corners are mapped one by one rather than as a bounding rectangle, so a turned box keeps
    // its true outline. Each nested form adds its box to those around it.
    m_formClips.push_back({formToPixels.map(box->topLeft()), formToPixels.map(box->topRight()),
                           formToPixels.map(box->bottomRight()), formToPixels.map(box->bottomLeft())});
    ++m_formDepth;
    m_reader.readForm(*data->operations, *matrix);
    --m_formDepth;
    m_formClips.pop_back();
    // Names after the Do must resolve in the caller's resources again. A form without resources of
    // its own was read with the caller's.
    m_resources = outerResources;
    m_path = std::move(outerPath);
    m_clipPending = outerClipPending;
    m_textClips = outerTextClips;
}

} // namespace davu
