// Whether a page-tree node read again stands where it is listed (PdfSalvagedNodeCheck.h).
#include "PdfSalvagedNodeCheck.h"

#include <initializer_list>
#include <string_view>

#include "platform/pdf/base/PdfTreeWalk.h"

namespace davu::detail {

namespace {

// The keys a page dictionary has (ISO 32000-2, table 31), each between spaces.
constexpr std::string_view pageKeys = " Type Parent LastModified Resources MediaBox CropBox BleedBox TrimBox ArtBox "
                                      "BoxColorInfo Contents Rotate Group Thumb B Dur Trans Annots AA Metadata "
                                      "PieceInfo StructParents ID PZ SeparationInfo Tabs TemplateInstantiated "
                                      "PresSteps UserUnit VP AF OutputIntents DPart ";

// The keys a node of pages has: its own and those its pages inherit.
constexpr std::string_view nodeKeys = " Type Parent Kids Count Resources MediaBox CropBox Rotate ";

bool isOneOf(std::string_view key, std::string_view names)
{
    if (key.empty() || key.find(' ') != std::string_view::npos)
        return false;
    for (size_t at = names.find(key); at != std::string_view::npos; at = names.find(key, at + 1)) {
        if (names[at - 1] == ' ' && names[at + key.size()] == ' ')
            return true;
    }
    return false;
}

bool onlyKeys(fz_context* ctx, pdf_obj* dict, std::string_view names)
{
    for (int i = 0, n = pdf_dict_len(ctx, dict); i < n; ++i) {
        if (!isOneOf(pdf_to_name(ctx, pdf_dict_get_key(ctx, dict, i)), names))
            return false;
    }
    return true;
}

// Whether `ref` names an object `held` has for another holder than `num`.
bool heldByAnother(fz_context* ctx, const std::unordered_map<int, int>& held, pdf_obj* ref, int num)
{
    const auto found = held.find(pdf_to_num(ctx, ref));
    return found != held.end() && found->second != num;
}

bool isRect(fz_context* ctx, pdf_obj* obj)
{
    if (!pdf_is_array(ctx, obj) || pdf_array_len(ctx, obj) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!pdf_is_number(ctx, pdf_array_get(ctx, obj, i)))
            return false;
    }
    return true;
}

// Whether `accept` takes `value`, or each entry where it is an array.
template <typename Accept>
bool everyEntry(fz_context* ctx, pdf_obj* value, Accept accept)
{
    const bool list = pdf_is_array(ctx, value);
    for (int i = 0, n = list ? pdf_array_len(ctx, value) : 1; i < n; ++i) {
        if (!accept(list ? pdf_array_get(ctx, value, i) : value))
            return false;
    }
    return true;
}

// /Contents: absent, or streams (one, or an array) no other page names.
bool ownContents(fz_context* ctx, const PdfTreeHoldings& holdings, pdf_obj* page, int num)
{
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    return !contents || everyEntry(ctx, contents, [&](pdf_obj* stream) {
        return pdf_is_indirect(ctx, stream) && pdf_is_stream(ctx, stream)
               && !heldByAnother(ctx, holdings.contents, stream, num);
    });
}

// /Annots: absent, or an array of annotations no other page lists
// (references) or of dictionaries.
bool ownAnnotations(fz_context* ctx, const PdfTreeHoldings& holdings, pdf_obj* page, int num)
{
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    return !annots || (pdf_is_array(ctx, annots) && everyEntry(ctx, annots, [&](pdf_obj* annot) {
                           return pdf_is_indirect(ctx, annot) ? !heldByAnother(ctx, holdings.annotations, annot, num)
                                                              : pdf_is_dict(ctx, annot);
                       }));
}

// What a page read again must be besides its own: typed, with a page's
// keys only, its boxes, resources and turn of their kinds.
bool isWholePage(fz_context* ctx, pdf_obj* page)
{
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, page, PDF_NAME(Type)), PDF_NAME(Page)) || !onlyKeys(ctx, page, pageKeys))
        return false;
    for (pdf_obj* box :
         {PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(BleedBox), PDF_NAME(TrimBox), PDF_NAME(ArtBox)}) {
        pdf_obj* value = pdf_dict_get(ctx, page, box);
        if (value && !isRect(ctx, value))
            return false;
    }
    // Resources lost with the page (in the same damaged stream) leave its
    // text in a stand-in font, as other readers draw it: still its own.
    pdf_obj* resources = pdf_resolve_indirect(ctx, pdf_dict_get(ctx, page, PDF_NAME(Resources)));
    pdf_obj* rotate = pdf_dict_get(ctx, page, PDF_NAME(Rotate));
    return (!resources || pdf_is_dict(ctx, resources)) && (!rotate || pdf_is_int(ctx, rotate));
}

// Whether `node`'s /Parent names the node listing it.
bool namesItsParent(fz_context* ctx, pdf_obj* node, int listedBy)
{
    pdf_obj* parent = pdf_dict_get(ctx, node, PDF_NAME(Parent));
    return pdf_is_indirect(ctx, parent) && (listedBy == notListed || pdf_to_num(ctx, parent) == listedBy);
}

// A node of pages: kids, and read past the damage a count. Its place is
// where it is listed: its kids read again prove theirs in turn, and those
// that are another node's go (settleProvenNode).
bool isNode(fz_context* ctx, pdf_obj* node, PdfSalvagedFrom from)
{
    pdf_obj* count = pdf_dict_get(ctx, node, PDF_NAME(Count));
    return pdf_is_array(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)))
           && (from == PdfSalvagedFrom::decodedPart || (pdf_is_int(ctx, count) && pdf_to_int(ctx, count) >= 0));
}

// Whether `kid` of node `num` is another node's: one the tree read lists
// it, or it names as its parent a node that lists it.
bool anotherNodesKid(fz_context* ctx, const PdfTreeHoldings& holdings, pdf_obj* kid, int num)
{
    if (pdf_is_indirect(ctx, kid) && heldByAnother(ctx, holdings.listedBy, kid, num))
        return true;
    pdf_obj* parent = pdf_dict_get(ctx, kid, PDF_NAME(Parent));
    if (!pdf_is_indirect(ctx, parent) || pdf_to_num(ctx, parent) == num || !pdf_is_indirect(ctx, kid))
        return false;
    pdf_obj* theirs = pdf_dict_get(ctx, parent, PDF_NAME(Kids));
    for (int i = 0, n = pdf_array_len(ctx, theirs); i < n; ++i) {
        if (pdf_to_num(ctx, pdf_array_get(ctx, theirs, i)) == pdf_to_num(ctx, kid))
            return true;
    }
    return false;
}

// Untyped with kids: a node whose typing line a flipped bit garbled.
bool isBranch(fz_context* ctx, pdf_obj* node)
{
    pdf_obj* type = pdf_dict_get(ctx, node, PDF_NAME(Type));
    return type ? pdf_name_eq(ctx, type, PDF_NAME(Pages)) : pdf_is_array(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)));
}

bool proves(fz_context* ctx, const PdfTreeHoldings& holdings, int num, pdf_obj* node, int listedBy,
            PdfSalvagedFrom from)
{
    if (num <= 0 || !pdf_is_dict(ctx, node) || pdf_is_stream(ctx, node))
        return false;
    if (isBranch(ctx, node))
        return isNode(ctx, node, from);
    return namesItsParent(ctx, node, listedBy) && isWholePage(ctx, node) && ownContents(ctx, holdings, node, num)
           && ownAnnotations(ctx, holdings, node, num);
}

} // namespace

int nodeNumber(fz_context* ctx, pdf_obj* node)
{
    return pdf_is_indirect(ctx, node) ? pdf_to_num(ctx, node) : 0;
}

void noteTreeStep(fz_context* ctx, PdfTreeHoldings& holdings, const TreeStep& step)
{
    if (step.kind == TreeStep::Page || step.kind == TreeStep::Lost)
        holdings.listedBy.emplace(nodeNumber(ctx, step.kid), nodeNumber(ctx, step.node));
    else if (step.kind == TreeStep::Leave && step.parent)
        holdings.listedBy.emplace(nodeNumber(ctx, step.node), nodeNumber(ctx, step.parent));
    if (step.kind == TreeStep::Page)
        notePageHoldings(ctx, holdings, nodeNumber(ctx, step.kid), step.kid);
}

void notePageHoldings(fz_context* ctx, PdfTreeHoldings& holdings, int num, pdf_obj* page)
{
    const auto note = [&](std::unordered_map<int, int>& held) {
        return [&](pdf_obj* ref) {
            if (pdf_is_indirect(ctx, ref))
                held.emplace(pdf_to_num(ctx, ref), num);
            return true;
        };
    };
    everyEntry(ctx, pdf_dict_get(ctx, page, PDF_NAME(Contents)), note(holdings.contents));
    everyEntry(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots)), note(holdings.annotations));
}

bool provesItsPlace(fz_context* ctx, const PdfTreeHoldings& holdings, int num, pdf_obj* node, int listedBy,
                    PdfSalvagedFrom from)
{
    bool proven = false;
    if (mu::guarded(ctx, [&] { proven = proves(ctx, holdings, num, node, listedBy, from); }).failed())
        return false;
    return proven;
}

void settleProvenNode(fz_context* ctx, const PdfTreeHoldings& holdings, pdf_obj* node, int num, int listedBy)
{
    if (!isBranch(ctx, node))
        return;
    for (int i = pdf_dict_len(ctx, node) - 1; i >= 0; --i) {
        pdf_obj* key = pdf_dict_get_key(ctx, node, i);
        if (!isOneOf(pdf_to_name(ctx, key), nodeKeys))
            pdf_dict_del(ctx, node, key);
    }
    pdf_dict_put(ctx, node, PDF_NAME(Type), PDF_NAME(Pages));
    if (listedBy > 0 && !namesItsParent(ctx, node, listedBy))
        pdf_dict_put_drop(ctx, node, PDF_NAME(Parent),
                          pdf_new_indirect(ctx, pdf_get_bound_document(ctx, node), listedBy, 0));
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i) {
        if (anotherNodesKid(ctx, holdings, pdf_array_get(ctx, kids, i), num))
            pdf_array_put(ctx, kids, i, PDF_NULL);
    }
}

} // namespace davu::detail
