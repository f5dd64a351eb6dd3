/*
 * Carries named destinations and embedded files from source documents into one built document, and
 * renames whatever would clash. Each copy step appends flat key, value pairs to an array, and the
 * matching add step merges them into the target's catalog. Destinations keyed by PDF names and
 * those keyed by strings live in separate places and are checked for clashes separately, and links
 * and outline items then follow the renames. Adding string destinations only appends, so the list
 * has to be sorted after the last source is added. Other functions prune destinations whose page
 * is gone and collect the keys that remain.
 */
#include "PdfCarriedNames.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "PdfObjectCopier.h"
#include "PdfObjectValue.h"
#include "base/PdfTreeWalk.h"

namespace davu::detail {

namespace {

constexpr int maxTreeDepth = 64; // deeper name trees are damaged or hostile

// A destination (an array or a dictionary holding it in /D) whose page was
// not copied.
bool leadsNowhere(fz_context* ctx, pdf_obj* dest)
{
    // Unwraps the dictionary form, so << /D [null /Fit] >> is judged like [null /Fit]. A
    // dictionary without /D does not count as lost.
    if (pdf_is_dict(ctx, dest))
        dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
    return pdf_is_array(ctx, dest) && pdf_array_len(ctx, dest) > 0 && pdf_is_null(ctx, pdf_array_get(ctx, dest, 0));
}

// The first and last key `node` covers, from its names or its kids' limits.
void coveredKeys(fz_context* ctx, pdf_obj* node, pdf_obj** low, pdf_obj** high)
{
    *low = *high = nullptr;
    pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
    // Integer division ignores a trailing key without a value: five elements make two pairs, and
    // the last key is then at index 2.
    const int pairs = pdf_array_len(ctx, names) / 2;
    if (pairs > 0) {
        *low = pdf_array_get(ctx, names, 0);
        *high = pdf_array_get(ctx, names, 2 * (pairs - 1));
        return;
    }
    // For an inner node the range runs from the first kid's lower limit to the last kid's upper
    // one, so the kids' /Limits must already be up to date. Either result may be null when a kid
    // has none.
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    const int n = pdf_array_len(ctx, kids);
    if (n > 0) {
        *low = pdf_array_get(ctx, pdf_dict_get(ctx, pdf_array_get(ctx, kids, 0), PDF_NAME(Limits)), 0);
        *high = pdf_array_get(ctx, pdf_dict_get(ctx, pdf_array_get(ctx, kids, n - 1), PDF_NAME(Limits)), 1);
    }
}

// Takes the lost destinations out of the name tree under `root`, and the
// nodes nothing is left under; false when nothing is left at all. A kid
// that is no node, or one listed before, goes too. Plain C-style.
bool mendNameTree(fz_context* ctx, pdf_obj* root)
{
    // Stays false unless the walk gets as far as leaving the root.
    bool rootHolds = false;
    walkNameTree(ctx, root, [&](const TreeStep& step) {
        if (step.kind == TreeStep::Again || step.kind == TreeStep::TooDeep) {
            // Made null in place, so the kids still to come keep their
            // indexes; the node's null kids go when it is left.
            pdf_array_put(ctx, pdf_dict_get(ctx, step.node, PDF_NAME(Kids)), step.index, PDF_NULL);
            return true;
        }
        // Pruning waits until a node is left, because only then are its kids' limits rewritten and
        // its emptied kids set to null.
        if (step.kind != TreeStep::Leave)
            return true;
        pdf_obj* node = step.node;
        pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
        // Starts at the last complete pair and works backwards: with 7 elements, i begins at 4,
        // the key of the third pair. The value is deleted before the key so that the key's index
        // still holds.
        for (int i = 2 * (pdf_array_len(ctx, names) / 2) - 2; i >= 0; i -= 2) {
            if (leadsNowhere(ctx, pdf_array_get(ctx, names, i + 1))) {
                pdf_array_delete(ctx, names, i + 1);
                pdf_array_delete(ctx, names, i);
            }
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        // Removes the nulls left by emptied, repeated or too deep kids, along with anything else
        // that is no dictionary.
        for (int i = pdf_array_len(ctx, kids) - 1; i >= 0; --i) {
            if (!pdf_is_dict(ctx, pdf_array_get(ctx, kids, i)))
                pdf_array_delete(ctx, kids, i);
        }
        pdf_obj* low = nullptr;
        pdf_obj* high = nullptr;
        coveredKeys(ctx, node, &low, &high);
        // A single leftover key without a value does not keep a node alive.
        const bool holds = pdf_array_len(ctx, names) >= 2 || pdf_array_len(ctx, kids) > 0;
        // The root carries no limits of its own; every other node says what it covers.
        if (holds && low && high && (step.parent || pdf_dict_get(ctx, node, PDF_NAME(Limits)))) {
            // Replacing the old /Limits cannot free `low` or `high`, because they are borrowed
            // from the names or the kids and not from this node's own limits.
            pdf_obj* limits = pdf_dict_put_array(ctx, node, PDF_NAME(Limits), 2);
            pdf_array_push(ctx, limits, low);
            pdf_array_push(ctx, limits, high);
        }
        if (!step.parent)
            rootHolds = holds;
        else if (!holds)
            pdf_array_put(ctx, pdf_dict_get(ctx, step.parent, PDF_NAME(Kids)), step.index, PDF_NULL);
        return true;
    });
    return rootHolds;
}

// `key` with "+n" appended, in the key's own encoding.
std::string withSuffix(const std::string& key, int n)
{
    // A plain "ch1" becomes "ch1+1". A key starting with the bytes FE FF is UTF-16BE, where each
    // suffix character takes two bytes: FE FF 00 41 becomes FE FF 00 41 00 2B 00 31.
    const std::string suffix = "+" + std::to_string(n);
    if (key.size() < 2 || key[0] != '\xFE' || key[1] != '\xFF')
        return key + suffix;
    std::string wide = key; // UTF-16BE text
    for (char c : suffix) {
        wide.push_back('\0');
        wide.push_back(c);
    }
    return wide;
}

// `key` (a file name as stored) with "+n" put before its extension, or
// appended when it has none, in the key's own encoding.
std::string withFileSuffix(const std::string& key, int n)
{
    const bool wide = key.size() >= 2 && key[0] == '\xFE' && key[1] == '\xFF';
    std::string suffix = "+" + std::to_string(n);
    // Without an extension the suffix goes to the end. "report.pdf" becomes "report+1.pdf", while
    // ".profile" becomes ".profile+1", since its only full stop is the first character.
    size_t at = key.size();
    if (wide) {
        std::string widened;
        for (char c : suffix) {
            widened.push_back('\0');
            widened.push_back(c);
        }
        suffix = widened;
        // The last full stop that is not the name's first character.
        for (size_t i = key.size() & ~size_t(1); i >= 6; i -= 2) {
            if (key[i - 2] == '\0' && key[i - 1] == '.') {
                at = i - 2;
                break;
            }
        }
    } else if (const size_t dot = key.rfind('.'); dot != std::string::npos && dot > 0) {
        at = dot;
    }
    return key.substr(0, at) + suffix + key.substr(at);
}

// Every entry of the name tree under `root` whose key is a string, copied
// onto `copied` as key, value. Plain C-style.
void collectTree(fz_context* ctx, PdfObjectCopier& copier, pdf_obj* root, pdf_obj* copied)
{
    forEachTreeEntry(ctx, root, PDF_NAME(Names), [&](pdf_obj* key, pdf_obj* value) {
        // Skipped before either push, so `copied` keeps strict key, value pairs.
        if (!pdf_is_string(ctx, key))
            return;
        pdf_array_push(ctx, copied, key);
        pdf_array_push_drop(ctx, copied, copier.copy(value));
    });
}

using Renames = std::map<std::string, std::string>;

// The renamed form of the destination `dest` names, or null when it keeps its name.
pdf_obj* renamedKey(fz_context* ctx, pdf_obj* dest, const Renames& names, const Renames& strings)
{
    // Names and strings are looked up only in their own map, since the same bytes may be renamed
    // in one and not in the other. The result is a new object that the caller must hand on or
    // drop.
    if (pdf_is_name(ctx, dest)) {
        const auto it = names.find(pdf_to_name(ctx, dest));
        return it == names.end() ? nullptr : pdf_new_name(ctx, it->second.c_str());
    }
    if (pdf_is_string(ctx, dest)) {
        const auto it = strings.find(keyBytes(ctx, dest));
        return it == strings.end() ? nullptr : pdf_new_string(ctx, it->second.data(), it->second.size());
    }
    // Explicit destinations and missing ones carry no key to rename.
    return nullptr;
}

// A link or outline item that names a renamed destination names its new name.
void followRename(fz_context* ctx, pdf_obj* item, const Renames& names, const Renames& strings)
{
    // Safe to repeat on a shared action: a new name is chosen to differ from every key the source
    // brought, so it is not itself a key of the rename map and a second visit finds nothing.
    if (pdf_obj* renamed = renamedKey(ctx, pdf_dict_get(ctx, item, PDF_NAME(Dest)), names, strings))
        pdf_dict_put_drop(ctx, item, PDF_NAME(Dest), renamed);
    pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo))) {
        if (pdf_obj* renamed = renamedKey(ctx, pdf_dict_get(ctx, action, PDF_NAME(D)), names, strings))
            pdf_dict_put_drop(ctx, action, PDF_NAME(D), renamed);
    }
}

void followRenamesInOutline(fz_context* ctx, pdf_obj* node, int depth, const Renames& names, const Renames& strings)
{
    if (depth > maxTreeDepth)
        return;
    for (pdf_obj* item = pdf_dict_get(ctx, node, PDF_NAME(First)); pdf_is_dict(ctx, item);
         item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
        if (pdf_mark_obj(ctx, item))
            break; // the chain loops
        fz_try(ctx)
        {
            // The item is renamed before its children are entered; neither step alters the /First
            // and /Next links being followed.
            followRename(ctx, item, names, strings);
            followRenamesInOutline(ctx, item, depth + 1, names, strings);
        }
        fz_always(ctx) { pdf_unmark_obj(ctx, item); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
}

} // namespace

void dropLostNamedDestinations(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* dests = pdf_dict_get(ctx, root, PDF_NAME(Dests));
    if (pdf_is_dict(ctx, dests)) {
        // Runs from the end so that deleting an entry leaves the ones still to be checked in
        // place.
        for (int k = pdf_dict_len(ctx, dests) - 1; k >= 0; --k) {
            if (leadsNowhere(ctx, pdf_dict_get_val(ctx, dests, k))) {
                // The key's own text goes with the entry.
                const std::string key = pdf_to_name(ctx, pdf_dict_get_key(ctx, dests, k));
                pdf_dict_dels(ctx, dests, key.c_str());
            }
        }
        // An emptied dictionary is removed rather than left behind in the catalog.
        if (pdf_dict_len(ctx, dests) == 0)
            pdf_dict_del(ctx, root, PDF_NAME(Dests));
    }
    pdf_obj* names = pdf_dict_get(ctx, root, PDF_NAME(Names));
    pdf_obj* tree = pdf_dict_get(ctx, names, PDF_NAME(Dests));
    // mendNameTree prunes in place and reports whether anything is left; only an entirely empty
    // tree is unhooked here.
    if (tree && !mendNameTree(ctx, tree)) {
        pdf_dict_del(ctx, names, PDF_NAME(Dests));
        // /Names can hold other trees, such as embedded files, so it goes only when nothing else
        // is in it.
        if (pdf_dict_len(ctx, names) == 0)
            pdf_dict_del(ctx, root, PDF_NAME(Names));
    }
}

// Adds to `keys` without clearing it. Run after dropLostNamedDestinations, it leaves out names
// whose page was not copied, so links by those names count as lost.
void namedDestinationKeys(fz_context* ctx, pdf_document* doc, DestinationKeys& keys)
{
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* dests = pdf_dict_get(ctx, root, PDF_NAME(Dests));
    for (int k = 0; k < pdf_dict_len(ctx, dests); ++k)
        keys.insert(keyBytes(ctx, pdf_dict_get_key(ctx, dests, k)));
    forEachTreeEntry(ctx, pdf_dict_getp(ctx, root, "Names/Dests"), PDF_NAME(Names), [&](pdf_obj* key, pdf_obj*) {
        if (pdf_is_string(ctx, key))
            keys.insert(keyBytes(ctx, key));
    });
}

// Anything but a name or a string, such as an explicit array, gives false and has to be judged by
// other means.
bool namesMissingDestination(fz_context* ctx, pdf_obj* dest, const DestinationKeys& keys)
{
    // Readers look a name up among the strings too, and a string among the
    // names: a key found either way still leads somewhere.
    return (pdf_is_name(ctx, dest) || pdf_is_string(ctx, dest)) && !keys.count(keyBytes(ctx, dest));
}

// Only the entries of `fields` itself are renamed, not their kids: a field's full name starts with
// its topmost ancestor's, so changing that one is enough. `taken` is carried from one source to
// the next and grows by this source's names.
void renameClashingFields(fz_context* ctx, pdf_obj* fields, std::set<std::string>& taken)
{
    const int n = pdf_array_len(ctx, fields);
    std::set<std::string> own;
    // All names of this source are gathered first, so that a new name cannot collide with a field
    // further down the list.
    for (int i = 0; i < n; ++i) {
        pdf_obj* field = pdf_array_get(ctx, fields, i);
        if (pdf_is_string(ctx, pdf_dict_get(ctx, field, PDF_NAME(T))))
            own.insert(pdf_dict_get_text_string(ctx, field, PDF_NAME(T)));
    }
    // Fields of this source that share a name share the new one too.
    std::map<std::string, std::string> renames;
    for (int i = 0; i < n; ++i) {
        pdf_obj* field = pdf_array_get(ctx, fields, i);
        if (!pdf_is_string(ctx, pdf_dict_get(ctx, field, PDF_NAME(T))))
            continue;
        const std::string name = pdf_dict_get_text_string(ctx, field, PDF_NAME(T));
        if (!taken.count(name))
            continue;
        auto renamed = renames.find(name);
        if (renamed == renames.end()) {
            std::string fresh;
            for (int suffix = 1;; ++suffix) {
                fresh = name + "+" + std::to_string(suffix);
                // With "name" taken and this source also holding "name+1", the first free choice
                // is "name+2".
                if (!taken.count(fresh) && !own.count(fresh))
                    break;
            }
            // Reserved at once, so the next renamed field cannot pick it as well.
            own.insert(fresh);
            renamed = renames.emplace(name, fresh).first;
        }
        pdf_dict_put_text_string(ctx, field, PDF_NAME(T), renamed->second.c_str());
    }
    // The replaced names are already in `taken`; what remains in `own` are the names this source
    // really uses.
    for (const auto& [name, fresh] : renames)
        own.erase(name);
    taken.insert(own.begin(), own.end());
}

void copyNamedDestinations(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_obj* copied)
{
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Root));
    pdf_obj* dests = pdf_dict_get(ctx, root, PDF_NAME(Dests));
    // Dictionary keys are pushed as name objects and tree keys as strings. addNamedDestinations
    // tells the two kinds apart by that type alone.
    for (int k = 0; k < pdf_dict_len(ctx, dests); ++k) {
        pdf_array_push(ctx, copied, pdf_dict_get_key(ctx, dests, k));
        pdf_array_push_drop(ctx, copied, copier.copy(pdf_dict_get_val(ctx, dests, k)));
    }
    collectTree(ctx, copier, pdf_dict_getp(ctx, root, "Names/Dests"), copied);
}

void addNamedDestinations(fz_context* ctx, pdf_document* doc, pdf_obj* copied, pdf_obj* pages, pdf_obj* outline)
{
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* dests = pdf_dict_get(ctx, root, PDF_NAME(Dests));
    // Looks only at a /Names array directly in the tree's root, which is the flat form this
    // function itself creates below.
    pdf_obj* pairs = pdf_dict_getp(ctx, root, "Names/Dests/Names");
    // What earlier sources hold, and what this one brings.
    std::set<std::string> takenNames, takenStrings, ownNames, ownStrings;
    for (int k = 0; k < pdf_dict_len(ctx, dests); ++k)
        takenNames.insert(keyBytes(ctx, pdf_dict_get_key(ctx, dests, k)));
    for (int i = 0; i + 1 < pdf_array_len(ctx, pairs); i += 2)
        takenStrings.insert(keyBytes(ctx, pdf_array_get(ctx, pairs, i)));
    const int n = pdf_array_len(ctx, copied);
    // Every key is collected, even one whose destination is skipped below, so a new name cannot
    // coincide with any other key of this source.
    for (int i = 0; i + 1 < n; i += 2) {
        pdf_obj* key = pdf_array_get(ctx, copied, i);
        (pdf_is_name(ctx, key) ? ownNames : ownStrings).insert(keyBytes(ctx, key));
    }
    Renames renamedNames, renamedStrings;
    std::set<std::string> added;
    for (int i = 0; i + 1 < n; i += 2) {
        pdf_obj* key = pdf_array_get(ctx, copied, i);
        pdf_obj* dest = pdf_array_get(ctx, copied, i + 1);
        // Checked before the key is recorded in `added`, so a lost destination does not block a
        // later one with the same key.
        if (pdf_is_null(ctx, dest) || leadsNowhere(ctx, dest))
            continue;
        const bool isName = pdf_is_name(ctx, key);
        const std::set<std::string>& taken = isName ? takenNames : takenStrings;
        const std::set<std::string>& own = isName ? ownNames : ownStrings;
        Renames& renames = isName ? renamedNames : renamedStrings;
        std::string name = keyBytes(ctx, key);
        // The leading character keeps a name and a string with equal bytes apart, as they are
        // separate entries.
        if (!added.insert((isName ? "/" : "(") + name).second)
            continue; // a source that names one destination twice keeps the first
        // `taken` holds only what was there before this source. If it contains "ch1" and "ch1+1",
        // an incoming "ch1" becomes "ch1+2".
        if (taken.count(name)) {
            std::string fresh;
            for (int suffix = 1;; ++suffix) {
                fresh = withSuffix(name, suffix);
                if (!taken.count(fresh) && !own.count(fresh))
                    break;
            }
            // Remembered so that the links and outline items of this source can be redirected
            // below.
            renames.emplace(name, fresh);
            name = fresh;
        }
        if (isName) {
            // Containers are created on first use, so a source without destinations of a kind adds
            // no empty ones.
            if (!dests)
                dests = pdf_dict_put_dict(ctx, root, PDF_NAME(Dests), 8);
            pdf_dict_puts(ctx, dests, name.c_str(), dest);
        } else {
            // `pairs` is set once and then reused by later entries. New pairs go to the end
            // regardless of order, and sortNamedDestinations puts them right afterwards.
            if (!pairs) {
                pdf_obj* names = pdf_dict_get(ctx, root, PDF_NAME(Names));
                if (!pdf_is_dict(ctx, names))
                    names = pdf_dict_put_dict(ctx, root, PDF_NAME(Names), 1);
                pdf_obj* tree = pdf_dict_put_dict(ctx, names, PDF_NAME(Dests), 1);
                pairs = pdf_dict_put_array(ctx, tree, PDF_NAME(Names), 16);
            }
            pdf_array_push_drop(ctx, pairs, pdf_new_string(ctx, name.data(), name.size()));
            pdf_array_push(ctx, pairs, dest);
        }
    }
    if (renamedNames.empty() && renamedStrings.empty())
        return;
    // `pages` and `outline` must belong to this source alone. An earlier source's link to "ch1"
    // means its own destination and would be sent to the wrong place by these renames.
    for (int p = 0; p < pdf_array_len(ctx, pages); ++p) {
        pdf_obj* annots = pdf_dict_get(ctx, pdf_array_get(ctx, pages, p), PDF_NAME(Annots));
        for (int a = 0; a < pdf_array_len(ctx, annots); ++a)
            followRename(ctx, pdf_array_get(ctx, annots, a), renamedNames, renamedStrings);
    }
    if (outline)
        followRenamesInOutline(ctx, outline, 0, renamedNames, renamedStrings);
}

void copyEmbeddedFiles(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_obj* copied)
{
    // Appends to `copied`, so several sources can be gathered into one array before it is added.
    collectTree(ctx, copier, pdf_dict_getp(ctx, pdf_trailer(ctx, src), "Root/Names/EmbeddedFiles"), copied);
}

void addEmbeddedFiles(fz_context* ctx, pdf_document* doc, pdf_obj* copied)
{
    std::vector<std::pair<std::string, pdf_obj*>> files;
    std::set<std::string> taken;
    // All stored keys are known before any is changed, so a new name cannot take one that a later
    // file holds. Of "a.txt", "a.txt" and "a+1.txt", the second becomes "a+2.txt" and the third
    // keeps its name.
    for (int i = 0; i + 1 < pdf_array_len(ctx, copied); i += 2)
        taken.insert(keyBytes(ctx, pdf_array_get(ctx, copied, i)));
    std::set<std::string> used;
    for (int i = 0; i + 1 < pdf_array_len(ctx, copied); i += 2) {
        pdf_obj* spec = pdf_array_get(ctx, copied, i + 1);
        if (!pdf_is_dict(ctx, spec))
            continue; // nothing of it could be read
        std::string key = keyBytes(ctx, pdf_array_get(ctx, copied, i));
        // The first file with a key keeps it; only later ones are renamed.
        if (used.count(key)) {
            std::string fresh;
            for (int suffix = 1;; ++suffix) {
                fresh = withFileSuffix(key, suffix);
                if (!taken.count(fresh) && !used.count(fresh))
                    break;
            }
            key = fresh;
        }
        used.insert(key);
        // `spec` is borrowed from `copied`, which must therefore stay alive until the list is
        // written.
        files.emplace_back(key, spec);
    }
    if (files.empty())
        return;
    // Byte order, as readers search the tree.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Keys are unique by now, so a single leaf in sorted order is a complete tree.
    pdf_obj* leaf = pdf_add_new_dict(ctx, doc, 1);
    fz_try(ctx)
    {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        pdf_obj* names = pdf_dict_get(ctx, root, PDF_NAME(Names));
        if (!pdf_is_dict(ctx, names))
            names = pdf_dict_put_dict(ctx, root, PDF_NAME(Names), 1);
        pdf_obj* list = pdf_dict_put_array(ctx, leaf, PDF_NAME(Names), int(files.size()) * 2);
        for (const auto& [key, spec] : files) {
            pdf_array_push_drop(ctx, list, pdf_new_string(ctx, key.data(), key.size()));
            pdf_array_push(ctx, list, spec);
        }
        // Replaces any existing /EmbeddedFiles, so the files of all sources have to arrive in one
        // call. Done last, so an error while filling the leaf leaves the old entry in place.
        pdf_dict_put(ctx, names, PDF_NAME(EmbeddedFiles), leaf);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, leaf); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void sortNamedDestinations(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* pairs = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Names/Dests/Names");
    const int n = pdf_array_len(ctx, pairs) / 2;
    // Fewer than two pairs are already in order; this also covers a document without string
    // destinations.
    if (n < 2)
        return;
    std::vector<std::pair<std::string, int>> order;
    // Each key is kept with its pair's original position, so that key and value can be moved
    // together.
    for (int i = 0; i < n; ++i)
        order.emplace_back(keyBytes(ctx, pdf_array_get(ctx, pairs, 2 * i)), i);
    // Byte order, as readers search the tree.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    pdf_obj* sorted = pdf_new_array(ctx, doc, 2 * n);
    fz_try(ctx)
    {
        for (const auto& [key, i] : order) {
            pdf_array_push(ctx, sorted, pdf_array_get(ctx, pairs, 2 * i));
            pdf_array_push(ctx, sorted, pdf_array_get(ctx, pairs, 2 * i + 1));
        }
        // The old array is let go only here, after its last pair has been read. The dictionary
        // keeps its own reference, which is why `sorted` is still dropped below.
        pdf_dict_put(ctx, pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Names/Dests"), PDF_NAME(Names), sorted);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, sorted); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace davu::detail
