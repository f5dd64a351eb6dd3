#pragma once

#include "pdfraw/PDFRawError.h"
#include "pdfraw/PDFRawLexer.h"
#include "pdfraw/PDFRawObject.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace davu {

// A parsed PDF file with classic cross-reference tables: the merged trailer,
// random access to objects by number and the page list with inherited
// attributes. Immutable after parsing and cheap to copy (shared data), so
// readers on several threads need no lock. Objects are parsed on each call.
class PDFRawFile {
public:
    struct XrefEntry {
        int64_t offset = 0;
        int64_t gen = 0;
        bool operator==(const XrefEntry&) const = default;
    };
    struct Page {
        int64_t objNum = 0;
        PDFRawDictionary dict;
    };
    struct ObjectWithRange {
        PDFRawObject object;
        // From the object's offset through "endobj"; none when "endobj" does
        // not follow the value.
        std::optional<QByteArray> rawBytes;
    };

    // Reads the cross-reference chain, the catalog and the page tree.
    static Result<PDFRawFile, PDFRawError> parse(QByteArray bytes);

    const QByteArray& bytes() const;
    int64_t lastXrefOffset() const;
    const PDFRawDictionary& trailer() const;
    const std::map<int64_t, XrefEntry>& xrefEntries() const;
    const std::set<int64_t>& freedObjects() const;
    int64_t maxObjectNumber() const;
    const std::vector<Page>& pages() const;
    // Highest object number any section lists, in use or free; 0 for none.
    int64_t highestListedObjectNumber() const;

    // None when the number has no in-use entry or is freed.
    Result<std::optional<PDFRawObject>, PDFRawError> object(int64_t objNum) const;
    Result<std::optional<ObjectWithRange>, PDFRawError> objectWithRange(int64_t objNum) const;
    std::vector<int64_t> liveObjectNumbers() const;

    // Value parsing at a cursor over bytes(); an indirect stream /Length is
    // resolved through this file.
    Result<PDFRawObject, PDFRawError> parseObject(PDFRawLexer& lexer) const;
    Result<PDFRawObject, PDFRawError> parseScalar(PDFRawLexer& lexer) const;
    Result<PDFRawObject, PDFRawError> parseDictionaryOrStream(PDFRawLexer& lexer) const;

    struct Data;

private:
    explicit PDFRawFile(std::shared_ptr<const Data> data) : d(std::move(data)) {}
    std::shared_ptr<const Data> d;
};

// Start of the last occurrence of a pattern that begins at or after start (a
// negative start counts as 0); none for an empty or absent pattern.
std::optional<int64_t> lastIndexOfBytes(const QByteArray& data, QByteArrayView pattern, int64_t start);
// Start of the first occurrence at or after start; none for a negative start.
std::optional<int64_t> firstIndexOfBytes(const QByteArray& data, QByteArrayView pattern, int64_t start);

} // namespace davu
