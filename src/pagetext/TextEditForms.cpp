/*
 * Replaces the content of a Form XObject reached by a path of names, either in place or as a copy.
 * writeBack walks down the path from the page dictionary, uses referrers to mark each level
 * private or shared, then climbs from the innermost form until a private level or the page takes
 * the change. Written objects go through put, which also keeps them in m_pending so that later
 * lookups by current build on them. Changes to the page dictionary stay in m_pageDict; the caller
 * has to fetch them with pageDictionary() and write them.
 */
#include "pagetext/TextEditForms.h"

namespace davu {

namespace {

PDFRawError formNotFound(const QStringList& path)
{
    return PDFRawError::malformed(QStringLiteral("XObject not found: /") + path.join('/'));
}

} // namespace

TextEditForms::TextEditForms(const PDFRawFile& file, PDFIncrementalWriter& writer, PDFRawDictionary pageDict)
    : m_file(file)
    , m_writer(writer)
    , m_pageDict(std::move(pageDict))
{
}

// Looking in m_pending first lets a second edit build on the first instead of starting again from
// the file. A successful result may still hold no object, so callers check both.
Result<std::optional<PDFRawObject>, PDFRawError> TextEditForms::current(int64_t objNum) const
{
    if (auto it = m_pending.find(objNum); it != m_pending.end())
        return std::optional<PDFRawObject>(it->second);
    return m_file.object(objNum);
}

// Only a failed read is an error; an absent or wrongly typed value gives an empty dictionary. One
// reference is followed, so a target that is itself a reference counts as empty.
Result<PDFRawDictionary, PDFRawError> TextEditForms::resolveDictionary(const PDFRawObject* value) const
{
    using R = Result<PDFRawDictionary, PDFRawError>;
    if (!value)
        return PDFRawDictionary{};
    if (value->isReference()) {
        auto target = current(value->reference().objNum);
        if (!target.ok())
            return R::failure(target.error());
        if (!target.value() || !target.value()->isDictionary())
            return PDFRawDictionary{};
        return target.value()->dictionary();
    }
    if (value->isDictionary())
        return value->dictionary();
    return PDFRawDictionary{};
}

void TextEditForms::put(int64_t objNum, PDFRawObject object, bool isNew)
{
    // The copy has to be stored before the object is moved into the writer below.
    m_pending[objNum] = object;
    if (isNew)
        m_writer.setObject(objNum, std::move(object));
    else
        m_writer.replaceObject(std::move(object), objNum);
}

// Records who lists each form, going down through the forms' own resources. Depth 0 is a page's
// resources, and levels beyond 8 are not entered.
void TextEditForms::countFrom(int64_t referrer, const PDFRawObject* resources, int depth, std::set<int64_t>& visited)
{
    if (depth > 8)
        return;
    auto res = resolveDictionary(resources);
    if (!res.ok())
        return;
    auto xobjects = resolveDictionary(res.value().count("XObject") ? &res.value().at("XObject") : nullptr);
    if (!xobjects.ok())
        return;
    for (const auto& [name, value] : xobjects.value()) {
        if (!value.isReference())
            continue;
        const int64_t target = value.reference().objNum;
        (*m_referrers)[target].insert(referrer);
        // The referrer is recorded before this check, so a form used by two pages gets both, while
        // its own resources are walked once. The check also ends the recursion when forms refer to
        // each other in a circle.
        if (!visited.insert(target).second)
            continue;
        auto object = m_file.object(target);
        if (!object.ok() || !object.value() || !object.value()->isStream())
            continue;
        if (const PDFRawObject* own = object.value()->get("Resources"))
            countFrom(target, own, depth + 1, visited);
    }
}

void TextEditForms::countReferences()
{
    // countFrom dereferences this optional, so it must hold a map before the walk starts. Sharing
    // one visited set over the pages keeps a common form from being walked again.
    m_referrers.emplace();
    std::set<int64_t> visited;
    for (const PDFRawFile::Page& page : m_file.pages()) {
        auto it = page.dict.find("Resources");
        countFrom(page.objNum, it == page.dict.end() ? nullptr : &it->second, 0, visited);
    }
}

// Counts on the first call and reuses the result. An object nobody lists gives the static empty
// set, so the returned reference stays valid.
const std::set<int64_t>& TextEditForms::referrers(int64_t objNum)
{
    static const std::set<int64_t> none;
    if (!m_referrers)
        countReferences();
    auto it = m_referrers->find(objNum);
    return it == m_referrers->end() ? none : it->second;
}

Result<bool, PDFRawError> TextEditForms::writeBack(const QStringList& path, const QByteArray& data)
{
    using R = Result<bool, PDFRawError>;
    if (path.isEmpty())
        return R::failure(PDFRawError::malformed(QStringLiteral("empty XObject path")));

    // With path A, B, if A has its own resources, B's holder is 0, the index of A. If A has none,
    // B is looked up in the page's resources and its holder is -1.
    struct Level {
        int64_t objNum = 0;
        PDFRawObject stream;
        int holder = -1; // the level whose /Resources lists this form; -1 for the page
    };
    std::vector<Level> chain;
    auto pageRes = m_pageDict.find("Resources");
    auto resources = resolveDictionary(pageRes == m_pageDict.end() ? nullptr : &pageRes->second);
    if (!resources.ok())
        return R::failure(resources.error());
    PDFRawDictionary res = resources.value();
    int holder = -1;
    for (const QString& name : path) {
        auto xobjects = resolveDictionary(res.count("XObject") ? &res.at("XObject") : nullptr);
        if (!xobjects.ok())
            return R::failure(xobjects.error());
        // The entry must be a reference, because the form is rewritten or re-pointed by its object
        // number.
        auto entry = xobjects.value().find(name.toStdString());
        if (entry == xobjects.value().end() || !entry->second.isReference())
            return R::failure(formNotFound(path));
        const int64_t objNum = entry->second.reference().objNum;
        auto object = current(objNum);
        if (!object.ok())
            return R::failure(object.error());
        if (!object.value() || !object.value()->isStream())
            return R::failure(formNotFound(path));
        chain.push_back(Level{objNum, *object.value(), holder});
        if (const PDFRawObject* own = object.value()->get("Resources")) {
            auto next = resolveDictionary(own);
            if (!next.ok())
                return R::failure(next.error());
            // The form's own resources become the scope for the next name. A direct dictionary
            // does so even when empty, but a reference that resolves to nothing leaves the
            // enclosing scope in force.
            if (own->isDictionary() || (own->isReference() && !next.value().empty())) {
                res = next.value();
                holder = int(chain.size()) - 1;
            }
        }
    }

    // Private: reached from one object only, and that one private too.
    std::vector<bool> isPrivate(chain.size());
    // A holder comes earlier in the chain, so going outermost first means its flag is already set.
    // If pages P and Q both use A, and only A lists B, then B has one referrer but is still not
    // private, because A is shared.
    for (size_t i = 0; i < chain.size(); ++i) {
        const auto& from = referrers(chain[i].objNum);
        const bool single = from.size() <= 1;
        isPrivate[i] = single && (chain[i].holder < 0 ? true : bool(isPrivate[size_t(chain[i].holder)]));
    }

    // These three keys describe the old encoded bytes and would be wrong for the new data. The
    // other entries of the form's dictionary are kept.
    PDFRawDictionary dict = chain.back().stream.dictionary();
    dict.erase("Filter");
    dict.erase("DecodeParms");
    dict.erase("Length");
    PDFRawObject replacement = PDFIncrementalWriter::flateStream(data, std::move(dict));
    // Climbs from the edited form outward. If A and B are both shared, B is copied, A's dictionary
    // is pointed at that copy, A is copied in turn, and the page is pointed at A's copy.
    int level = int(chain.size()) - 1;
    while (true) {
        const Level& current = chain[size_t(level)];
        // Rewriting in place keeps the object number, so nothing further out has to change and the
        // climb ends.
        if (isPrivate[size_t(level)]) {
            put(current.objNum, std::move(replacement), false);
            return true;
        }
        const int64_t copy = m_writer.nextObjectNumber++;
        put(copy, std::move(replacement), true);
        // chain has one entry for each name in path, so level indexes both. The copy keeps the old
        // name because the parent's content draws the form by it.
        const std::string name = path[level].toStdString();
        if (current.holder < 0) {
            auto added = addPageXObject(name, copy);
            if (!added.ok())
                return added;
            return true;
        }
        // Re-point the holder's resources at the copy; the holder itself is
        // rewritten next (in place when private, else copied in turn).
        const Level& parent = chain[size_t(current.holder)];
        // this-> is needed because the local variable current hides the method. Reading again
        // picks up a pending version; the stream saved on the way down is the substitute when
        // there is none.
        auto parentNow = this->current(parent.objNum);
        if (!parentNow.ok())
            return R::failure(parentNow.error());
        const PDFRawObject parentStream = parentNow.value().value_or(parent.stream);
        PDFRawDictionary parentDict = parentStream.dictionary();
        auto parentRes = resolveDictionary(parentDict.count("Resources") ? &parentDict.at("Resources") : nullptr);
        if (!parentRes.ok())
            return R::failure(parentRes.error());
        PDFRawDictionary newRes = parentRes.value();
        auto parentX = resolveDictionary(newRes.count("XObject") ? &newRes.at("XObject") : nullptr);
        if (!parentX.ok())
            return R::failure(parentX.error());
        PDFRawDictionary newX = parentX.value();
        newX.insert_or_assign(name, PDFRawObject::makeReference(copy, 0));
        // Resources and XObject are stored back as direct dictionaries, so an indirect one that
        // other objects also use is left as it is.
        newRes.insert_or_assign("XObject", PDFRawObject::makeDictionary(std::move(newX)));
        parentDict.insert_or_assign("Resources", PDFRawObject::makeDictionary(std::move(newRes)));
        // The stored data stays encoded as it was; only the dictionary changes.
        replacement = PDFRawObject::makeStream(std::move(parentDict), parentStream.streamData());
        // Goes to the holder, not simply one level up: a form on the path that has no resources of
        // its own does not list the copy and needs no rewrite.
        level = current.holder;
    }
}

// Works on copies and assigns m_pageDict last, so a failed lookup leaves the page dictionary
// unchanged. An existing entry with the same name is replaced, which is how writeBack swaps in a
// copied form.
Result<bool, PDFRawError> TextEditForms::addPageXObject(const std::string& name, int64_t objNum)
{
    using R = Result<bool, PDFRawError>;
    auto pageRes = m_pageDict.find("Resources");
    auto resources = resolveDictionary(pageRes == m_pageDict.end() ? nullptr : &pageRes->second);
    if (!resources.ok())
        return R::failure(resources.error());
    PDFRawDictionary res = resources.value();
    auto xobjects = resolveDictionary(res.count("XObject") ? &res.at("XObject") : nullptr);
    if (!xobjects.ok())
        return R::failure(xobjects.error());
    PDFRawDictionary x = xobjects.value();
    x.insert_or_assign(name, PDFRawObject::makeReference(objNum, 0));
    res.insert_or_assign("XObject", PDFRawObject::makeDictionary(std::move(x)));
    m_pageDict.insert_or_assign("Resources", PDFRawObject::makeDictionary(std::move(res)));
    return true;
}

} // namespace davu
