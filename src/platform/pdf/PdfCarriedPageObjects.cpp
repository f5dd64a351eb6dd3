// Unread pages carried into a written file as the source holds them
// (PdfCarriedPageObjects.h).
#include "PdfCarriedPageObjects.h"

#include "base/PdfHeldObjects.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace davu {
namespace {

using detail::PdfHeldObjects;
using detail::PdfHeldPlace;
using detail::PdfObjectReader;
using detail::PdfTokenizer;
using Held = detail::PdfHeldObject;
using Value = PdfObjectReader::Value;
using Type = Value::Type;

// More objects than a walk from a page needs: a file that leads further is
// not followed.
constexpr int mostObjectsWalked = 200'000;

// The dictionary flag isn't handed down to nested values, so a /Length or /Filter inside a nested
// dictionary still counts as a difference. Only the outermost entries of a stream dictionary are
// excused.
bool sameValue(const Value& a, const Value& b, bool streamDictionary = false)
{
    const auto number = [](const Value& v) { return v.is(Type::integer) ? double(v.integer) : v.real; };
    // Integers and reals are compared as one kind before the types are, so 612 and 612.0 are
    // equal, as are two reals less than 1e-6 apart. Without this a writer that only changed how a
    // number is spelled would make its object look different.
    if ((a.is(Type::integer) || a.is(Type::real)) && (b.is(Type::integer) || b.is(Type::real)))
        return std::abs(number(a) - number(b)) < 1e-6;
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case Type::null:
        return true;
    case Type::boolean:
    case Type::integer:
        return a.integer == b.integer;
    // Two reals were already settled by the numeric comparison above and never get here.
    case Type::real:
        return true;
    case Type::name:
    case Type::string:
        return a.text == b.text;
    case Type::reference:
        return a.integer == b.integer && a.gen == b.gen;
    case Type::array:
        if (a.items.size() != b.items.size())
            return false;
        for (size_t i = 0; i < a.items.size(); ++i) {
            if (!sameValue(a.items[i], b.items[i]))
                return false;
        }
        return true;
    case Type::dictionary: {
        // A writer may compress a stream anew: its filters and length are its own.
        const auto kept = [streamDictionary](const QByteArray& key) {
            return !streamDictionary
                   || (key != "Length" && key != "Filter" && key != "DecodeParms" && key != "DL");
        };
        // Sorting both sides by key makes the order of entries irrelevant. An entry whose value is
        // null is left out, since in PDF it means the same as an absent one.
        std::map<QByteArray, const Value*> left;
        std::map<QByteArray, const Value*> right;
        for (const auto& [key, value] : a.entries) {
            if (kept(key) && !value.is(Type::null))
                left[key] = &value;
        }
        for (const auto& [key, value] : b.entries) {
            if (kept(key) && !value.is(Type::null))
                right[key] = &value;
        }
        // With equal counts, finding every left key on the right is enough: the right side can
        // then hold no key of its own.
        if (left.size() != right.size())
            return false;
        for (const auto& [key, value] : left) {
            const auto other = right.find(key);
            if (other == right.end() || !sameValue(*value, *other->second))
                return false;
        }
        return true;
    }
    }
    return false;
}

// Every object number `value` refers to, but through /Parent: a walk from
// a page stays below it.
void referencesOf(const Value& value, std::vector<int>& into)
{
    // Only the number is noted and the object is not opened, so a cycle of references in the file
    // cannot make this recursion endless. Opening the objects is left to reach(). Duplicates may
    // be added; the caller sorts them out.
    if (value.is(Type::reference)) {
        into.push_back(int(value.integer));
    } else if (value.is(Type::array)) {
        for (const Value& item : value.items)
            referencesOf(item, into);
    } else if (value.is(Type::dictionary)) {
        for (const auto& [key, item] : value.entries) {
            if (key != "Parent")
                referencesOf(item, into);
        }
    }
}

// Writes a name back in PDF syntax, with the bytes that would end it or be misread put as # and
// two hex digits: the name "A B" becomes /A#20B, and a # itself becomes #23.
QByteArray nameText(const QByteArray& name)
{
    QByteArray out = "/";
    for (const char c : name) {
        const uchar u = uchar(c);
        // The byte is taken as unsigned so that values from 0x80 up give two digits rather than a
        // negative number, and the padding keeps small ones at two: a tab gives #09.
        if (u <= ' ' || u >= 0x7f || c == '#' || PdfTokenizer::isDelimiter(u))
            out += '#' + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// Turns a parsed value back into PDF text; update() uses it for the trailer entries it repeats.
QByteArray valueText(const Value& value)
{
    switch (value.type) {
    case Type::null:
        return "null";
    case Type::boolean:
        return value.integer ? "true" : "false";
    case Type::integer:
        return QByteArray::number(qlonglong(value.integer));
    case Type::real:
        // Fixed notation, because PDF has no exponent form for reals. Six decimals match the
        // tolerance of sameValue().
        return QByteArray::number(value.real, 'f', 6);
    case Type::name:
        return nameText(value.text);
    case Type::string:
        // Hex form needs no escaping, whatever bytes the string holds, as the binary strings of an
        // /ID often do.
        return "<" + value.text.toHex() + ">";
    case Type::reference:
        return QByteArray::number(qlonglong(value.integer)) + " " + QByteArray::number(value.gen) + " R";
    case Type::array: {
        QByteArray out = "[";
        for (const Value& item : value.items)
            out += valueText(item) + " ";
        return out + "]";
    }
    case Type::dictionary: {
        QByteArray out = "<<";
        for (const auto& [key, item] : value.entries)
            out += nameText(key) + " " + valueText(item) + " ";
        return out + ">>";
    }
    }
    return "null";
}

// A stream dictionary's text with its top-level /Length made `length`.
QByteArray withLength(const QByteArray& dictionary, qint64 length)
{
    // Working on tokens rather than searching the text keeps a "/Length" within a string or a
    // longer name from being taken for the key.
    PdfTokenizer tokens(dictionary);
    int depth = 0;
    for (PdfTokenizer::Token token = tokens.next(); token.kind != PdfTokenizer::Kind::end; token = tokens.next()) {
        if (token.kind == PdfTokenizer::Kind::delimiter) {
            // Arrays count as a level just as dictionaries do, so depth 1 means directly inside
            // the outermost dictionary and a nested /Length is passed over.
            depth += (token.text == "<<" || token.text == "[") ? 1 : (token.text == ">>" || token.text == "]") ? -1 : 0;
            continue;
        }
        if (depth != 1 || token.kind != PdfTokenizer::Kind::name || token.text != "Length")
            continue;
        const PdfTokenizer::Token first = tokens.next();
        qint64 end = first.end();
        // The length may be a number or a reference, which only the next two tokens tell. This
        // position lets the reader go back when they turn out to belong to the entries that
        // follow.
        const qint64 after = tokens.position();
        const PdfTokenizer::Token gen = tokens.next();
        const PdfTokenizer::Token r = tokens.next();
        // For "/Length 12 0 R" all three tokens are replaced, so no stray "0 R" stays behind; for
        // "/Length 12 /Filter" only the 12 is.
        if (first.kind == PdfTokenizer::Kind::integer && gen.kind == PdfTokenizer::Kind::integer && r.isKeyword("R"))
            end = r.end();
        else
            tokens.seek(after);
        return dictionary.left(first.offset) + QByteArray::number(length) + dictionary.mid(end);
    }
    // No /Length at the top level: one is put right after the opening brackets. Text without a
    // dictionary comes back unchanged.
    const qsizetype open = dictionary.indexOf("<<");
    return open < 0 ? dictionary
                    : dictionary.left(open + 2) + " /Length " + QByteArray::number(length) + dictionary.mid(open + 2);
}

// One cross-reference entry of the update. For type 1, field2 is the object's byte offset and
// field3 its generation; for type 2, field2 is the number of the object stream holding it and
// field3 its index there.
struct Row {
    int type = 1;
    qint64 field2 = 0;
    int field3 = 0;
};

// Builds the update in two stages. The walks collect object numbers in m_considered, then the
// consider steps sort them into m_carried, m_carriedStreams and m_regenerated, from which update()
// writes. An instance is meant for one run(), since these sets are not cleared.
class Carrier {
public:
    Carrier(const QByteArray& source, const QByteArray& written, const QList<int>& readPages)
        : m_source(source, true), m_written(written, false), m_read(readPages.begin(), readPages.end())
    {
    }

    // The order of steps matters: the walks must be over before anything is considered, the
    // members of streams need the streams consider() found, and generations are mended last
    // because carried objects are exempt from it.
    std::optional<QByteArray> run()
    {
        const std::optional<Value> trailer = writtenTrailer();
        const Value* root = trailer ? trailer->get("Root") : nullptr;
        if (!root || !root->is(Type::reference) || m_startxref < 0)
            return std::nullopt;
        const std::optional<Held> catalog = readOf(int(root->integer));
        const Value* pages = catalog ? catalog->value.get("Pages") : nullptr;
        if (!pages || !pages->is(Type::reference))
            return std::nullopt;
        walkTree(int(pages->integer));
        // A page the file holds nothing of: nothing can be carried for it.
        if (m_lostPage)
            return std::nullopt;
        // Orphans are looked for only when some node the source holds failed to parse, as only
        // then can pages be missing from the walk.
        if (m_lostNodes)
            reachOrphanPages();
        for (int num : m_considered)
            consider(num);
        considerStreamsMembers();
        renumberGenerations();
        if (m_carried.empty() && m_regenerated.empty())
            return std::nullopt;
        return update(*trailer);
    }

private:
    // The source's object where it parses, else the written file's.
    std::optional<Held> readOf(int num)
    {
        if (std::optional<Held> held = m_source.object(num))
            return held;
        return m_written.object(num);
    }

    // Accepts a damaged node: one without a /Type still counts when it has a /Kids array, but a
    // /Kids array does not make a node of an object typed /Page.
    static bool isNode(const Value& value)
    {
        const Value* type = value.get("Type");
        const Value* kids = value.get("Kids");
        return (type && type->text == "Pages") || (kids && kids->is(Type::array) && !(type && type->text == "Page"));
    }

    void walkTree(int top)
    {
        std::vector<int> nodes{top};
        // Each number enters the stack at most once, so a tree that lists a node twice or loops
        // back to an ancestor still ends.
        std::set<int> seen{top};
        while (!nodes.empty() && int(seen.size()) < mostObjectsWalked) {
            const int num = nodes.back();
            nodes.pop_back();
            // Nodes are considered along with the pages, so that the written tree leads to the
            // same kids as the source's.
            m_considered.insert(num);
            const std::optional<Held> node = m_source.object(num);
            if (!node) {
                // Held but not parsing marks the tree as incomplete, and the written file's
                // version then supplies the kids. A node the source does not hold at all is not
                // followed.
                m_lostNodes = m_lostNodes || m_source.holds(num);
                if (!m_source.holds(num))
                    continue;
            }
            const std::optional<Held> read = node ? node : m_written.object(num);
            const Value* kids = read ? read->value.get("Kids") : nullptr;
            if (!kids || !kids->is(Type::array))
                continue;
            for (const Value& kid : kids->items) {
                if (!kid.is(Type::reference) || !seen.insert(int(kid.integer)).second)
                    continue;
                const int k = int(kid.integer);
                // Nodes are sorted out first, so the tests below concern pages only. A page that
                // was read needs nothing; an unread one is walked if the source holds it and
                // otherwise makes run() give up.
                const std::optional<Held> value = readOf(k);
                if (value && isNode(value->value))
                    nodes.push_back(k);
                else if (!m_read.contains(k) && !m_source.holds(k))
                    m_lostPage = true;
                else if (!m_read.contains(k))
                    reach(k);
            }
        }
    }

    // Page objects the file holds that no node read here lists (a node
    // that does not parse): readers may reach them through it.
    void reachOrphanPages()
    {
        for (const auto& [num, place] : m_source.places()) {
            if (m_read.contains(num) || m_considered.contains(num))
                continue;
            const std::optional<Held> held = m_source.object(num);
            const Value* type = held ? held->value.get("Type") : nullptr;
            if (type && type->is(Type::name) && type->text == "Page")
                reach(num);
        }
    }

    // Walks everything below one page without recursion. m_considered is shared between calls, so
    // a font used by two unread pages is opened for the first and skipped for the second.
    void reach(int from)
    {
        std::vector<int> next{from};
        while (!next.empty() && int(m_considered.size()) < mostObjectsWalked) {
            const int num = next.back();
            next.pop_back();
            // The starting object is opened even when its number is already in the set; anything
            // else found there has been dealt with.
            if (!m_considered.insert(num).second && num != from)
                continue;
            if (const std::optional<Held> held = readOf(num)) {
                std::vector<int> refs;
                referencesOf(held->value, refs);
                for (int r : refs) {
                    if (!m_considered.contains(r))
                        next.push_back(r);
                }
            }
        }
    }

    // Carried where the source holds it and the written file lacks it or
    // holds it otherwise.
    void consider(int num)
    {
        // The source has no such object, so there is nothing to carry, even if something refers to
        // it.
        const PdfHeldPlace* place = m_source.place(num);
        if (!place)
            return;
        const std::optional<Held> source = m_source.object(num);
        const std::optional<Held> written = m_written.object(num);
        if (source && written && sameValue(source->value, written->value, source->dataAt > 0))
            return;
        // One that does not parse here goes as it stands; one in an object
        // stream past what inflates, only where the written file lacks it:
        // what the program read of it there is more than nothing.
        if (!source && (place->stream != 0 ? written.has_value() : !m_source.asItStands(num)))
            return;
        m_carried.insert(num);
        // An object inside an object stream has no bytes of its own to copy. Its stream is noted
        // instead, and update() writes that stream and points the object's entry into it.
        if (place->stream != 0)
            m_carriedStreams.insert(place->stream);
    }

    // A stream carried brings every object of it the written file lacks:
    // what nothing here read of it, readers may read.
    void considerStreamsMembers()
    {
        for (const auto& [num, place] : m_source.places()) {
            if (place.stream != 0 && m_carriedStreams.contains(place.stream) && !m_written.holds(num))
                m_carried.insert(num);
        }
    }

    // A writer that keeps numbers may give an object it read leniently
    // another generation than the file's, which the references to it keep:
    // readers that check generations would read it as null. The written
    // object goes again under the file's generation.
    void renumberGenerations()
    {
        // Carried objects are skipped because they go out with the source's generation anyway; a
        // second entry here would replace theirs in update().
        for (const auto& [num, place] : m_written.places()) {
            if (m_carried.contains(num) || m_carriedStreams.contains(num))
                continue;
            const int given = m_source.generation(num);
            // A negative generation leaves the written object as it is.
            if (given >= 0 && given != m_written.generation(num))
                m_regenerated[num] = given;
        }
    }

    // The written file's object `num` under generation `gen`.
    std::optional<QByteArray> writtenAgain(int num, int gen) const
    {
        const QByteArray& bytes = m_written.bytes();
        // A failed search gives -1, and adding 3 makes 2, which is why a start below 3 means that
        // no "obj" was found.
        const qsizetype start = bytes.indexOf("obj", m_written.place(num)->header) + 3;
        const qsizetype end = bytes.indexOf("endobj", start);
        if (start < 3 || end < 0)
            return std::nullopt;
        return QByteArray::number(num) + " " + QByteArray::number(gen) + " obj" + bytes.mid(start, end + 6 - start)
               + "\n";
    }

    // Also sets m_startxref, which run() checks and update() needs for /Prev, so it has to run
    // before both.
    std::optional<Value> writtenTrailer()
    {
        const QByteArray& bytes = m_written.bytes();
        // The last occurrences are taken, since the end of the file is where the table in force is
        // named.
        const qsizetype start = bytes.lastIndexOf("startxref");
        const qsizetype trailer = bytes.lastIndexOf("trailer");
        if (start < 0 || trailer < 0)
            return std::nullopt;
        PdfTokenizer tokens(bytes);
        // Skips the 9 letters of the keyword, as the 7 below skip those of "trailer".
        tokens.seek(start + 9);
        const PdfTokenizer::Token offset = tokens.next();
        if (!offset.isUnsigned(19))
            return std::nullopt;
        m_startxref = offset.value;
        tokens.seek(trailer + 7);
        PdfObjectReader reader(tokens);
        std::optional<Value> dict = reader.read();
        if (!dict || !dict->is(Type::dictionary))
            return std::nullopt;
        return dict;
    }

    // One object standing alone as the source holds it, its stream's data
    // as readers read it.
    std::optional<QByteArray> objectText(int num)
    {
        // An object that does not parse is passed on as its raw text, without a rebuilt header or
        // length.
        const std::optional<Held> held = m_source.object(num);
        if (!held)
            return m_source.asItStands(num);
        const QByteArray& bytes = m_source.bytes();
        const QByteArray header = QByteArray::number(num) + " " + QByteArray::number(held->gen) + " obj\n";
        // The body runs from behind the "obj" keyword to the end of the value, so neither the
        // header nor the stream keyword is taken twice.
        const qsizetype bodyAt = bytes.indexOf("obj", held->header) + 3;
        const QByteArray body = bytes.mid(bodyAt, held->valueEnd - bodyAt).trimmed();
        if (held->dataAt == 0)
            return header + body + "\nendobj\n";
        const std::optional<QByteArray> data = m_source.streamData(*held);
        if (!data)
            return std::nullopt;
        // The length counts the data alone; the line break before endstream lies outside it.
        return header + withLength(body, data->size()) + "\nstream\n" + *data + "\nendstream\nendobj\n";
    }

    // Appends only: the written bytes stay where they are, so the offsets in their own table,
    // reached through /Prev, remain right. One object without text abandons the whole update.
    std::optional<QByteArray> update(const Value& trailer)
    {
        QByteArray out = m_written.bytes();
        if (!out.endsWith('\n'))
            out += '\n';
        std::map<int, Row> rows;
        std::set<int> standing;
        for (int num : m_carried) {
            if (m_source.place(num)->stream == 0)
                standing.insert(num);
        }
        // A set, so a stream that is both carried itself and needed for its members is written
        // once.
        standing.insert(m_carriedStreams.begin(), m_carriedStreams.end());
        for (int num : standing) {
            const std::optional<QByteArray> text = objectText(num);
            if (!text)
                return std::nullopt;
            const std::optional<Held> held = m_source.object(num);
            // The offset is taken before the text is appended, so it points at the object's
            // header.
            rows[num] = Row{1, out.size(), held ? held->gen : 0};
            out += *text;
        }
        for (int num : m_carried) {
            const PdfHeldPlace* place = m_source.place(num);
            if (place->stream != 0)
                rows[num] = Row{2, place->stream, place->index};
        }
        for (const auto& [num, gen] : m_regenerated) {
            const std::optional<QByteArray> text = writtenAgain(num, gen);
            if (!text)
                return std::nullopt;
            rows[num] = Row{1, out.size(), gen};
            out += *text;
        }
        qint64 size = 0;
        if (const Value* given = trailer.get("Size"); given && given->is(Type::integer))
            size = given->integer;
        // /Size must be above the highest number in use: if that is 57, it is at least 58. There
        // is a last row, as run() stops earlier when nothing is to be written.
        size = std::max<qint64>(size, rows.rbegin()->first + 1);
        QByteArray kept;
        for (const char* key : {"Root", "Info", "ID"}) {
            if (const Value* value = trailer.get(key))
                kept += nameText(key) + " " + valueText(*value) + " ";
        }
        // A classic table has no way to say that an object lies in an object stream, so a single
        // such entry calls for a cross-reference stream.
        const bool inStreams = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.second.type == 2; });
        const qint64 sectionAt = out.size();
        if (!inStreams) {
            out += "xref\n";
            for (const auto& [num, row] : rows) {
                // Every object gets a subsection of its own, so gaps between numbers need no care.
                // An entry must be exactly 20 bytes: 10 digits, a space, 5 digits and the 4 of " n
                // \n".
                out += QByteArray::number(num) + " 1\n" + QByteArray::number(row.field2).rightJustified(10, '0') + " "
                       + QByteArray::number(row.field3).rightJustified(5, '0') + " n \n";
            }
            out += "trailer\n<< /Size " + QByteArray::number(size) + " " + kept + "/Prev "
                   + QByteArray::number(m_startxref) + " >>\n";
        } else {
            // The cross-reference stream is an object too and takes the first free number: with a
            // size of 58 it becomes object 58 and /Size becomes 59. Its row is added before the
            // loop so that it lists itself.
            const int self = int(size);
            rows[self] = Row{1, sectionAt, 0};
            QByteArray index;
            QByteArray data;
            for (const auto& [num, row] : rows) {
                index += QByteArray::number(num) + " 1 ";
                data += char(row.type);
                // High byte first, as the format asks. Each row is 7 bytes, matching /W [1 4 2]:
                // type 1 at offset 66051 with generation 0 gives 01 00 01 02 03 00 00.
                for (int shift = 24; shift >= 0; shift -= 8)
                    data += char((row.field2 >> shift) & 0xff);
                data += char((row.field3 >> 8) & 0xff);
                data += char(row.field3 & 0xff);
            }
            out += QByteArray::number(self) + " 0 obj\n<< /Type /XRef /Size " + QByteArray::number(self + 1) + " "
                   + kept + "/Prev " + QByteArray::number(m_startxref) + " /W [1 4 2] /Index [" + index
                   + "] /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        }
        out += "startxref\n" + QByteArray::number(sectionAt) + "\n%%EOF\n";
        return out;
    }

    PdfHeldObjects m_source;
    PdfHeldObjects m_written;
    std::set<int> m_read;
    // Numbers met by the walks, both nodes and what unread pages reach; it also keeps reach() from
    // opening an object again.
    std::set<int> m_considered;
    std::set<int> m_carried;
    // Object streams to be written whole because a carried object lies in them.
    std::set<int> m_carriedStreams;
    // Object number to the source's generation, for written objects that go out again.
    std::map<int, int> m_regenerated;
    qint64 m_startxref = -1;
    bool m_lostNodes = false;
    bool m_lostPage = false;
};

} // namespace

std::optional<QByteArray> withUnreadPagesCarried(const QByteArray& source, const QByteArray& written,
                                                 const QList<int>& readPages)
{
    // update() packs offsets into four bytes, so a written file of 4 GiB or more is turned down.
    if (source.isEmpty() || written.isEmpty() || written.size() >= (qint64(1) << 32))
        return std::nullopt;
    return Carrier(source, written, readPages).run();
}

} // namespace davu
