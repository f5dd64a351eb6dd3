/*
 * Walks a page, name or number tree depth first, handing each step to a callback that can stop the
 * walk by returning false. walkTree sets up one mark per object number and frees the marks whether
 * the walk ends or throws. The walk keeps its own fixed stack instead of recursing, so a deep tree
 * cannot exhaust the call stack. Marks stop loops and repeated nodes, and page counts pass from
 * each node to its parent as the node is left.
 */
#include "PdfTreeWalk.h"

namespace davu::detail {

bool isPageTreeBranch(fz_context* ctx, pdf_obj* obj)
{
    if (!pdf_is_dict(ctx, obj))
        return false;
    // As MuPDF's lookups tell: by the /Type, else by the kids of a
    // dictionary that has no page's media box.
    if (pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type)))
        return pdf_name_eq(ctx, type, PDF_NAME(Pages));
    return pdf_is_array(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Kids))) && !pdf_dict_get(ctx, obj, PDF_NAME(MediaBox));
}

pdf_obj* pageTreeRoot(fz_context* ctx, pdf_document* doc)
{
    return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
}

namespace {

struct Frame {
    pdf_obj* node;
    int index; // in its parent's /Kids
    // Index of the kid to take next, so the walk resumes here after a nested node is left.
    int next;
    int pages;
    int places;
};

// Whether `node` is walked for the first time; marks it. A node written
// inside its parent cannot be listed again.
bool firstVisit(fz_context* ctx, pdf_obj* node, unsigned char* seen, int objects)
{
    if (!pdf_is_indirect(ctx, node))
        return true;
    const int num = pdf_to_num(ctx, node);
    // A number outside the table has no mark to set, so it is turned away like a node already
    // seen.
    if (num <= 0 || num >= objects || seen[num])
        return false;
    seen[num] = 1;
    return true;
}

// The walk itself; `seen` holds a mark per object number. Plain C-style.
void walk(fz_context* ctx, pdf_obj* root, TreeKind kind, TreeVisit visit, void* visitor, unsigned char* seen,
          int objects)
{
    // Depths 0 to treeWalkDepth need one frame more than the limit; the depth test below keeps
    // enter from going past it.
    Frame stack[treeWalkDepth + 1];
    int top = 0;
    const auto enter = [&](pdf_obj* node, int index) {
        pdf_obj* parent = top > 0 ? stack[top - 1].node : nullptr;
        stack[top++] = Frame{node, index, 0, 0, 0};
        return kind != TreeKind::Names
               || visit(visitor, TreeStep{TreeStep::Enter, node, index, nullptr, parent, top - 1, 0, 0});
    };
    // Marks the root, so that a kid referring back to it counts as met before.
    firstVisit(ctx, root, seen, objects);
    if (!enter(root, -1))
        return;
    while (top > 0) {
        Frame& frame = stack[top - 1];
        const int depth = top - 1;
        pdf_obj* kids = pdf_dict_get(ctx, frame.node, PDF_NAME(Kids));
        // A node without a /Kids array has length 0 and is left at once.
        if (frame.next >= pdf_array_len(ctx, kids)) {
            const Frame done = frame;
            pdf_obj* parent = nullptr;
            if (--top > 0) {
                parent = stack[top - 1].node;
                // Added before the Leave step is reported, so a parent's totals are complete when
                // its own turn comes. A root holding a page, a null and a node of two pages leaves
                // with 3 pages and 4 places.
                stack[top - 1].pages += done.pages;
                stack[top - 1].places += done.places;
            }
            if (!visit(visitor, TreeStep{TreeStep::Leave, done.node, done.index, nullptr, parent, depth, done.pages,
                                         done.places}))
                return;
            continue;
        }
        const int index = frame.next++;
        pdf_obj* kid = pdf_array_get(ctx, kids, index);
        TreeStep step{TreeStep::Page, frame.node, index, kid, nullptr, depth, 0, 0};
        if (!pdf_is_dict(ctx, kid)) {
            step.kind = TreeStep::Lost;
            ++frame.places;
        } else if (kind == TreeKind::Pages && !isPageTreeBranch(ctx, kid)) {
            if (firstVisit(ctx, kid, seen, objects)) {
                ++frame.pages;
                ++frame.places;
            } else {
                step.kind = TreeStep::Again;
            }
        } else if (depth + 1 > treeWalkDepth) {
            step.kind = TreeStep::TooDeep;
        } else if (!firstVisit(ctx, kid, seen, objects)) {
            step.kind = TreeStep::Again;
        } else {
            if (!enter(kid, index))
                return;
            continue;
        }
        if (!visit(visitor, step))
            return;
    }
}

} // namespace

void walkTree(fz_context* ctx, pdf_obj* root, TreeKind kind, TreeVisit visit, void* visitor)
{
    if (!pdf_is_dict(ctx, root))
        return;
    pdf_document* doc = pdf_get_bound_document(ctx, root);
    const int objects = doc ? pdf_xref_len(ctx, doc) : 0;
    unsigned char* seen = nullptr;
    // Keeps the pointer's value good after a throw, which MuPDF carries out with longjmp.
    fz_var(seen);
    fz_try(ctx)
    {
        seen = static_cast<unsigned char*>(fz_calloc(ctx, size_t(objects) + 1, 1));
        walk(ctx, root, kind, visit, visitor, seen, objects);
    }
    fz_always(ctx)
    {
        fz_free(ctx, seen);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace davu::detail
