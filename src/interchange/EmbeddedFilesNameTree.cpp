/*
 * Lists attached files in a PDF's name tree by editing the text of its objects. place() finds how
 * far the chain from catalog to name dictionary to tree already exists, adds the missing links as
 * created objects and puts changed ones in rewritten under their old numbers. An existing tree is
 * read by leafEntries(), merged with the new names and written again as one sorted leaf. Any
 * structure that cannot be followed gives none, and as the lists may have been added to by then,
 * the caller must not use them.
 */
#include "interchange/EmbeddedFilesNameTree.h"
#include "interchange/RawTextScan.h"
#include "pdfraw/PDFRawLexer.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <set>

namespace davu {

using namespace rawtext;
using E = PDFFileAttachmentEmbedder;

namespace {

// The byte order mark FE FF, then each UTF-16 unit with its high byte first: "A" becomes FE FF 00
// 41.
QByteArray utf16Key(const QString& name)
{
    QByteArray key("\xFE\xFF", 2);
    for (const QChar c : name) {
        key += char(c.unicode() >> 8);
        key += char(c.unicode() & 0xFF);
    }
    return key;
}

// Turns a key back into a name for comparing with new ones. Where decoding fails, the bytes are
// taken as Latin-1, so the key still counts as a used name.
QString decodedKey(const QByteArray& key)
{
    if (const auto s = E::decodeHexString(QString::fromLatin1(key.toHex())))
        return *s;
    return QString::fromLatin1(key);
}

QByteArray treeBody(std::vector<EmbeddedFilesNameTree::Entry> entries)
{
    // Name trees are ordered by the bytes of their keys; for our UTF-16 keys
    // that is the order of the names.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    // Keys are written as hex strings, so parentheses and backslashes in them need no escaping.
    QByteArrayList parts;
    for (const auto& e : entries)
        parts.append("<" + e.key.toHex().toUpper() + "> " + QByteArray::number(e.fileSpecNum) + " 0 R");
    return "<< /Names [ " + parts.join(' ') + " ] >>";
}

// The number is added to the original name, not to the last try: with "a.txt" and "a.txt (1)"
// used, another "a.txt" becomes "a.txt (2)". Each result joins the used names, so duplicates
// within the new entries are told apart too.
std::vector<EmbeddedFilesNameTree::Entry> uniqueEntries(const std::vector<std::pair<QString, int64_t>>& entries,
                                                        std::set<QString> used)
{
    std::vector<EmbeddedFilesNameTree::Entry> out;
    for (const auto& [name, fs] : entries) {
        QString unique = name;
        for (int k = 1; used.count(unique); ++k)
            unique = name + QStringLiteral(" (%1)").arg(k);
        used.insert(unique);
        out.push_back({utf16Key(unique), fs});
    }
    return out;
}

} // namespace

// Counts "<<" and ">>" from `open` until they balance. In "<< /A (>>) >>" the pair inside the
// string is passed over and the result is 13, just past the last ">>". Text that ends first gives
// none.
std::optional<qsizetype> EmbeddedFilesNameTree::dictionaryEnd(const QByteArray& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            // A literal string, with nested parentheses and escapes.
            int parens = 1;
            for (++i; i < text.size() && parens > 0; ++i) {
                if (text[i] == '\\')
                    ++i;
                else if (text[i] == '(')
                    ++parens;
                else if (text[i] == ')')
                    --parens;
            }
            // The inner loop stops one past the closing parenthesis; this step back lets the outer
            // loop's increment land on that character.
            --i;
        } else if (c == '<' && i + 1 < text.size() && text[i + 1] == '<') {
            ++depth;
            ++i;
        } else if (c == '<') {
            // A hex string is skipped whole, or its own ">" would pair with the first of a
            // following ">>" and end the dictionary a character early.
            const qsizetype close = text.indexOf('>', i);
            if (close < 0)
                return std::nullopt;
            i = close;
        } else if (c == '>' && i + 1 < text.size() && text[i + 1] == '>') {
            ++i;
            if (--depth == 0)
                return i + 1;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<EmbeddedFilesNameTree::Entry>> EmbeddedFilesNameTree::leafEntries(const QByteArray& nodeText)
{
    const auto m = firstMatch(QStringLiteral("/Names\\s*\\["), nodeText);
    // A node without a /Names array is an empty leaf, not a failure; none is kept for an array
    // that cannot be read to its "]".
    if (!m)
        return std::vector<Entry>{};
    PDFRawLexer lexer{nodeText, m->capturedEnd(0)};
    std::vector<Entry> out;
    while (true) {
        lexer.skipWhitespace();
        if (lexer.atEnd())
            return std::nullopt;
        if (lexer.at(lexer.position) == ']')
            return out;
        Entry e;
        if (lexer.at(lexer.position) == '(') {
            auto s = lexer.readLiteralString();
            if (!s.ok())
                return std::nullopt;
            e.key = s.value();
        } else if (lexer.at(lexer.position) == '<') {
            auto s = lexer.readHexString();
            if (!s.ok())
                return std::nullopt;
            e.key = s.value();
        } else {
            return std::nullopt;
        }
        // Only an indirect reference such as "12 0 R" is accepted as the value; a file
        // specification written in place makes the whole leaf unreadable, so that no entry is lost
        // in a rewrite.
        const auto num = lexer.readInteger();
        const auto gen = lexer.readInteger();
        if (!num || !gen || !lexer.consumeKeyword("R"))
            return std::nullopt;
        e.fileSpecNum = *num;
        out.push_back(std::move(e));
    }
}

std::optional<int64_t> EmbeddedFilesNameTree::place(const QByteArray& catalog, int64_t rootNum,
                                                    const std::vector<std::pair<QString, int64_t>>& entries,
                                                    int64_t next, const QByteArray& bytes, const E::XrefMap& map,
                                                    E::ObjectList& created, E::ObjectList& rewritten)
{
    // With no name dictionary, both objects are new: if next is 50, the tree is 50, the dictionary
    // 51, and the new size 52.
    if (!firstMatch(QStringLiteral("/Names\\b"), catalog)) {
        const qsizetype close = catalog.lastIndexOf(">>");
        if (close < 0)
            return std::nullopt;
        created.emplace_back(next, treeBody(uniqueEntries(entries, {})));
        created.emplace_back(next + 1, "<< /EmbeddedFiles " + QByteArray::number(next) + " 0 R >>");
        rewritten.emplace_back(rootNum, inserted(catalog, close, " /Names " + QByteArray::number(next + 1) + " 0 R "));
        return next + 2;
    }

    // The name dictionary: its own object, or inline in the catalog.
    const auto namesNum = E::refNumber(QStringLiteral("/Names"), catalog);
    QByteArray names;
    qsizetype inlineOpen = -1;
    if (namesNum) {
        const auto body = E::objectBody(*namesNum, bytes, map);
        if (!body)
            return std::nullopt;
        names = *body;
    } else {
        const auto m = firstMatch(QStringLiteral("/Names\\s*<<"), catalog);
        if (!m)
            return std::nullopt;
        // The match ends just after "<<", so two back is where the dictionary opens, as
        // dictionaryEnd() expects.
        inlineOpen = m->capturedEnd(0) - 2;
        const auto end = dictionaryEnd(catalog, inlineOpen);
        if (!end)
            return std::nullopt;
        names = catalog.mid(inlineOpen, *end - inlineOpen);
    }

    if (const auto treeNum = E::refNumber(QStringLiteral("/EmbeddedFiles"), names)) {
        const auto tree = E::objectBody(*treeNum, bytes, map);
        if (!tree)
            return std::nullopt;
        // Only a single leaf can be merged; rewriting a node with /Kids as a leaf would drop the
        // entries beneath it.
        if (tree->contains("/Kids")) {
            davuLog("[PDFFileAttach]", "Existing embedded-files tree has several levels; not changed");
            return std::nullopt;
        }
        const auto old = leafEntries(*tree);
        if (!old)
            return std::nullopt;
        std::vector<Entry> merged;
        std::set<QString> used;
        for (const Entry& e : *old) {
            // An entry is dropped only when its file specification can be read and carries this
            // description; an unreadable one stays. Dropped names are not marked as used, so a
            // file saved again keeps its name without gaining a number.
            const auto fileSpec = E::objectDictionary(e.fileSpecNum, bytes, map);
            if (fileSpec && firstMatch(QStringLiteral("/Desc\\s*\\(Attachment\\)"), *fileSpec))
                continue;
            merged.push_back(e);
            used.insert(decodedKey(e.key));
        }
        for (Entry& e : uniqueEntries(entries, used))
            merged.push_back(std::move(e));
        // The merged tree keeps its object number, so the reference to it still holds and no new
        // number is used up.
        rewritten.emplace_back(*treeNum, treeBody(std::move(merged)));
        return next;
    }
    if (names.contains("/EmbeddedFiles"))
        return std::nullopt; // an inline tree: left as it is

    created.emplace_back(next, treeBody(uniqueEntries(entries, {})));
    const QByteArray insert = " /EmbeddedFiles " + QByteArray::number(next) + " 0 R ";
    // The last ">>" closes the name dictionary itself, since the text ends with it; an earlier one
    // could belong to a nested dictionary.
    const qsizetype close = names.lastIndexOf(">>");
    if (close < 0)
        return std::nullopt;
    // For an inline dictionary, `close` counts from its "<<", so inlineOpen is added to find the
    // same place in the catalog, which is then the object rewritten.
    if (namesNum)
        rewritten.emplace_back(*namesNum, inserted(names, close, insert));
    else
        rewritten.emplace_back(rootNum, inserted(catalog, inlineOpen + close, insert));
    return next + 1;
}

} // namespace davu
