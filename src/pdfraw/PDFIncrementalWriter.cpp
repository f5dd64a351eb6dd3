/*
 * Turns queued objects into the bytes of an incremental update. Adding, replacing or setting an
 * object only records it in `m_pending`; finishUpdate() then sorts the queue, writes the bodies
 * while noting their offsets, and closes with a cross-reference table and trailer that point back
 * to the old file. The finishing methods are const and leave the queue in place, so they can be
 * called again after more objects are added.
 */
#include "pdfraw/PDFIncrementalWriter.h"

#include "pdfraw/FlateEncoder.h"

#include <algorithm>
#include <cstdio>

namespace davu {

namespace {

// Generations outside 0..65535 cannot be written into a 20-byte entry; a
// damaged file's value is clamped in both the header and the entry.
int64_t writableGeneration(int64_t gen)
{
    return std::clamp<int64_t>(gen, 0, 65535);
}

void appendInt(int64_t v, QByteArray& out)
{
    // 24 bytes hold the longest 64-bit value: 19 digits, a sign and the terminator.
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    out.append(buf, n);
}

} // namespace

PDFIncrementalWriter::PDFIncrementalWriter(PDFRawFile file, QByteArray originalData)
    : m_file(std::move(file))
    , m_originalData(std::move(originalData))
{
    // New numbers start at the old /Size, but never at a number the file
    // already lists: a damaged /Size would otherwise make the update
    // overwrite existing objects.
    nextObjectNumber = std::max({m_file.maxObjectNumber() + 1, m_file.highestListedObjectNumber() + 1, int64_t(1)});
}

// Appends without looking for an earlier object of the same number; replaceObject() and
// setObject() remove that one first.
void PDFIncrementalWriter::queue(int64_t objNum, int64_t gen, PDFRawObject object)
{
    m_pending.push_back(PendingObject{objNum, gen, std::move(object)});
}

int64_t PDFIncrementalWriter::addObject(PDFRawObject object)
{
    const int64_t number = nextObjectNumber++;
    queue(number, 0, std::move(object));
    return number;
}

// Keeps the generation the file lists for the number, so existing references to it still match; a
// number the file does not list gets 0. An earlier pending version is dropped, so the last call
// wins.
void PDFIncrementalWriter::replaceObject(PDFRawObject object, int64_t objNum)
{
    std::erase_if(m_pending, [objNum](const PendingObject& p) { return p.num == objNum; });
    int64_t gen = 0;
    const auto& entries = m_file.xrefEntries();
    if (auto it = entries.find(objNum); it != entries.end())
        gen = it->second.gen;
    queue(objNum, gen, std::move(object));
}

// Unlike replaceObject(), uses generation 0 whatever the file lists. It does not move
// `nextObjectNumber`, so a later addObject() can reach the same number: with the counter at 10,
// setObject(12) and three additions queue 12 twice.
void PDFIncrementalWriter::setObject(int64_t objNum, PDFRawObject object)
{
    std::erase_if(m_pending, [objNum](const PendingObject& p) { return p.num == objNum; });
    queue(objNum, 0, std::move(object));
}

PDFRawObject PDFIncrementalWriter::flateStream(const QByteArray& data, PDFRawDictionary dict)
{
    std::optional<QByteArray> compressed = zlibCompress(data);
    if (!compressed)
        return PDFRawObject::makeStream(std::move(dict), data);
    // Overwrites a /Filter already in `dict`, so `data` has to be the unfiltered bytes.
    dict.insert_or_assign("Filter", PDFRawObject::makeName("FlateDecode"));
    return PDFRawObject::makeStream(std::move(dict), std::move(*compressed));
}

QByteArray PDFIncrementalWriter::finish() const
{
    return m_originalData + finishUpdate();
}

QByteArray PDFIncrementalWriter::finishUpdate() const
{
    if (m_pending.empty())
        return {};

    // Offsets count from the start of the original bytes.
    const int64_t base = m_originalData.size();
    QByteArray out;
    // The first object header must start on its own line. This byte is part of `out`, so the
    // offsets below already count it.
    if (m_originalData.isEmpty() || m_originalData.back() != '\n')
        out.append('\n');

    std::vector<const PendingObject*> order;
    order.reserve(m_pending.size());
    for (const PendingObject& p : m_pending)
        order.push_back(&p);
    // The table needs ascending numbers. The stable sort keeps objects with equal numbers in queue
    // order, which makes the later body the one that counts.
    std::stable_sort(order.begin(), order.end(),
                     [](const PendingObject* a, const PendingObject* b) { return a->num < b->num; });

    // Object number to (offset, generation); a number queued twice keeps the
    // offset of its later body.
    std::vector<std::pair<int64_t, std::pair<int64_t, int64_t>>> entries;
    entries.reserve(order.size());
    for (const PendingObject* p : order) {
        const int64_t gen = writableGeneration(p->gen);
        // Taken just before the object number is written, because a table entry must point at the
        // first digit of "12 0 obj".
        const int64_t offset = base + out.size();
        appendInt(p->num, out);
        out.append(' ');
        appendInt(gen, out);
        out.append(" obj\n");
        p->obj.serialize(out);
        out.append("\nendobj\n");
        if (!entries.empty() && entries.back().first == p->num)
            entries.back().second = {offset, gen};
        else
            entries.push_back({p->num, {offset, gen}});
    }

    const int64_t xrefOffset = base + out.size();
    out.append("xref\n");
    char line[64];
    // Each run of consecutive numbers becomes one subsection: objects 4, 5 and 9 give the headers
    // "4 2" and "9 1".
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        while (j < entries.size() && entries[j].first == entries[j - 1].first + 1)
            ++j;
        appendInt(entries[i].first, out);
        out.append(' ');
        appendInt(int64_t(j - i), out);
        out.append('\n');
        for (size_t k = i; k < j; ++k) {
            // Exactly 20 bytes per entry: 10 digits, space, 5 digits, space, "n", space, newline.
            // Readers may rely on that width to jump to an entry.
            const int n = std::snprintf(line, sizeof line, "%010lld %05lld n \n",
                                        static_cast<long long>(entries[k].second.first),
                                        static_cast<long long>(entries[k].second.second));
            out.append(line, n);
        }
        i = j;
    }

    PDFRawDictionary trailer;
    const PDFRawDictionary& old = m_file.trailer();
    // Only these keys carry over from the old trailer; /Size and /Prev describe this update and
    // are set below.
    for (const char* key : {"Root", "Info", "ID"}) {
        if (auto it = old.find(key); it != old.end())
            trailer.emplace(key, it->second);
    }
    // /Size must also cover a number a caller set above the counter.
    const int64_t size = std::max(nextObjectNumber, entries.back().first + 1);
    trailer.insert_or_assign("Size", PDFRawObject::makeInteger(size));
    // Leads readers to the previous newest section, where they find the objects this update does
    // not touch.
    trailer.insert_or_assign("Prev", PDFRawObject::makeInteger(m_file.lastXrefOffset()));
    out.append("trailer\n");
    PDFRawObject::makeDictionary(std::move(trailer)).serialize(out);
    out.append("\nstartxref\n");
    appendInt(xrefOffset, out);
    out.append("\n%%EOF\n");
    return out;
}

} // namespace davu
