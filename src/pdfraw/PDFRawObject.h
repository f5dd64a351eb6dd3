#pragma once

#include <QByteArray>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace davu {

class PDFRawObject;

// Keys are names without their "/", as UTF-8 text; std::map keeps them in
// byte order, which for UTF-8 is the code point order the serializer needs.
using PDFRawDictionary = std::map<std::string, PDFRawObject, std::less<>>;
using PDFRawArray = std::vector<PDFRawObject>;

// One PDF value. Immutable once built; arrays, dictionaries and byte buffers
// are shared between copies.
class PDFRawObject {
public:
    enum class Kind { boolean, integer, real, name, string, array, dictionary, stream, reference, null };

    struct Reference {
        int64_t objNum = 0;
        int64_t gen = 0;
        bool operator==(const Reference&) const = default;
    };

    PDFRawObject() = default; // null

    static PDFRawObject makeBool(bool value);
    static PDFRawObject makeInteger(int64_t value);
    static PDFRawObject makeReal(double value);
    static PDFRawObject makeName(std::string name);
    static PDFRawObject makeString(QByteArray bytes);
    static PDFRawObject makeArray(PDFRawArray elements);
    static PDFRawObject makeDictionary(PDFRawDictionary dict);
    static PDFRawObject makeStream(PDFRawDictionary dict, QByteArray data);
    static PDFRawObject makeReference(int64_t objNum, int64_t gen);
    static PDFRawObject makeNull() { return PDFRawObject(); }

    Kind kind() const { return m_kind; }
    bool isBool() const { return m_kind == Kind::boolean; }
    bool isInteger() const { return m_kind == Kind::integer; }
    bool isReal() const { return m_kind == Kind::real; }
    bool isName() const { return m_kind == Kind::name; }
    bool isString() const { return m_kind == Kind::string; }
    bool isArray() const { return m_kind == Kind::array; }
    bool isDictionary() const { return m_kind == Kind::dictionary; }
    bool isStream() const { return m_kind == Kind::stream; }
    bool isReference() const { return m_kind == Kind::reference; }
    bool isNull() const { return m_kind == Kind::null; }

    // Payload accessors; each expects the matching kind and gives an empty
    // value otherwise, so a wrong guess never crashes.
    bool boolValue() const;
    int64_t integerValue() const;
    double realValue() const;
    const std::string& name() const;
    QByteArray string() const;
    const PDFRawArray& array() const;
    const PDFRawDictionary& dictionary() const;  // of a dictionary or a stream
    QByteArray streamData() const;
    Reference reference() const;

    // The dictionary of a dictionary, or of a stream; null for other kinds.
    const PDFRawDictionary* dictionaryOrStreamDict() const;
    // Value under a key of a dictionary or stream dictionary; null when absent.
    const PDFRawObject* get(std::string_view key) const;

    // Integer of an integer, a real truncated toward zero; none otherwise
    // (also for reals that are not finite or outside the 64-bit range).
    std::optional<int64_t> intValue() const;
    // Numeric value of an integer or real; none otherwise or when not finite.
    std::optional<double> numberValue() const;

    // Appends the PDF syntax of the value.
    void serialize(QByteArray& out) const;
    QByteArray serialized() const;

    bool operator==(const PDFRawObject& other) const;

private:
    struct StreamPayload {
        std::shared_ptr<const PDFRawDictionary> dict;
        QByteArray data;
    };
    using Payload = std::variant<std::monostate, bool, int64_t, double, std::string, QByteArray,
                                 std::shared_ptr<const PDFRawArray>,
                                 std::shared_ptr<const PDFRawDictionary>, StreamPayload, Reference>;

    Kind m_kind = Kind::null;
    Payload m_payload;
};

// The one way numbers are written into PDF syntax: whole values below 1e15 as
// integers, others with at most five decimals and no trailing zeros.
QByteArray formatPDFNumber(double value);

// Appends "/" and the name's UTF-8 bytes with PDF escapes.
void serializePDFName(std::string_view name, QByteArray& out);

} // namespace davu
