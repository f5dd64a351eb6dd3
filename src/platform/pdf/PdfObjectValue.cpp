/*
 * Turns PDF objects into QVariant values and back, and resolves the destinations that links and
 * outline entries point to. Reading is a recursive descent that answers an invalid QVariant where
 * it can't or won't go. Writing goes the other way in two steps: a value becomes PDF syntax as
 * bytes, and MuPDF's own parser then turns those bytes into an object. Destinations go from a
 * dictionary to a named or explicit target, then to a page index and point. MuPDF calls that can
 * throw run under a guard or fz_try and report through mu::Caught or a null result.
 */
#include "PdfObjectValue.h"

#include <QSet>

#include <cmath>
#include <cstring>

namespace davu::detail {
namespace {

// Depth counts from 0 at the object asked for, so levels 0 to 32 are read and an object at 33
// comes back invalid.
constexpr int maxDepth = 32;

bool skippedKey(const char* key)
{
    // Back-references that would drag in pages and whole annotation graphs.
    return !std::strcmp(key, "P") || !std::strcmp(key, "Parent") || !std::strcmp(key, "Popup") || !std::strcmp(key, "IRT");
}

// `visiting` holds the object numbers on the path from the root to here, not every number met. An
// object shared by two siblings is therefore read twice, while one that contains itself is cut off
// at the second meeting.
QVariant read(fz_context* ctx, pdf_obj* obj, int depth, QSet<int>& visiting)
{
    if (!obj || depth > maxDepth)
        return {};
    int num = 0;
    if (pdf_is_indirect(ctx, obj)) {
        num = pdf_to_num(ctx, obj);
        if (visiting.contains(num))
            return {};
        // A stream also answers as a dictionary in MuPDF, so without this test it would be read as
        // its dictionary alone, its data silently lost. Streams are always indirect objects, which
        // is why the test sits in this branch.
        if (pdf_is_stream(ctx, obj))
            return {};
    }
    pdf_obj* value = pdf_resolve_indirect_chain(ctx, obj);
    if (!value || pdf_is_null(ctx, value))
        return {};
    if (pdf_is_bool(ctx, value))
        return bool(pdf_to_bool(ctx, value));
    if (pdf_is_int(ctx, value))
        return qlonglong(pdf_to_int64(ctx, value));
    if (pdf_is_real(ctx, value)) {
        const double v = pdf_to_real(ctx, value);
        // NaN and infinity have no PDF form, and serializeValue would refuse them, so they read as
        // invalid.
        return std::isfinite(v) ? QVariant(v) : QVariant();
    }
    // The slash is what tells a name from text once both are a QString; serializeValue looks for
    // it on the way back.
    if (pdf_is_name(ctx, value))
        return QString(QLatin1Char('/') + QString::fromUtf8(pdf_to_name(ctx, value)));
    if (pdf_is_string(ctx, value))
        return decodeText(ctx, value);
    // Scalars have returned by now, so only containers are tracked. A direct object has number 0
    // and can't be referred to, so it can't close a cycle.
    if (num)
        visiting.insert(num);
    QVariant result;
    if (pdf_is_array(ctx, value)) {
        QVariantList list;
        const int n = pdf_array_len(ctx, value);
        for (int i = 0; i < n; ++i)
            list.append(read(ctx, pdf_array_get(ctx, value, i), depth + 1, visiting));
        result = list;
    } else if (pdf_is_dict(ctx, value)) {
        QVariantMap map;
        const int n = pdf_dict_len(ctx, value);
        for (int i = 0; i < n; ++i) {
            const char* key = pdf_to_name(ctx, pdf_dict_get_key(ctx, value, i));
            if (skippedKey(key))
                continue;
            // A skipped key has no entry at all, while a value that can't be read keeps its key
            // with an invalid QVariant.
            map.insert(QLatin1Char('/') + QString::fromUtf8(key), read(ctx, pdf_dict_get_val(ctx, value, i), depth + 1, visiting));
        }
        result = map;
    }
    if (num)
        visiting.remove(num);
    return result;
}

// PDFDocEncoding differs from Latin-1 in 0x18-0x1F and 0x80-0xA0.
constexpr char16_t pdfDocHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC};
// Indexed by the byte less 0x18, so 0x1F takes the last entry, 7. The table above works the same
// way from 0x80, where 0xA0 takes entry 32.
constexpr char16_t pdfDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};

// Whether a byte may stand as itself in a name. White space and delimiters would end the name, and
// "#" starts an escape, so it must be escaped too.
bool isRegular(unsigned char c)
{
    return c > 0x20 && c < 0x7F && !std::strchr("#/()<>[]{}%", c);
}

// A real always keeps a decimal point, so that it reads back as a real: 3 gives "3.0", 0.25 goes
// from "0.250000" to "0.25". The exponent form is not used, as PDF syntax has none.
QByteArray number(double v)
{
    // Below 1e15 a whole double fits a qlonglong exactly, so the cast loses nothing.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QByteArray::number(qlonglong(v)) + ".0";
    QByteArray s = QByteArray::number(v, 'f', 6);
    // Six decimals were asked for, so there is a point in the text and the loop stops there at the
    // latest: "0.000000" becomes "0." and then "0.0".
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.append('0');
    return s;
}

} // namespace

QVariant readValue(fz_context* ctx, pdf_obj* obj)
{
    QSet<int> visiting;
    return read(ctx, obj, 0, visiting);
}

QString decodeText(fz_context* ctx, pdf_obj* obj)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, obj));
    const size_t len = pdf_to_str_len(ctx, obj);
    const bool bigEndian = len >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    const bool littleEndian = len >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (bigEndian || littleEndian) {
        QString text;
        text.reserve(qsizetype(len / 2));
        // Starts behind the byte-order mark and takes whole pairs only, so an odd last byte is
        // dropped. FE FF 00 41 and FF FE 41 00 both give U+0041.
        for (size_t i = 2; i + 1 < len; i += 2)
            text.append(QChar(char16_t(bigEndian ? (bytes[i] << 8) | bytes[i + 1] : (bytes[i + 1] << 8) | bytes[i])));
        // Half a surrogate pair is no character: it becomes U+FFFD here, once,
        // so every store the text reaches holds it as it was read.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
        return text;
    }
    if (len >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes + 3), qsizetype(len - 3));
    QString text;
    text.reserve(qsizetype(len));
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = bytes[i];
        // The bytes outside the two tables equal their Latin-1 code, so they are taken over as
        // they are.
        if (c >= 0x80 && c <= 0xA0)
            text.append(QChar(pdfDocHigh[c - 0x80]));
        else if (c >= 0x18 && c <= 0x1F)
            text.append(QChar(pdfDocLow[c - 0x18]));
        else
            text.append(QChar(char16_t(c)));
    }
    return text;
}

// Printable ASCII goes out as a literal string, so "a(b" becomes (a\(b). Other text goes out as
// hex with a byte-order mark: U+00E9 becomes <feff00e9>. Control characters take the hex form too,
// since a parser turns a bare carriage return in a literal string into a line feed.
QByteArray serializeText(const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii) {
        QByteArray out("(");
        for (QChar c : text) {
            const char b = char(c.unicode());
            if (b == '(' || b == ')' || b == '\\')
                out += '\\';
            out += b;
        }
        return out + ")";
    }
    return "<" + utf16TextBytes(text).toHex() + ">";
}

QByteArray utf16TextBytes(const QString& text)
{
    QByteArray bytes("\xFE\xFF", 2);
    bytes.reserve(2 + 2 * text.size());
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

// Only one leading slash is taken as the marker; a second one is part of the name and is escaped
// as #2f. "A B" and "/A B" both give /A#20B.
QByteArray serializeName(const QString& name)
{
    const QByteArray utf8 = (name.startsWith(QLatin1Char('/')) ? name.mid(1) : name).toUtf8();
    QByteArray out("/");
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // Anything else becomes "#" and exactly two hex digits; the padding matters for bytes
        // below 0x10, where 9 must give #09.
        if (isRegular(c))
            out += char(c);
        else
            out += "#" + QByteArray::number(c, 16).rightJustified(2, '0');
    }
    return out;
}

// Appends to `out` and recurses into maps and lists. When it returns false, `out` may already hold
// the start of the value, so it is of use only after true.
bool serializeValue(const QVariant& value, QByteArray& out)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out += QByteArray::number(value.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return false;
        out += number(v);
        return true;
    }
    case QMetaType::QString: {
        const QString s = value.toString();
        out += s.startsWith(QLatin1Char('/')) ? serializeName(s) : serializeText(s);
        return true;
    }
    case QMetaType::QByteArray:
        out += "<" + value.toByteArray().toHex() + ">";
        return true;
    case QMetaType::QVariantMap: {
        out += "<<";
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // A null in a PDF dictionary means the same as no entry, so an invalid value leaves
            // its key out. In a list an invalid item makes the whole call fail instead, since
            // leaving it out would shift the items after it.
            if (!it.value().isValid())
                continue;
            out += serializeName(it.key()) + " ";
            if (!serializeValue(it.value(), out))
                return false;
            out += " ";
        }
        out += ">>";
        return true;
    }
    default:
        break;
    }
    // Takes other sequences as well as QVariantList: a QStringList of "/A" and "b" comes out as
    // [/A (b) ].
    if (value.canConvert<QVariantList>()) {
        out += "[";
        for (const QVariant& item : value.value<QVariantList>()) {
            if (!serializeValue(item, out))
                return false;
            out += " ";
        }
        out += "]";
        return true;
    }
    return false;
}

namespace {

// `wrapped` is one object inside "[ ]": MuPDF's parser reads arrays and
// dictionaries only. Plain C-style: runs under fz_try.
mu::Caught parseWrapped(fz_context* ctx, pdf_document* doc, const char* wrapped, pdf_obj** result)
{
    fz_stream* stream = nullptr;
    pdf_obj* array = nullptr;
    pdf_lexbuf_large lexbuf;
    // Both are set inside fz_try and read in fz_always. Without fz_var their values could be lost
    // when MuPDF jumps out on an error, and the cleanup would leak or drop the wrong pointer.
    fz_var(stream);
    fz_var(array);
    mu::Caught caught;
    *result = nullptr;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    fz_try(ctx)
    {
        // strlen ends the input at the first NUL byte. The serializers here write none: a name
        // escapes it as #00 and text holding it goes out as hex.
        stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(wrapped), std::strlen(wrapped));
        // pdf_parse_array expects the opening bracket to have been read already.
        if (pdf_lex(ctx, stream, &lexbuf.base) != PDF_TOK_OPEN_ARRAY)
            fz_throw(ctx, FZ_ERROR_SYNTAX, "expected an array");
        array = pdf_parse_array(ctx, doc, stream, &lexbuf.base);
        // Refuses both empty syntax and several objects: "1 2" parses to two elements, while "1 0
        // R" is one reference.
        if (pdf_array_len(ctx, array) != 1)
            fz_throw(ctx, FZ_ERROR_SYNTAX, "expected one object");
        *result = pdf_keep_obj(ctx, pdf_array_get(ctx, array, 0));
    }
    fz_always(ctx)
    {
        // The array goes on success as well. The element handed out survives because pdf_keep_obj
        // took a reference of its own, which the caller must drop.
        pdf_drop_obj(ctx, array);
        fz_drop_stream(ctx, stream);
        pdf_lexbuf_fin(ctx, &lexbuf.base);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

} // namespace

mu::Caught parseObject(fz_context* ctx, pdf_document* doc, const QByteArray& syntax, pdf_obj** result)
{
    const QByteArray wrapped = "[" + syntax + "]";
    return parseWrapped(ctx, doc, wrapped.constData(), result);
}

mu::Caught putParsed(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const char* key, const QByteArray& syntax)
{
    pdf_obj* value = nullptr;
    mu::Caught caught = parseObject(ctx, doc, syntax, &value);
    if (caught.failed())
        return caught;
    // The value is owned here, and pdf_dict_puts_drop gives that reference up even when the put
    // throws, so no drop follows.
    return mu::guarded(ctx, [&] { pdf_dict_puts_drop(ctx, dict, key, value); });
}

std::string keyBytes(fz_context* ctx, pdf_obj* key)
{
    if (pdf_is_name(ctx, key))
        return pdf_to_name(ctx, key);
    // Built with the length, as a PDF string may hold NUL bytes.
    return std::string(pdf_to_str_buf(ctx, key), pdf_to_str_len(ctx, key));
}

pdf_obj* lookupNamedDestination(fz_context* ctx, pdf_document* doc, pdf_obj* key)
{
    const bool isName = pdf_is_name(ctx, key);
    if (!isName && !pdf_is_string(ctx, key))
        return nullptr;
    // Must outlive both lambdas, since `dictionaryKey` points into it.
    const std::string bytes = keyBytes(ctx, key);
    // A name holds no NUL byte: a string that does is no key of /Dests.
    const char* dictionaryKey = bytes.find('\0') == std::string::npos ? bytes.c_str() : nullptr;
    pdf_obj* found = nullptr;
    pdf_obj* needle = nullptr;
    const auto inDictionary = [&] {
        if (!dictionaryKey)
            return;
        mu::guarded(ctx, [&] {
            found = pdf_dict_gets(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Dests"), dictionaryKey);
        });
    };
    const auto inTree = [&] {
        mu::guarded(ctx, [&] {
            // The name tree is keyed by strings, so a name is looked up there as a string of the
            // same bytes.
            needle = pdf_new_string(ctx, bytes.data(), bytes.size());
            found = pdf_lookup_name(ctx, doc, PDF_NAME(Dests), needle);
        });
    };
    // A failed lookup leaves `found` null, the same as a miss, so an error in one place still lets
    // the other be tried.
    if (isName) {
        inDictionary();
        if (!found)
            inTree();
    } else {
        inTree();
        if (!found)
            inDictionary();
    }
    pdf_drop_obj(ctx, needle);
    return found;
}

pdf_obj* explicitDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dest)
{
    if (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest))
        dest = lookupNamedDestination(ctx, doc, dest);
    // Done once only: a /D that is itself a name is not looked up again and gives null, so
    // destinations that refer to each other can't loop.
    if (pdf_is_dict(ctx, dest))
        dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
    return pdf_is_array(ctx, dest) ? dest : nullptr;
}

std::optional<PdfDestination> readDestination(fz_context* ctx, pdf_document* doc, pdf_obj* dict)
{
    pdf_obj* dest = nullptr;
    pdf_obj* action = pdf_dict_get(ctx, dict, PDF_NAME(A));
    // A GoTo action wins over /Dest, even if its /D leads nowhere. With an action of another kind,
    // /Dest is still tried.
    if (action && pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
        dest = pdf_dict_get(ctx, action, PDF_NAME(D));
    else
        dest = pdf_dict_get(ctx, dict, PDF_NAME(Dest));
    dest = explicitDestination(ctx, doc, dest);
    if (!dest)
        return std::nullopt;
    PdfDestination out;
    pdf_obj* target = pdf_array_get(ctx, dest, 0);
    // An integer is taken as a zero-based page index without checking it against the page count,
    // so users of the result check the range, as the outline writer does.
    if (pdf_is_int(ctx, target)) {
        out.pageIndex = pdf_to_int(ctx, target);
    } else {
        // Stays -1 when the lookup throws, so an unknown page still gives a destination, but one
        // with no valid index.
        int number = -1;
        mu::guarded(ctx, [&] { number = pdf_lookup_page_number(ctx, doc, target); });
        out.pageIndex = number;
    }
    // For [page /XYZ 72 700 0] the point is (72, 700). Other kinds of fit leave the point at its
    // default.
    if (pdf_name_eq(ctx, pdf_array_get(ctx, dest, 1), PDF_NAME(XYZ)))
        out.point = QPointF(pdf_to_real(ctx, pdf_array_get(ctx, dest, 2)), pdf_to_real(ctx, pdf_array_get(ctx, dest, 3)));
    return out;
}

BareKey::BareKey(QStringView key)
{
    if (key.startsWith(u'/'))
        key = key.mid(1);
    // At most 47 characters, which leaves the last of the 48 bytes for the terminator.
    if (key.size() < qsizetype(sizeof m_small)) {
        qsizetype i = 0;
        for (; i < key.size(); ++i) {
            const char16_t c = key[i].unicode();
            // Leaves `i` short of the size, which sends the key to the UTF-8 path below. ASCII
            // needs no conversion, as each character is its own UTF-8 byte.
            if (c == 0 || c >= 0x80)
                break;
            m_small[i] = char(c);
        }
        if (i == key.size()) {
            m_small[i] = 0;
            m_size = i;
            return;
        }
    }
    m_large = key.toUtf8();
    // `m_data` points into this object's own storage in either case, which is why a BareKey can't
    // be copied.
    m_data = m_large.constData();
    m_size = m_large.size();
}

} // namespace davu::detail
