/*
 * Reads a PDF's structure from its raw bytes into one shared Data object: first the
 * cross-reference sections from newest to oldest, then the catalog and the page tree. Because the
 * newest section is read first, the first value seen for a trailer key or object number is kept.
 * Damage in the tables or the catalog throws a `Failure`, which parse() turns into an error value,
 * while page tree nodes that do not resolve to a dictionary are skipped. The accessors at the end
 * only read what parse() collected.
 */
#include "pdfraw/PDFRawFileData.h"

#include <unordered_set>

namespace davu {

using pdfraw_detail::fail;
using pdfraw_detail::failMalformed;
using pdfraw_detail::ValueParser;

namespace {

// Page attributes that a page takes from its ancestors when it has none of its own.
constexpr std::string_view kInheritable[] = {"Resources", "MediaBox", "CropBox", "Rotate"};
// Bounds the recursion. The root is at depth 0, so 64 levels are read and anything deeper is left
// out without an error.
constexpr int kMaxPageTreeDepth = 63;

QString num(int64_t v)
{
    return QString::number(v);
}

// Fills a Data it does not own. readXrefChain() must run first: readCatalogAndPages() takes /Root
// from the trailer it merges.
class FileReader {
public:
    explicit FileReader(PDFRawFile::Data& data) : m_data(data) {}

    void readXrefChain();
    void readCatalogAndPages();

private:
    PDFRawDictionary readXrefSection(int64_t offset);
    void walkPageTree(int64_t objNum, const PDFRawDictionary& inherited, int depth);
    // Gives nullopt when the object cannot be read, leaving the caller to decide: the catalog
    // treats that as fatal, the page tree walk skips the node.
    std::optional<PDFRawObject> resolve(int64_t objNum)
    {
        PDFRawObject out;
        if (!ValueParser(m_data).readIndirect(objNum, out, nullptr))
            return std::nullopt;
        return out;
    }

    PDFRawFile::Data& m_data;
    std::unordered_set<int64_t> m_visitedPages;
};

void FileReader::readXrefChain()
{
    const QByteArray& bytes = m_data.bytes;
    const int64_t length = bytes.size();
    // Each update appends its own startxref, so the last one belongs to the newest section. The
    // lower bound becomes 0 for files shorter than 2048 bytes.
    const auto keyword = lastIndexOfBytes(bytes, "startxref", std::max<int64_t>(0, length - 2048));
    if (!keyword)
        failMalformed(QStringLiteral("không thấy startxref"));
    // 9 is the length of "startxref"; the offset follows it.
    PDFRawLexer lx{bytes, *keyword + 9};
    const auto start = lx.readInteger();
    if (!start || *start <= 0 || *start >= length)
        failMalformed(QStringLiteral("startxref offset sai"));
    m_data.lastXrefOffset = *start;

    std::unordered_set<int64_t> visited;
    int64_t offset = *start;
    for (;;) {
        // A /Prev that leads back to a section already read ends the chain instead of looping
        // forever.
        if (!visited.insert(offset).second)
            break;
        const PDFRawDictionary sectionTrailer = readXrefSection(offset);
        // try_emplace leaves existing keys alone, so older trailers only fill gaps: a /Root in the
        // newest trailer wins over the one it replaced.
        for (const auto& [key, value] : sectionTrailer)
            m_data.trailer.try_emplace(key, value);
        auto prev = sectionTrailer.find("Prev");
        if (prev == sectionTrailer.end())
            break;
        const auto p = prev->second.intValue();
        // Unlike a bad startxref, a bad /Prev is not an error; the chain ends with what has been
        // read so far.
        if (!p || *p <= 0 || *p >= length)
            break;
        offset = *p;
    }

    // Tested on the merged trailer, so an /Encrypt in an older section is enough to reject the
    // file.
    if (m_data.trailer.count("Encrypt"))
        fail(PDFRawError::encrypted());
    // A hybrid file lists some objects only in its cross-reference stream;
    // reading the table alone would lose them, and an update written on top
    // would hide them from every reader. Such files go through a re-save.
    if (auto it = m_data.trailer.find("XRefStm"); it != m_data.trailer.end())
        fail(PDFRawError::needsNormalization(QStringLiteral("xref stream tại offset ")
                                             + num(it->second.intValue().value_or(0))));
    if (!m_data.trailer.count("Root"))
        failMalformed(QStringLiteral("trailer thiếu /Root"));
    // A missing or non-integer /Size counts as 1, which makes the highest object number 0.
    int64_t size = 1;
    if (auto it = m_data.trailer.find("Size"); it != m_data.trailer.end())
        size = it->second.intValue().value_or(1);
    // Keep the count far from the 64-bit edge so callers can add to it.
    size = std::clamp<int64_t>(size, INT64_MIN / 4, INT64_MAX / 4);
    m_data.maxObjectNumber = size - 1;
}

// Reads one table and returns its trailer, adding entries to the shared maps on the way.
// Subsections are read until the "trailer" keyword appears. An offset that does not lead to "xref"
// is reported as needing normalization rather than as damage.
PDFRawDictionary FileReader::readXrefSection(int64_t offset)
{
    PDFRawLexer lx{m_data.bytes, offset};
    if (!lx.consumeKeyword("xref"))
        fail(PDFRawError::needsNormalization(QStringLiteral("xref stream tại offset ") + num(offset)));
    for (;;) {
        lx.skipWhitespace();
        if (lx.consumeKeyword("trailer")) {
            try {
                PDFRawObject value = ValueParser(m_data).parseObject(lx);
                // A parser failure and a value that is not a dictionary both end in the one
                // message below.
                if (const PDFRawDictionary* dict = value.dictionaryOrStreamDict())
                    return *dict;
            } catch (const pdfraw_detail::Failure&) {
            }
            failMalformed(QStringLiteral("trailer dict hỏng"));
        }
        lx.skipWhitespace();
        const int64_t firstAt = lx.position;
        const auto first = lx.readInteger();
        if (!first)
            failMalformed(QStringLiteral("subsection xref hỏng tại ") + num(firstAt));
        lx.skipWhitespace();
        const int64_t countAt = lx.position;
        const auto count = lx.readInteger();
        if (!count)
            failMalformed(QStringLiteral("subsection xref hỏng tại ") + num(countAt));
        int64_t lastNumber = 0;
        // Checking the last number once means `*first + i` cannot overflow in the loop. A count of
        // zero or less skips the loop and moves on to the next subsection.
        if (*count > 0 && __builtin_add_overflow(*first, *count - 1, &lastNumber))
            failMalformed(QStringLiteral("subsection xref hỏng tại ") + num(firstAt));
        // Each entry takes at least four bytes, so the loop is bounded by the
        // data even for an absurd count.
        for (int64_t i = 0; i < *count; ++i) {
            const auto entryOffset = lx.readInteger();
            const auto gen = entryOffset ? lx.readInteger() : std::nullopt;
            if (!entryOffset || !gen)
                failMalformed(QStringLiteral("entry xref hỏng"));
            lx.skipWhitespace();
            if (lx.atEnd())
                failMalformed(QStringLiteral("xref cụt"));
            const unsigned char type = lx.at(lx.position++);
            const int64_t objNum = *first + i;
            // Raised for free and already known numbers too, so that the writer's new numbers
            // start above everything the file lists.
            m_data.highestListed = std::max(m_data.highestListed, objNum);
            // A newer section has already settled this number. If object 7 is freed there and in
            // use in an older table, it stays freed.
            if (m_data.xrefEntries.count(objNum) || m_data.freedObjects.count(objNum))
                continue;
            if (type == 'f') {
                m_data.freedObjects.insert(objNum);
            } else if (type == 'n') {
                m_data.xrefEntries[objNum] = PDFRawFile::XrefEntry{*entryOffset, *gen};
            } else {
                failMalformed(QStringLiteral("kiểu entry xref lạ: ") + QChar(char32_t(type)));
            }
            // The limit applies to used and free numbers together, over all sections of the chain.
            if (int64_t(m_data.xrefEntries.size() + m_data.freedObjects.size()) > pdfraw_detail::kMaxXrefEntries)
                failMalformed(QStringLiteral("xref quá nhiều entry"));
        }
    }
}

void FileReader::readCatalogAndPages()
{
    PDFRawObject root = m_data.trailer.at("Root");
    // /Root may be a direct dictionary or a reference. /Pages has to be a reference, because the
    // walk identifies nodes by object number.
    std::optional<PDFRawObject> catalog = root;
    if (root.isReference())
        catalog = resolve(root.reference().objNum);
    if (!catalog || !catalog->dictionaryOrStreamDict())
        failMalformed(QStringLiteral("/Root không phải dict"));
    const PDFRawObject* pages = catalog->get("Pages");
    if (!pages || !pages->isReference())
        failMalformed(QStringLiteral("catalog thiếu /Pages"));
    walkPageTree(pages->reference().objNum, PDFRawDictionary(), 0);
}

// Walks depth first and appends pages in the order of their /Kids arrays, which gives the page
// order of the document.
void FileReader::walkPageTree(int64_t objNum, const PDFRawDictionary& inherited, int depth)
{
    if (depth > kMaxPageTreeDepth)
        return;
    // Stops cycles. A page listed twice is therefore kept once, at its first position.
    if (!m_visitedPages.insert(objNum).second)
        return;
    const std::optional<PDFRawObject> node = resolve(objNum);
    if (!node || !node->dictionaryOrStreamDict())
        return;
    // Refers into `node`, which has to stay alive until the end of the method.
    const PDFRawDictionary& dict = *node->dictionaryOrStreamDict();

    // A copy for each node, so one branch's values do not reach its siblings.
    PDFRawDictionary extended = inherited;
    for (std::string_view key : kInheritable) {
        if (auto it = dict.find(key); it != dict.end())
            extended.insert_or_assign(std::string(key), it->second);
    }

    // A /Type name decides when there is one: anything but "Pages" is a page, even with /Kids.
    // Without such a name, /Kids marks an inner node. An empty dictionary counts as a page, which
    // keeps the numbering of the pages after it.
    bool isPage;
    const auto type = dict.find("Type");
    const bool hasKids = dict.count("Kids") > 0;
    if (dict.empty())
        isPage = true;
    else if (type != dict.end() && type->second.isName())
        isPage = type->second.name() != "Pages";
    else
        isPage = !hasKids;

    if (!isPage) {
        auto kidsIt = dict.find("Kids");
        if (kidsIt == dict.end())
            return;
        std::optional<PDFRawObject> kids = kidsIt->second;
        if (kids->isReference())
            kids = resolve(kids->reference().objNum);
        if (!kids || !kids->isArray())
            return;
        for (const PDFRawObject& kid : kids->array()) {
            // A kid written directly in the array has no object number to record and is passed
            // over.
            if (kid.isReference())
                walkPageTree(kid.reference().objNum, extended, depth + 1);
        }
        return;
    }

    // Adds only what the page lacks: under a parent with /Rotate 90, a page without /Rotate gets
    // 90, while one with /Rotate 0 keeps 0.
    PDFRawDictionary pageDict = dict;
    for (std::string_view key : kInheritable) {
        if (pageDict.find(key) == pageDict.end()) {
            if (auto it = extended.find(key); it != extended.end())
                pageDict.emplace(std::string(key), it->second);
        }
    }
    m_data.pages.push_back(PDFRawFile::Page{objNum, std::move(pageDict)});
}

} // namespace

// The reader works on `*data` in place; on failure the partly filled data is dropped and only the
// error is returned.
Result<PDFRawFile, PDFRawError> PDFRawFile::parse(QByteArray bytes)
{
    auto data = std::make_shared<Data>();
    data->bytes = std::move(bytes);
    try {
        FileReader reader(*data);
        reader.readXrefChain();
        reader.readCatalogAndPages();
    } catch (const pdfraw_detail::Failure& failure) {
        return Result<PDFRawFile, PDFRawError>::failure(failure.error);
    }
    return PDFRawFile(std::move(data));
}

// The accessors that return references point into the shared data, so those are valid only as long
// as it is held.
const QByteArray& PDFRawFile::bytes() const { return d->bytes; }
int64_t PDFRawFile::lastXrefOffset() const { return d->lastXrefOffset; }
const PDFRawDictionary& PDFRawFile::trailer() const { return d->trailer; }
const std::map<int64_t, PDFRawFile::XrefEntry>& PDFRawFile::xrefEntries() const { return d->xrefEntries; }
const std::set<int64_t>& PDFRawFile::freedObjects() const { return d->freedObjects; }
int64_t PDFRawFile::maxObjectNumber() const { return d->maxObjectNumber; }
const std::vector<PDFRawFile::Page>& PDFRawFile::pages() const { return d->pages; }
int64_t PDFRawFile::highestListedObjectNumber() const { return d->highestListed; }

// The numbers come out in ascending order, since the entries are kept in a std::map.
std::vector<int64_t> PDFRawFile::liveObjectNumbers() const
{
    std::vector<int64_t> out;
    out.reserve(d->xrefEntries.size());
    for (const auto& [number, entry] : d->xrefEntries) {
        if (!d->freedObjects.count(number))
            out.push_back(number);
    }
    return out;
}

} // namespace davu
