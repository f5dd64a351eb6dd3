#pragma once

// Internal to src/platform/pdf: copies objects of one document into another.

#include <QTransform>

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/MuContext.h"

namespace davu::detail {

// Copies objects of `src` into `dst`, each indirect object once however often
// it is reached: fonts and images that many pages share arrive once. Objects
// bound beforehand become what they are bound to (a page copy, or null for a
// page that is not copied and its annotations), so references to them follow
// along. Page tree nodes, and pages nobody bound, become null: nothing drags
// the source's page tree into the copy. Indirect objects are queued and
// copied by drain(), so long chains (outline items) never deepen the stack.
// A page drawn onto its copy rather than copied as it is can be placed: the
// numbers of explicit destinations leading to it then move as it was drawn.
// Plain C-style calls: run them under fz_try; they throw MuPDF errors.
class PdfObjectCopier {
public:
    PdfObjectCopier(fz_context* ctx, pdf_document* src, pdf_document* dst) : m_ctx(ctx), m_src(src), m_dst(dst) {}

    pdf_document* source() const { return m_src; }

    // Streams the source's file holds as they are (not encrypted, not
    // changed since) are not loaded into the copy: it reads them from that
    // file, which begins at `offset` of the copy's own file, when it needs
    // them. A picture-heavy copy then holds none of its pictures in memory.
    void borrowStreamsAt(int64_t offset) { m_borrowedAt = offset; }
    // Where an object of the source that cannot be read (its text, or its
    // stream's bytes) is read again: the source's file read as Repair reads
    // it, which numbers the file's objects as the source does (those from
    // `fileObjects` on are its own). Asked for when first needed; a null
    // document when there is none, and the object arrives as null.
    struct ReadAgain {
        pdf_document* doc = nullptr;
        int fileObjects = 0;
    };
    void readAgainFrom(std::function<ReadAgain()> reading) { m_readAgain = std::move(reading); }
    // Source object `num` becomes object `dstNum` of the copy, or null for 0;
    // -1 copies it as any other object, even when it is left behind.
    void bind(int num, int dstNum) { m_map[num] = dstNum; }
    // Whether `num` is bound or was reached; unbind forgets that, so that
    // it is copied (or left behind) as if it never was.
    bool isBound(int num) const { return m_map.count(num) > 0; }
    void unbind(int num) { m_map.erase(num); }
    // The objects numbered in `numbers` (borrowed, kept alive by the caller)
    // become null unless bound otherwise: a table made once for many copies
    // of one source (every page and annotation), so that each copy binds
    // only what it keeps.
    void leaveBehind(const std::unordered_set<int>* numbers) { m_leftBehind = numbers; }
    // Explicit destinations ([page /Kind numbers…]) leading to source page
    // `num` get their numbers mapped through `toTarget`, page space onto the
    // copy's page space.
    void place(int num, const QTransform& toTarget) { m_placements[num] = toTarget; }
    // The copy's number for source object `num`: 0 for null, -1 when not reached.
    int boundTo(int num) const;
    // `obj` as an object of the copy (a new reference the caller drops).
    pdf_obj* copy(pdf_obj* obj);
    // Copies the content of every queued object. An object that cannot be
    // read, there or read again, arrives as null, a stream that cannot be
    // read as an empty one.
    void drain();

private:
    pdf_obj* copyValue(pdf_obj* obj, int depth);
    void copyObject(int num, int dstNum);
    // The document an object of the source that cannot be read is read
    // again from, when it holds `num`; null otherwise.
    pdf_document* againFor(int num);
    bool borrowStream(int num, int dstNum, pdf_obj* made);
    void placeDestination(pdf_obj* source, pdf_obj* out);

    fz_context* m_ctx;
    pdf_document* m_src;
    pdf_document* m_dst;
    std::unordered_map<int, int> m_map;
    const std::unordered_set<int>* m_leftBehind = nullptr;
    std::unordered_map<int, QTransform> m_placements;
    std::vector<int> m_queue;
    int64_t m_borrowedAt = -1;
    std::function<ReadAgain()> m_readAgain;
    std::optional<ReadAgain> m_again;
};

} // namespace davu::detail
