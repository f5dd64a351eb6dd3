/*
 * Finds the single blend mode an annotation's appearance is painted with, and converts between PDF
 * blend mode names and BlendMode. A cheap look through the resources comes first; only when they
 * name a mode other than normal is the content parsed and its operators followed, into nested
 * forms too. The scan notes the mode in force at each paint and gives up on a single answer once
 * two paints differ. Mixed, undrawable or absent modes all come out as normal.
 */
#include "interchange/AppearanceBlendMode.h"

#include "interchange/AppearanceLookupScope.h"
#include "interchange/NormalAppearance.h"
#include "pdfraw/ContentStreamReader.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"

#include <array>
#include <vector>

namespace davu::AppearanceBlendMode {
namespace {

// The appearance itself counts as one level in the scan, so at most seven forms are followed
// inside one another.
constexpr int maxFormDepth = 8;
// One budget for the whole scan, not per stream: after a 10 MiB appearance, its forms have 6 MiB
// left. A form drawn twice is charged twice.
constexpr qsizetype maxScannedBytes = 16 * 1024 * 1024;

// Used in both directions. The count in the type must match the rows: with fewer rows the
// remaining entries would hold a null text.
constexpr std::array<std::pair<const char*, BlendMode>, 13> names{{
    {"Normal", BlendMode::normal},
    {"Compatible", BlendMode::normal},
    {"Multiply", BlendMode::multiply},
    {"Screen", BlendMode::screen},
    {"Overlay", BlendMode::overlay},
    {"Darken", BlendMode::darken},
    {"Lighten", BlendMode::lighten},
    {"ColorDodge", BlendMode::colorDodge},
    {"ColorBurn", BlendMode::colorBurn},
    {"HardLight", BlendMode::hardLight},
    {"SoftLight", BlendMode::softLight},
    {"Difference", BlendMode::difference},
    {"Exclusion", BlendMode::exclusion},
}};

std::optional<BlendMode> fromName(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    for (const auto& [text, mode] : names)
        if (*name == QLatin1String(text))
            return mode;
    return std::nullopt;
}

// Whether a graphics state of these resources names a blend mode other
// than normal (one that cannot be drawn included: the scan decides).
bool statesNameBlendMode(const PdfObject& resources)
{
    const PdfObject states = resources.get(u"ExtGState");
    const QStringList keys = states.keys();
    for (const QString& key : keys) {
        const PdfObject mode = states.get(key).get(u"BM");
        if (!mode.isNull() && fromPdf(mode) != BlendMode::normal)
            return true;
    }
    return false;
}

// The same of the appearance's resources or of a form drawn in them: most
// appearances name none and need not be parsed.
bool namesBlendMode(const PdfObject& resources)
{
    if (!resources.isDictionary())
        return false;
    if (statesNameBlendMode(resources))
        return true;
    bool found = false;
    forEachXObject(
        resources,
        [&found](const PdfXObjectVisit& visit) {
            // Each visit overwrites found, so the walk has to end at the first hit, which is what
            // the false result asks for; a later plain form would otherwise erase it.
            found = visit.isForm && statesNameBlendMode(visit.object.get(u"Resources"));
            return !found;
        },
        maxFormDepth);
    return found;
}

// The mode in force, kept in the reader's graphics state so that q, Q and
// forms save and restore it with the rest; none: a mode that cannot be drawn.
struct BlendState {
    std::optional<BlendMode> mode = BlendMode::normal;
};

struct Scan {
    ContentStreamReader reader;
    PdfObject resources;
    // Two levels of none: the outer one means nothing has been painted yet, the inner one that
    // something was painted in a mode that cannot be drawn.
    std::optional<std::optional<BlendMode>> painted; // the mode of the paints so far
    bool mixed = false;
    std::vector<PdfObject> openForms;
    qsizetype scannedBytes = 0;

    // Fetched anew at each use, because the state in force changes with every q, Q and form.
    std::optional<BlendMode>& current() { return reader.callerState<BlendState>().mode; }
};

// Compares each paint with the first. A fill under Multiply followed by a stroke under Normal sets
// mixed, which is never cleared; setting a mode without painting has no effect.
void paintedWith(Scan& s)
{
    if (!s.painted)
        s.painted = s.current();
    else if (*s.painted != s.current())
        s.mixed = true;
}

void readOperations(Scan& s, const PdfObject& stream, const std::optional<QTransform>& formMatrix);

void setState(Scan& s, const ContentOperation& op)
{
    if (op.operands.empty() || !op.operands.back().isName())
        return;
    const PdfObject state = s.resources.get(u"ExtGState").get(QString::fromStdString(op.operands.back().name()));
    const PdfObject mode = state.get(u"BM");
    // A state without BM leaves the mode alone, while an unknown name replaces it with none, so
    // that later paints are not credited to the previous mode.
    if (!mode.isNull())
        s.current() = fromPdf(mode);
}

void drawObject(Scan& s, const ContentOperation& op)
{
    if (op.operands.empty() || !op.operands.back().isName())
        return;
    const PdfObject object = s.resources.get(u"XObject").get(QString::fromStdString(op.operands.back().name()));
    const std::optional<QString> subtype = object.get(u"Subtype").toName();
    // An image is a paint in itself. A form is not: only what its own operators paint counts, so
    // an empty form changes nothing.
    if (subtype != QLatin1String("Form")) {
        if (subtype == QLatin1String("Image"))
            paintedWith(s);
        return;
    }
    if (int(s.openForms.size()) >= maxFormDepth)
        return;
    // A form that draws itself, directly or through another, would otherwise recurse until the
    // depth limit, so one that is still open is skipped.
    for (const PdfObject& open : s.openForms)
        if (open.sameObject(object))
            return;
    readOperations(s, object, object.get(u"Matrix").toMatrix().value_or(QTransform()));
}

// Runs one stream's operators through the shared reader. It calls itself through drawObject while
// the outer stream is still being read, so resources and openForms must be put back before it
// returns. A stream that cannot be parsed within the remaining budget adds no paints.
void readOperations(Scan& s, const PdfObject& stream, const std::optional<QTransform>& formMatrix)
{
    const std::shared_ptr<const AppearanceLookupScope::Parsed> data =
        AppearanceLookupScope::parsed(stream, maxScannedBytes - s.scannedBytes);
    if (!data || !data->operations)
        return;
    s.scannedBytes += data->content.size();
    const PdfObject outerResources = s.resources;
    const PdfObject own = stream.get(u"Resources");
    // A form without resources of its own looks names up in those of the stream that draws it.
    if (own.isDictionary())
        s.resources = own;
    s.openForms.push_back(stream);
    // Only the outermost stream is read plainly; nested ones go through readForm, so that a mode
    // set inside a form ends with it.
    if (s.openForms.size() == 1)
        s.reader.read(*data->operations);
    else
        s.reader.readForm(*data->operations, formMatrix.value_or(QTransform()));
    s.openForms.pop_back();
    s.resources = outerResources;
}

} // namespace

std::optional<BlendMode> fromPdf(const PdfObject& value)
{
    if (value.isName())
        return fromName(value.toName());
    // An array lists modes in order of preference, so the first known one wins: an unknown name
    // followed by Multiply gives multiply. No more than 16 entries are tried.
    for (int i = 0; i < value.size() && i < 16; ++i)
        if (const std::optional<BlendMode> mode = fromName(value.at(i).toName()))
            return mode;
    return std::nullopt;
}

// Compatible is read as normal but never written. A mode missing from the table is written as
// Normal.
QString pdfName(BlendMode mode)
{
    for (const auto& [text, known] : names)
        if (known == mode && QLatin1String(text) != QLatin1String("Compatible"))
            return QString::fromLatin1(text);
    return QStringLiteral("Normal");
}

// Expects a stream and gives normal for anything else. The handlers hold the scan by reference, so
// it must outlive the reading.
BlendMode readStream(const PdfObject& stream)
{
    if (!stream.isStream() || !namesBlendMode(stream.get(u"Resources")))
        return BlendMode::normal;
    Scan s;
    s.resources = stream.get(u"Resources");
    s.reader.on({"gs"}, [&s](const ContentOperation& op) { setState(s, op); });
    s.reader.on({"Do"}, [&s](const ContentOperation& op) { drawObject(s, op); });
    // The operators that put marks on the page: fills, strokes, shadings, text and inline images.
    // Images and forms drawn by name come through Do instead.
    s.reader.on({"f", "F", "f*", "B", "B*", "b", "b*", "S", "s", "sh", "Tj", "TJ", "'", "\"", "BI"},
                [&s](const ContentOperation&) { paintedWith(s); });
    readOperations(s, stream, std::nullopt);
    // The three ways to have no single drawable mode: paints that disagree, no paint at all, or
    // paints in an unknown mode.
    if (s.mixed || !s.painted || !*s.painted)
        return BlendMode::normal;
    return **s.painted;
}

// Other annotation types without an appearance reach readStream, which answers normal.
BlendMode read(const PdfAnnotation& annotation)
{
    const PdfObject normal = normalAppearance(annotation);
    // Readers draw a highlight that has no appearance over the text
    // multiplied, so that the words stay readable.
    if (normal.isNull() && annotation.type() == QLatin1String("Highlight"))
        return BlendMode::multiply;
    return readStream(normal);
}

} // namespace davu::AppearanceBlendMode
