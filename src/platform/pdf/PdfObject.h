#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "base/PdfError.h"

namespace davu {

class PdfAnnotation;
class PdfDocument;
class PdfPage;
struct PdfObjectState;

// The bytes of a stream with its filters undone.
struct PdfStreamData {
    QByteArray data;
    // The last filter is a picture codec (DCTDecode, JPXDecode): `data` holds
    // the encoded picture as stored, not pixels. When other filters come
    // before the codec, `data` is empty.
    bool imageEncoded = false;
    QString imageFilter; // "DCTDecode" or "JPXDecode" when imageEncoded
};

// Read access to any object of an open document: a handle that keeps the
// object (and its document) alive. Indirect references are followed on every
// access, so a handle from get() also knows the object number it came from.
// Missing keys, wrong kinds and broken references all read as a null object
// or nullopt; nothing here throws or fails loudly, because the objects come
// from files we did not write.
class PdfObject {
public:
    enum class Kind { Null, Boolean, Integer, Real, Name, String, Array, Dictionary, Stream };

    PdfObject() = default; // the null object

    static PdfObject catalog(const PdfDocument& document);
    static PdfObject trailer(const PdfDocument& document);
    static PdfObject pageDictionary(const PdfPage& page);
    static PdfObject annotationDictionary(const PdfAnnotation& annotation);
    // The first /Resources dictionary on the page or, through /Parent, its
    // ancestors; at most 32 dictionaries are examined, the page's included.
    static PdfObject pageResources(const PdfPage& page);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const;
    bool isName() const { return kind() == Kind::Name; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    // True for dictionaries and for streams (their dictionary is read).
    bool isDictionary() const;
    bool isStream() const { return kind() == Kind::Stream; }

    // The number of the indirect object this handle was reached through; 0
    // for direct objects.
    int objectNumber() const;
    // Both handles lead to the same object of the same document.
    bool sameObject(const PdfObject& other) const;

    std::optional<bool> toBool() const;
    // Integers only.
    std::optional<qint64> toInteger() const;
    // Integers and reals; non-finite values are absent.
    std::optional<double> toNumber() const;
    // Without the leading "/".
    std::optional<QString> toName() const;
    // Text of a string (UTF-16BE or UTF-8 with their marks, else PDFDocEncoding).
    std::optional<QString> toText() const;
    std::optional<QByteArray> toBytes() const;
    // As PdfAnnotation::value reads values ("/Name" for names).
    QVariant toVariant() const;

    // Elements of an array, entries of a dictionary; 0 otherwise.
    int size() const;
    PdfObject at(int index) const;
    // Key with or without "/".
    PdfObject get(QStringView key) const;
    bool contains(QStringView key) const { return !get(key).isNull(); }
    QStringList keys() const; // without "/", in dictionary order

    // Every element a number (integers and reals), else nullopt.
    std::optional<QList<double>> toNumbers() const;
    // An array of exactly four numbers, normalised (corners in any order).
    std::optional<QRectF> toRect() const;
    // An array of exactly six numbers a b c d e f, as QTransform(a, b, c, d, e, f).
    std::optional<QTransform> toMatrix() const;

    // The decoded data of a stream, at most `maxBytes` of it (longer data is
    // refused with TooLarge, so a small file cannot inflate into gigabytes).
    static constexpr qsizetype defaultMaxStreamBytes = 64LL * 1024 * 1024;
    PdfResult<PdfStreamData> streamData(qsizetype maxBytes = defaultMaxStreamBytes) const;

private:
    friend struct PdfObjectAccess;
    explicit PdfObject(std::shared_ptr<PdfObjectState> state) : d(std::move(state)) {}
    std::shared_ptr<PdfObjectState> d;
};

// One XObject met by forEachXObject.
struct PdfXObjectVisit {
    QString name;        // resource name, without "/"
    PdfObject object;    // the stream
    QStringList path;    // names of the Forms passed through, outermost first
    bool isImage = false;
    bool isForm = false;
};

// One font met by forEachFont.
struct PdfFontVisit {
    QString name;     // resource name, without "/"
    PdfObject font;   // the font dictionary
    QStringList path; // names of the Forms passed through, outermost first
};

// Walks of resource trees. Forms are entered with their own /Resources (or
// the enclosing ones when they have none), at most `maxDepth` Forms deep,
// and a Form already being walked is not entered again, so cycles end. A
// visitor returning false stops the walk.
void forEachXObject(const PdfObject& resources, const std::function<bool(const PdfXObjectVisit&)>& visit,
                    int maxDepth = 8);
void forEachFont(const PdfObject& resources, const std::function<bool(const PdfFontVisit&)>& visit,
                 int maxDepth = 8);

// Walks a form field tree (an /AcroForm /Fields array): each field
// dictionary is visited with its field type (/FT, else the inherited one,
// without "/"; empty when none) before its /Kids. Levels from `maxDepth` on
// are not visited; a field reached twice is visited once.
void forEachField(const PdfObject& fields, const std::function<bool(const PdfObject& field, const QString& type)>& visit,
                  int maxDepth = 16);

// The first value of `key` on `dict` or, through /Parent, its ancestors,
// looking at no more than `maxLevels` dictionaries (`dict` included).
PdfObject inheritedValue(const PdfObject& dict, QStringView key, int maxLevels = 16);

} // namespace davu
