#pragma once

#include "pdfraw/PDFRawFile.h"

#include <vector>

namespace davu {

struct PDFRawFile::Data {
    QByteArray bytes;
    int64_t lastXrefOffset = 0;
    PDFRawDictionary trailer;
    std::map<int64_t, XrefEntry> xrefEntries;
    std::set<int64_t> freedObjects;
    int64_t maxObjectNumber = 0;
    int64_t highestListed = 0;
    std::vector<Page> pages;
};

namespace pdfraw_detail {

// Bounds that keep hostile files from exhausting the stack or memory.
inline constexpr int kMaxNesting = 256;          // arrays and dictionaries inside each other
inline constexpr int kMaxLengthIndirection = 8;  // /Length resolved through further lengths
inline constexpr int64_t kMaxXrefEntries = 8'388'608;

// The throwing parser behind the public value-parsing functions.
class ValueParser {
public:
    explicit ValueParser(const PDFRawFile::Data& data) : m_data(data) {}

    PDFRawObject parseObject(PDFRawLexer& lx);
    PDFRawObject parseScalar(PDFRawLexer& lx);
    PDFRawObject parseDictionaryOrStream(PDFRawLexer& lx);
    // Parses object n at its entry; with rawBytes, also the bytes through
    // "endobj". Returns false when the number is not in use.
    bool readIndirect(int64_t objNum, PDFRawObject& out, std::optional<QByteArray>* rawBytes);

private:
    std::optional<int64_t> resolveLength(const PDFRawObject& length);
    void enter(const PDFRawLexer& lx);

    const PDFRawFile::Data& m_data;
    int m_depth = 0;
    std::vector<int64_t> m_lengthChain; // objects being read to resolve a /Length
};

} // namespace pdfraw_detail
} // namespace davu
