/*
 * Decides whether a document counts as signed by gathering candidate signature dictionaries and
 * testing them against the file's bytes. Candidates come from three places: the catalog's /Perms,
 * the form's field tree walked downwards, and page annotations walked upwards through /Parent. One
 * candidate whose byte range fits settles the answer; the plain markers count only when no
 * candidate was found. The bytes passed in must be those the document was read from, since the
 * offsets index straight into them.
 */
#include "pdfedit/SignatureDetection.h"

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {

namespace {

// Kids and Parent links can form a loop in a broken file; these caps end both walks.
constexpr int maxFieldDepth = 16;
constexpr int maxParentClimb = 16;

bool isPdfWhiteSpace(char c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A field without its own /FT takes the type passed down from its parent, and hands the result to
// its kids. A field not yet signed has no /V dictionary and adds nothing.
void collectFieldSignatures(const PdfObject& fields, const QString& inherited, int depth, QList<PdfObject>& out)
{
    if (depth >= maxFieldDepth || !fields.isArray())
        return;
    for (int i = 0; i < fields.size(); ++i) {
        const PdfObject field = fields.at(i);
        if (!field.isDictionary())
            continue;
        const QString type = field.get(u"FT").toName().value_or(inherited);
        const PdfObject value = field.get(u"V");
        if (type == QLatin1String("Sig") && value.isDictionary())
            out.append(value);
        const PdfObject kids = field.get(u"Kids");
        if (kids.isArray())
            collectFieldSignatures(kids, type, depth + 1, out);
    }
}

// The /V of a widget whose own field, or an ancestor, is a signature field.
std::optional<PdfObject> annotationSignature(const PdfObject& annotation)
{
    bool isSignature = false;
    std::optional<PdfObject> value;
    PdfObject node = annotation;
    for (int level = 0; level < maxParentClimb && node.isDictionary(); ++level) {
        if (node.get(u"FT").toName() == QStringLiteral("Sig"))
            isSignature = true;
        const PdfObject v = node.get(u"V");
        // The nearest /V wins, and the type may sit on another level: a bare widget whose parent
        // holds both /FT and /V yields the parent's value.
        if (!value && v.isDictionary())
            value = v;
        node = node.get(u"Parent");
    }
    if (isSignature && value)
        return value;
    return std::nullopt;
}

bool dictionaryHasValidByteRange(const PdfObject& signature, const QByteArray& bytes)
{
    const PdfObject range = signature.get(u"ByteRange");
    if (!range.isArray() || range.size() != 4)
        return false;
    QList<qint64> values;
    for (int i = 0; i < 4; ++i) {
        const auto v = range.at(i).toInteger();
        if (!v)
            return false;
        values.append(*v);
    }
    return hasValidByteRange(values, bytes);
}

} // namespace

// Example with 25 bytes: 0 10 20 5 passes when byte 10 is '<', byte 19 is '>' and bytes 11 to 18
// are hex digits or white space. The second part may stop short of the end, so data appended after
// signing does not undo the match.
bool hasValidByteRange(const QList<qint64>& range, const QByteArray& bytes)
{
    if (range.size() != 4)
        return false;
    const qint64 b0 = range[0], b1 = range[1], b2 = range[2], b3 = range[3];
    const qint64 n = bytes.size();
    // Compared without sums that could overflow: b2 is bounded by n first.
    if (b0 != 0 || b1 <= 0 || b3 < 0 || b2 > n || b2 - 2 <= b1 || b3 > n - b2)
        return false;
    if (bytes[b1] != '<' || bytes[b2 - 1] != '>')
        return false;
    for (qint64 i = b1 + 1; i < b2 - 1; ++i) {
        const char c = bytes[i];
        if (!isHexDigit(c) && !isPdfWhiteSpace(c))
            return false;
    }
    return true;
}

bool isDigitallySigned(const PdfDocument& document, const QByteArray& bytes)
{
    const PdfObject catalog = PdfObject::catalog(document);
    if (!catalog.isDictionary())
        return false;
    QList<PdfObject> signatures;
    bool flag = false;

    const PdfObject perms = catalog.get(u"Perms");
    if (perms.isDictionary()) {
        for (const auto key : {u"DocMDP", u"UR3"}) {
            const PdfObject value = perms.get(key);
            if (!value.isNull())
                flag = true;
            if (value.isDictionary())
                signatures.append(value);
        }
    }

    const PdfObject acroForm = catalog.get(u"AcroForm");
    if (acroForm.isDictionary()) {
        if (const auto sigFlags = acroForm.get(u"SigFlags").toInteger(); sigFlags && (*sigFlags & 2))
            flag = true;
        collectFieldSignatures(acroForm.get(u"Fields"), QString(), 0, signatures);
    }

    // Pages without annotations hold no signature widget and are not looked up.
    for (const int i : document.pagesWithAnnotations()) {
        const PdfObject annots = PdfObject::pageDictionary(document.page(i)).get(u"Annots");
        if (!annots.isArray())
            continue;
        for (int k = 0; k < annots.size(); ++k) {
            const PdfObject annotation = annots.at(k);
            if (!annotation.isDictionary())
                continue;
            if (auto value = annotationSignature(annotation))
                signatures.append(*value);
        }
    }

    // Once a candidate exists the flag no longer counts: dictionaries with unfit ranges give false
    // even with /SigFlags set.
    if (signatures.isEmpty())
        return flag;
    for (const PdfObject& signature : signatures) {
        if (dictionaryHasValidByteRange(signature, bytes))
            return true;
    }
    return false;
}

} // namespace davu
