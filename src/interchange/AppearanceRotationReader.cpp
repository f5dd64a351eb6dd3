/*
 * Finds the appearance stream that draws an annotation and hands its content to scan, together
 * with its resources, matrix and box. The stream comes from the annotation itself, or else from
 * the page's annotation entry whose rectangle and type match. An AppearanceLookupScope, when one
 * is current, supplies the page's entries in place of a fresh walk. mayFill is a lighter question
 * that looks through the operators for a fill, following nested forms, and leans towards yes in
 * doubt.
 */
#include "interchange/AppearanceRotationReader.h"

#include "interchange/AppearanceLookupScope.h"

#include <cmath>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"

namespace davu::AppearanceRotationReader {
namespace {

// The corners may come in either order: [100 50 0 0] gives the box at the origin, 100 wide and 50
// high. An entry that is no number counts as 0.
std::optional<QRectF> boxOf(const PdfObject& array)
{
    if (!array.isArray() || array.size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = array.at(i).toNumber().value_or(0);
    return QRectF(std::min(v[0], v[2]), std::min(v[1], v[3]), std::abs(v[2] - v[0]), std::abs(v[3] - v[1]));
}

std::optional<QTransform> matrixOf(const PdfObject& array)
{
    if (!array.isArray() || array.size() != 6)
        return std::nullopt;
    double v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = array.at(i).toNumber().value_or(0);
    // The six numbers are already in QTransform's order: two for the x axis, two for the y axis,
    // then the translation.
    return QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

bool near(const QRectF& a, const QRectF& b)
{
    // Position and size may differ by less than one unit each, since the two rectangles are read
    // along different ways and need not be equal to the last digit.
    return std::abs(a.x() - b.x()) < 1.0 && std::abs(a.y() - b.y()) < 1.0 && std::abs(a.width() - b.width()) < 1.0
           && std::abs(a.height() - b.height()) < 1.0;
}

} // namespace

std::vector<AppearanceEntry> appearanceEntries(const PdfPage& page)
{
    std::vector<AppearanceEntry> entries;
    const PdfObject annots = PdfObject::pageDictionary(page).get(u"Annots");
    if (!annots.isArray())
        return entries;
    for (int i = 0; i < annots.size(); ++i) {
        const PdfObject entry = annots.at(i);
        if (!entry.isDictionary())
            continue;
        // An N that is a dictionary of several states is passed over, as it names no single
        // stream.
        const PdfObject normal = entry.get(u"AP").get(u"N");
        if (!normal.isStream())
            continue;
        const std::optional<QRectF> rect = entry.get(u"Rect").toRect();
        if (rect)
            entries.push_back({*rect, entry.get(u"Subtype").toName(), normal});
    }
    return entries;
}

PdfObject findAppearanceStream(const PdfAnnotation& annotation, const PdfPage& page)
{
    // The annotation's own appearance, without walking the whole /Annots
    // array for each annotation of a crowded page.
    const PdfObject own = PdfObject::annotationDictionary(annotation).get(u"AP").get(u"N");
    if (own.isStream())
        return own;
    AppearanceLookupScope* scope = AppearanceLookupScope::current();
    const std::vector<AppearanceEntry> walked = scope ? std::vector<AppearanceEntry>() : appearanceEntries(page);
    // The reference binds to the scope's list or to `walked`, which therefore has to stay alive
    // until the loop is done.
    const std::vector<AppearanceEntry>& entries = scope ? scope->entriesOf(page) : walked;
    const QRectF bounds = annotation.bounds();
    const QString type = annotation.type();
    const AppearanceEntry* first = nullptr;
    for (const AppearanceEntry& entry : entries) {
        if (!near(entry.rect, bounds))
            continue;
        // Annotations can share a rectangle, so one of the same type wins at once; the first that
        // merely fits is kept as a fallback, and is the answer when the type is empty.
        if (!type.isEmpty() && entry.subtype == type)
            return entry.stream;
        if (!first)
            first = &entry;
    }
    return first ? first->stream : PdfObject();
}

namespace {

// Whether content may fill: a fill operator, or a form drawn that may (an
// image drawn fills no path). A name written with escapes, a form nested
// too deep or one that does not decode may fill as far as this knows.
bool mayFillContent(const QByteArray& content, const PdfObject& resources, int depth)
{
    const auto delimiter = [](char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '(' || c == ')'
               || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
    };
    // The operand comes before its operator, so the latest name is remembered until a "Do" asks
    // for it. Strings and comments are not told apart from operators: a lone f inside one counts
    // as a fill.
    QByteArrayView lastName;
    for (qsizetype i = 0; i < content.size();) {
        const bool name = content[i] == '/';
        if (delimiter(content[i])) {
            ++i;
            if (!name)
                continue;
        }
        qsizetype end = i;
        while (end < content.size() && !delimiter(content[end]))
            ++end;
        const QByteArrayView token(content.constData() + i, end - i);
        i = end;
        if (name) {
            lastName = token;
            continue;
        }
        if (token == "f" || token == "F" || token == "f*" || token == "B" || token == "B*" || token == "b"
            || token == "b*")
            return true;
        if (token != "Do")
            continue;
        // The depth limit also ends forms that draw themselves. A name with an escape would not be
        // found under its raw spelling, hence the answer yes.
        if (depth >= 8 || lastName.isEmpty() || lastName.contains('#'))
            return true;
        const PdfObject object = resources.get(u"XObject").get(QString::fromLatin1(lastName));
        const std::optional<QString> subtype = object.get(u"Subtype").toName();
        if (object.isStream() && subtype == QLatin1String("Image"))
            continue;
        if (!object.isStream() || subtype != QLatin1String("Form"))
            return true;
        PdfResult<PdfStreamData> data = object.streamData(maxStreamBytes);
        if (!data.ok() || data.value().imageEncoded)
            return true;
        // A form without resources of its own uses those of the content that draws it.
        const PdfObject own = object.get(u"Resources");
        if (mayFillContent(data.value().data, own.isDictionary() ? own : resources, depth + 1))
            return true;
    }
    return false;
}

} // namespace

bool mayFill(const PdfAnnotation& annotation, const PdfPage& page)
{
    const PdfObject stream = findAppearanceStream(annotation, page);
    const PdfObject resources = stream.get(u"Resources");
    if (stream.isNull() || !resources.isDictionary())
        return false; // nothing `read` would read
    PdfResult<PdfStreamData> data = stream.streamData(maxStreamBytes);
    // Unlike a nested form that does not decode, an undecodable appearance itself answers no.
    if (!data.ok() || data.value().imageEncoded)
        return false;
    return mayFillContent(data.value().data, resources, 0);
}

std::optional<Result> read(const PdfAnnotation& annotation, const PdfPage& page, MissingResources missing)
{
    const PdfObject stream = findAppearanceStream(annotation, page);
    if (stream.isNull())
        return std::nullopt;
    const std::optional<QRectF> bbox = boxOf(stream.get(u"BBox"));
    const PdfObject resources = stream.get(u"Resources");
    // Absent resources pass when the caller asks to read them as empty; an entry of some other
    // type is refused either way.
    if (!resources.isDictionary() && !(missing == MissingResources::readAsEmpty && resources.isNull()))
        return std::nullopt;
    // Held in a shared pointer through the scan, which receives a plain pointer to the parsed
    // operations, or null when there are none.
    const std::shared_ptr<const AppearanceLookupScope::Parsed> data =
        AppearanceLookupScope::parsed(stream, maxStreamBytes);
    if (!data)
        return std::nullopt;
    return scan(data->content, data->operations ? &*data->operations : nullptr, resources,
                matrixOf(stream.get(u"Matrix")), bbox);
}

} // namespace davu::AppearanceRotationReader
