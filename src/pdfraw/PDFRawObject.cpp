/*
 * Builds, reads, compares and writes single PDF values, each held as a kind and a matching
 * payload. The make functions set both together, and the accessors, the comparison and serialize
 * rely on that pairing. An accessor used on the wrong kind gives an empty or zero value instead of
 * failing. Arrays and dictionaries sit behind shared pointers to const data, so copies of an
 * object share contents that do not change. serialize calls itself for nested values and appends
 * to one buffer.
 */
#include "pdfraw/PDFRawObject.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace davu {

namespace {

// Accessors that return a reference need something that outlives the call when the kind does not
// match; this and the two functions below supply one lasting empty value per type.
const std::string& emptyName()
{
    static const std::string empty;
    return empty;
}

const PDFRawArray& emptyArray()
{
    static const PDFRawArray empty;
    return empty;
}

const PDFRawDictionary& emptyDictionary()
{
    static const PDFRawDictionary empty;
    return empty;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Covers space, control bytes and the bytes of non-ASCII text, as well as delimiters, which would
// end the name on reading. "#" is included because readName would take it for the start of an
// escape.
bool nameByteNeedsEscape(unsigned char c)
{
    if (c < 0x21 || c > 0x7E)
        return true;
    switch (c) {
    case '#': case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

void appendInt(int64_t v, QByteArray& out)
{
    // The longest value, the smallest 64-bit integer, takes 20 characters and the closing zero.
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    out.append(buf, n);
}

bool isAscii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void serializeDictionary(const PDFRawDictionary& dict, QByteArray& out, const QByteArray* streamLength)
{
    // Keys are compared after canonical composition; ASCII keys (all real
    // ones) already are, and the map holds them in the right order.
    std::vector<std::pair<std::string, const PDFRawObject*>> entries;
    entries.reserve(dict.size() + 1);
    bool allAscii = true;
    bool lengthWritten = false;
    for (const auto& [key, value] : dict) {
        // The stored length may be a reference or out of date, so it is left out and the size
        // passed in is written instead.
        if (streamLength && key == "Length")
            continue;
        allAscii = allAscii && isAscii(key);
        entries.emplace_back(key, &value);
    }
    if (!allAscii) {
        // A stable sort keeps the map's order for keys that become equal after composition.
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            auto norm = [](const std::string& s) {
                return QString::fromUtf8(s.data(), qsizetype(s.size()))
                    .normalized(QString::NormalizationForm_C)
                    .toStdU32String();
            };
            return norm(a.first) < norm(b.first);
        });
    }
    out.append("<< ");
    auto writeLength = [&] {
        serializePDFName("Length", out);
        out.append(' ');
        out.append(*streamLength);
        out.append(' ');
        lengthWritten = true;
    };
    for (const auto& [key, value] : entries) {
        // Puts the length in its sorted place, before the first greater key: Filter and Type come
        // out as Filter, Length, Type. If no key is greater, the check after the loop writes it
        // last, and the flag prevents a second one.
        if (streamLength && !lengthWritten && key > std::string("Length"))
            writeLength();
        serializePDFName(key, out);
        out.append(' ');
        value->serialize(out);
        out.append(' ');
    }
    if (streamLength && !lengthWritten)
        writeLength();
    out.append(">>");
}

} // namespace

// Kind and payload must agree, here and in the other make functions: serialize picks a branch by
// kind and then reads the payload that belongs to it.
PDFRawObject PDFRawObject::makeBool(bool value)
{
    PDFRawObject o;
    o.m_kind = Kind::boolean;
    o.m_payload = value;
    return o;
}

PDFRawObject PDFRawObject::makeInteger(int64_t value)
{
    PDFRawObject o;
    o.m_kind = Kind::integer;
    o.m_payload = value;
    return o;
}

PDFRawObject PDFRawObject::makeReal(double value)
{
    PDFRawObject o;
    o.m_kind = Kind::real;
    o.m_payload = value;
    return o;
}

PDFRawObject PDFRawObject::makeName(std::string name)
{
    PDFRawObject o;
    o.m_kind = Kind::name;
    o.m_payload = std::move(name);
    return o;
}

PDFRawObject PDFRawObject::makeString(QByteArray bytes)
{
    PDFRawObject o;
    o.m_kind = Kind::string;
    o.m_payload = std::move(bytes);
    return o;
}

PDFRawObject PDFRawObject::makeArray(PDFRawArray elements)
{
    PDFRawObject o;
    o.m_kind = Kind::array;
    o.m_payload = std::make_shared<const PDFRawArray>(std::move(elements));
    return o;
}

PDFRawObject PDFRawObject::makeDictionary(PDFRawDictionary dict)
{
    PDFRawObject o;
    o.m_kind = Kind::dictionary;
    o.m_payload = std::make_shared<const PDFRawDictionary>(std::move(dict));
    return o;
}

// The dictionary is kept as given, with whatever length it holds; serialize writes the real one.
PDFRawObject PDFRawObject::makeStream(PDFRawDictionary dict, QByteArray data)
{
    PDFRawObject o;
    o.m_kind = Kind::stream;
    o.m_payload = StreamPayload{std::make_shared<const PDFRawDictionary>(std::move(dict)), std::move(data)};
    return o;
}

PDFRawObject PDFRawObject::makeReference(int64_t objNum, int64_t gen)
{
    PDFRawObject o;
    o.m_kind = Kind::reference;
    o.m_payload = Reference{objNum, gen};
    return o;
}

// False also stands for any other kind, so a caller that must tell them apart has to look at the
// kind.
bool PDFRawObject::boolValue() const
{
    const bool* v = std::get_if<bool>(&m_payload);
    return v && *v;
}

int64_t PDFRawObject::integerValue() const
{
    const int64_t* v = std::get_if<int64_t>(&m_payload);
    return v ? *v : 0;
}

// Gives 0 for an integer as well; numberValue accepts both number kinds.
double PDFRawObject::realValue() const
{
    const double* v = std::get_if<double>(&m_payload);
    return v ? *v : 0.0;
}

const std::string& PDFRawObject::name() const
{
    const std::string* v = std::get_if<std::string>(&m_payload);
    return v ? *v : emptyName();
}

QByteArray PDFRawObject::string() const
{
    const QByteArray* v = std::get_if<QByteArray>(&m_payload);
    return v ? *v : QByteArray();
}

const PDFRawArray& PDFRawObject::array() const
{
    const auto* v = std::get_if<std::shared_ptr<const PDFRawArray>>(&m_payload);
    return v ? **v : emptyArray();
}

// Also answers for a stream, with the stream's dictionary.
const PDFRawDictionary& PDFRawObject::dictionary() const
{
    const PDFRawDictionary* d = dictionaryOrStreamDict();
    return d ? *d : emptyDictionary();
}

QByteArray PDFRawObject::streamData() const
{
    const StreamPayload* v = std::get_if<StreamPayload>(&m_payload);
    return v ? v->data : QByteArray();
}

PDFRawObject::Reference PDFRawObject::reference() const
{
    const Reference* v = std::get_if<Reference>(&m_payload);
    return v ? *v : Reference{};
}

// The pointer leads into the shared payload, so it must not outlive the objects that hold that
// payload.
const PDFRawDictionary* PDFRawObject::dictionaryOrStreamDict() const
{
    if (const auto* d = std::get_if<std::shared_ptr<const PDFRawDictionary>>(&m_payload))
        return d->get();
    if (const auto* s = std::get_if<StreamPayload>(&m_payload))
        return s->dict.get();
    return nullptr;
}

// Null means that this is no dictionary or stream, or that the key is absent. A key stored with
// the PDF null value gives a valid pointer, and a reference is returned as it is, not followed.
const PDFRawObject* PDFRawObject::get(std::string_view key) const
{
    const PDFRawDictionary* d = dictionaryOrStreamDict();
    if (!d)
        return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// A real is cut towards zero: 3.9 gives 3 and -3.9 gives -3. The lower bound is inclusive because
// -2^63 itself fits.
std::optional<int64_t> PDFRawObject::intValue() const
{
    if (m_kind == Kind::integer)
        return integerValue();
    if (m_kind == Kind::real) {
        double v = realValue();
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<int64_t>(std::trunc(v));
    }
    return std::nullopt;
}

std::optional<double> PDFRawObject::numberValue() const
{
    if (m_kind == Kind::integer)
        return static_cast<double>(integerValue());
    if (m_kind == Kind::real && std::isfinite(realValue()))
        return realValue();
    return std::nullopt;
}

// Appends to out and does not clear it, which is what lets nested values share the buffer.
void PDFRawObject::serialize(QByteArray& out) const
{
    switch (m_kind) {
    case Kind::boolean:
        out.append(boolValue() ? "true" : "false");
        return;
    case Kind::integer:
        appendInt(integerValue(), out);
        return;
    case Kind::real:
        out.append(formatPDFNumber(realValue()));
        return;
    case Kind::name:
        serializePDFName(name(), out);
        return;
    // Hex form needs no escapes whatever the bytes are: "Hi" becomes <4869>. The reservation
    // counts two digits per byte and the two brackets.
    case Kind::string: {
        const QByteArray& s = std::get<QByteArray>(m_payload);
        out.reserve(out.size() + 2 * s.size() + 2);
        out.append('<');
        for (char c : s) {
            auto b = static_cast<unsigned char>(c);
            out.append(kHexDigits[b >> 4]);
            out.append(kHexDigits[b & 15]);
        }
        out.append('>');
        return;
    }
    case Kind::array: {
        out.append('[');
        bool first = true;
        for (const PDFRawObject& e : array()) {
            if (!first)
                out.append(' ');
            first = false;
            e.serialize(out);
        }
        out.append(']');
        return;
    }
    case Kind::dictionary:
        serializeDictionary(dictionary(), out, nullptr);
        return;
    case Kind::stream: {
        const StreamPayload& s = std::get<StreamPayload>(m_payload);
        QByteArray length;
        // Counts the data alone, not the line end written before "endstream".
        // parseDictionaryOrStream then cuts out exactly these bytes and skips that line end while
        // looking for the keyword.
        appendInt(s.data.size(), length);
        serializeDictionary(*s.dict, out, &length);
        out.append("\nstream\n");
        out.append(s.data);
        out.append("\nendstream");
        return;
    }
    case Kind::reference: {
        Reference r = reference();
        appendInt(r.objNum, out);
        out.append(' ');
        appendInt(r.gen, out);
        out.append(" R");
        return;
    }
    case Kind::null:
        out.append("null");
        return;
    }
}

QByteArray PDFRawObject::serialized() const
{
    QByteArray out;
    serialize(out);
    return out;
}

// Values of different kinds are unequal, so the integer 1 differs from the real 1.0. For streams
// the stored dictionaries are compared, so two streams that differ just in their stored length are
// unequal although they serialize alike.
bool PDFRawObject::operator==(const PDFRawObject& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::array:
        return array() == other.array();
    case Kind::dictionary:
        return dictionary() == other.dictionary();
    case Kind::stream:
        return dictionary() == other.dictionary() && streamData() == other.streamData();
    case Kind::boolean:
        return boolValue() == other.boolValue();
    case Kind::integer:
        return integerValue() == other.integerValue();
    case Kind::real:
        return realValue() == other.realValue();
    case Kind::name:
        return name() == other.name();
    case Kind::string:
        return string() == other.string();
    case Kind::reference:
        return reference() == other.reference();
    case Kind::null:
        return true;
    }
    return false;
}

QByteArray formatPDFNumber(double v)
{
    // PDF number syntax has no form for infinity or NaN.
    if (!std::isfinite(v))
        return QByteArrayLiteral("0");
    // Whole values are written without a point, 12.0 as "12", so they read back as integers. The
    // limit keeps the cast well inside 64 bits.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        QByteArray out;
        appendInt(static_cast<int64_t>(v), out);
        return out;
    }
    // Up to 309 integer digits plus sign, point and five decimals.
    // to_chars, unlike printf, ignores the process locale that Qt sets.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
    if (res.ec != std::errc())
        return QByteArrayLiteral("0");
    int n = int(res.ptr - buf);
    // Five decimals are present at this point, so the trimming stops at the point at the latest
    // and cannot eat zeros of the integer part. "1.50000" becomes "1.5", and 0.000001 goes from
    // "0.00000" through "0." to "0".
    while (n > 0 && buf[n - 1] == '0')
        --n;
    if (n > 0 && buf[n - 1] == '.')
        --n;
    return QByteArray(buf, n);
}

// Takes the name without its slash and writes what readName can decode: "A B" becomes "/A#20B".
void serializePDFName(std::string_view name, QByteArray& out)
{
    out.append('/');
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        if (nameByteNeedsEscape(b)) {
            out.append('#');
            out.append(kHexDigits[b >> 4]);
            out.append(kHexDigits[b & 15]);
        } else {
            out.append(c);
        }
    }
}

} // namespace davu
