#include "PdfCarriedNames.h"

#include <map>

namespace davu::detail {

namespace {

constexpr int maxTreeDepth = 64; // deeper name trees are damaged or hostile

// A destination (an array or a dictionary holding it in /D) whose page was
// not copied.
bool leadsNowhere(fz_context* ctx, pdf_obj* dest)
{
    if (pdf_is_dict(ctx, dest))
        dest = pdf_dict_get(ctx, dest, PDF_NAME(D));
    return pdf_is_array(ctx, dest) && pdf_array_len(ctx, dest) > 0 && pdf_is_null(ctx, pdf_array_get(ctx, dest, 0));
}

// The first and last key `node` covers, from its names or its kids' limits.
void coveredKeys(fz_context* ctx, pdf_obj* node, pdf_obj** low, pdf_obj** high)
{
    *low = *high = nullptr;
    pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
    const int pairs = pdf_array_len(ctx, names) / 2;
    if (pairs > 0) {
        *low = pdf_array_get(ctx, names, 0);
        *high = pdf_array_get(ctx, names, 2 * (pairs - 1));
        return;
    }
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    const int n = pdf_array_len(ctx, kids);
    if (n > 0) {
        *low = pdf_array_get(ctx, pdf_dict_get(ctx, pdf_array_get(ctx, kids, 0), PDF_NAME(Limits)), 0);
        *high = pdf_array_get(ctx, pdf_dict_get(ctx, pdf_array_get(ctx, kids, n - 1), PDF_NAME(Limits)), 1);
    }
}

// Takes the lost destinations out of the name tree node `node` and its
// kids; false when nothing is left under it.
bool mendNameNode(fz_context* ctx, pdf_obj* node, int depth, bool isRoot)
{
    if (!pdf_is_dict(ctx, node) || depth > maxTreeDepth || pdf_mark_obj(ctx, node))
        return false; // damaged, or a tree that loops
    bool holds = false;
    fz_try(ctx)
    {
        pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
        for (int i = 2 * (pdf_array_len(ctx, names) / 2) - 2; i >= 0; i -= 2) {
            if (leadsNowhere(ctx, pdf_array_get(ctx, names, i + 1))) {
                pdf_array_delete(ctx, names, i + 1);
                pdf_array_delete(ctx, names, i);
            }
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        for (int i = pdf_array_len(ctx, kids) - 1; i >= 0; --i) {
            if (!mendNameNode(ctx, pdf_array_get(ctx, kids, i), depth + 1, false))
                pdf_array_delete(ctx, kids, i);
        }
        pdf_obj* low = nullptr;
        pdf_obj* high = nullptr;
        coveredKeys(ctx, node, &low, &high);
        holds = pdf_array_len(ctx, names) >= 2 || pdf_array_len(ctx, kids) > 0;
        // The root carries no limits of its own; every other node says what it covers.
        if (holds && low && high && (!isRoot || pdf_dict_get(ctx, node, PDF_NAME(Limits)))) {
            pdf_obj* limits = pdf_dict_put_array(ctx, node, PDF_NAME(Limits), 2);
            pdf_array_push(ctx, limits, low);
            pdf_array_push(ctx, limits, high);
        }
    }
    fz_always(ctx) { pdf_unmark_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return holds;
}

} // namespace

void dropLostNamedDestinations(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* dests = pdf_dict_get(ctx, root, PDF_NAME(Dests));
    if (pdf_is_dict(ctx, dests)) {
        for (int k = pdf_dict_len(ctx, dests) - 1; k >= 0; --k) {
            if (leadsNowhere(ctx, pdf_dict_get_val(ctx, dests, k))) {
                // The key's own text goes with the entry.
                const std::string key = pdf_to_name(ctx, pdf_dict_get_key(ctx, dests, k));
                pdf_dict_dels(ctx, dests, key.c_str());
            }
        }
        if (pdf_dict_len(ctx, dests) == 0)
            pdf_dict_del(ctx, root, PDF_NAME(Dests));
    }
    pdf_obj* names = pdf_dict_get(ctx, root, PDF_NAME(Names));
    pdf_obj* tree = pdf_dict_get(ctx, names, PDF_NAME(Dests));
    if (tree && !mendNameNode(ctx, tree, 0, true)) {
        pdf_dict_del(ctx, names, PDF_NAME(Dests));
        if (pdf_dict_len(ctx, names) == 0)
            pdf_dict_del(ctx, root, PDF_NAME(Names));
    }
}

void renameClashingFields(fz_context* ctx, pdf_obj* fields, std::set<std::string>& taken)
{
    const int n = pdf_array_len(ctx, fields);
    std::set<std::string> own;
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
                if (!taken.count(fresh) && !own.count(fresh))
                    break;
            }
            own.insert(fresh);
            renamed = renames.emplace(name, fresh).first;
        }
        pdf_dict_put_text_string(ctx, field, PDF_NAME(T), renamed->second.c_str());
    }
    for (const auto& [name, fresh] : renames)
        own.erase(name);
    taken.insert(own.begin(), own.end());
}

} // namespace davu::detail
