#pragma once

// Internal to src/platform/pdf/damaged: the cross-reference sections of a
// damaged file as readers that follow them find them: its last section,
// the chain of /Prev from there, and the rows of each.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/pdf/base/MuContext.h"
#include "platform/pdf/base/PdfStreamBytes.h"
#include "platform/pdf/base/PdfTokenizer.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

struct PdfFileSection {
    int64_t offset = 0;  // counted from the file's "%PDF"
    bool stream = false; // a cross-reference stream rather than a table
};

// The file's last section as Poppler and qpdf find it: at the offset its
// last "startxref" names, looked for anywhere in the file (bytes after its
// end, as files cut out of mail carry, put it out of the last kilobyte
// readers look at first), where a section stands there and at every /Prev
// it leads to. Nothing where that does not hold. `headerAt` is where the
// file's "%PDF" starts. The caller holds the document's lock.
std::optional<PdfFileSection> followableLastSection(fz_context* ctx, const PdfDocumentState& state, int64_t headerAt);

// A header of an object a section names: its generation and where its
// number's first digit stands, counted from the file's first byte.
struct PdfSentHeader {
    int gen = 0;
    int64_t offset = 0;
};

// One row of a section: free (0), standing alone (1) or in an object
// stream (2), as cross-reference streams number them.
struct PdfSectionRow {
    int type = 0;
    int64_t field2 = 0; // offset, or the object stream's number
    int64_t field3 = 0; // generation, or the index in the object stream
};

using PdfSectionRows = std::vector<std::pair<int, PdfSectionRow>>;

// More objects than any file holds: a section or an object stream that
// claims more is damaged or hostile.
inline constexpr int64_t maxTableEntries = 10'000'000;

// The offset the file's last "startxref" names, counted from its "%PDF";
// -1 for none. The keyword is looked for anywhere in the file, from its end.
int64_t startxrefOffset(fz_context* ctx, const PdfDocumentState& state);

// Reads the section at `at` (of the bytes `file` reads, counted from their
// start) as a reader that follows it does, through the tokenizer: a table
// whose rows and trailer parse, or a cross-reference stream whose data
// decodes to its rows. Sets `prev` to the offset its /Prev names (-1 for
// none) and `stream`, and puts its rows in `rows` where that is given
// (some, where it then fails). False where it is no section.
bool readSection(fz_context* ctx, pdf_document* doc, fz_stream* file, int64_t at, int64_t* prev, bool* stream,
                 PdfSectionRows* rows = nullptr);

// The newest row of each number in a chain of sections (`rows`, the newest
// section's first), over at least `known` numbers; nothing where a row is
// of no type readers know: a section damaged itself.
std::optional<std::vector<PdfSectionRow>> newestRows(const PdfSectionRows& rows, int known);

// The row of object `num` as the document read it from its file.
PdfSectionRow fileRow(fz_context* ctx, pdf_document* doc, int num, int64_t headerAt);

// Whether `row` sends readers to object `num` where the document read it
// (`read`): the same object-stream place, or an offset whose header is the
// one the document's offset names. Plain C-style.
bool sendsWhereRead(fz_context* ctx, const PdfDocumentState& state, int64_t headerAt, int num, const PdfSectionRow& row,
                    const PdfSectionRow& read);

// A file's chain of sections read section by section, through one stream
// of the bytes the document was opened from, held while it lives. The caller holds the document's lock.
class PdfSectionChain {
public:
    PdfSectionChain(fz_context* ctx, const PdfDocumentState& state);
    ~PdfSectionChain();
    PdfSectionChain(const PdfSectionChain&) = delete;
    PdfSectionChain& operator=(const PdfSectionChain&) = delete;

    // Whether the bytes could be opened.
    bool opened() const { return m_file != nullptr; }

    // Whether the chain from `start` (counted from "%PDF", which stands at
    // `headerAt`) parses section by section and ends, with no loop and no
    // more than a few hundred sections. Its rows go in `rows` where given
    // (the newest section's first); `stream` gets whether its first section
    // is a stream.
    bool parses(int64_t headerAt, int64_t start, bool* stream, PdfSectionRows* rows);

    // The rows of the one section at `at` of the bytes, put in `rows`;
    // false where none parses there.
    bool readsSectionAt(int64_t at, PdfSectionRows* rows);

private:
    fz_context* m_ctx;
    const PdfDocumentState& m_state;
    fz_stream* m_file;
};

// Of the objects `nums`, those that the file's section readers are sent to
// names at a header of that object that parses, with that header: the
// section its last "startxref" names, where its chain parses to its end,
// else the nearest a few bytes from there whose chain does. None where
// neither is found. The caller holds the document's lock.
std::map<int, PdfSentHeader> headersSentTo(fz_context* ctx, const PdfDocumentState& state,
                                           const std::vector<int>& nums);

} // namespace detail
} // namespace davu
