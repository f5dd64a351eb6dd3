// The /EmbeddedFiles name tree, read through every level and written as one
// node: how other programs list the files a document carries
// (PdfEmbeddedFiles.h).
#include "PdfEmbeddedFiles.h"

#include "base/PdfDocumentState.h"
#include "PdfObjectState.h"
#include "PdfObjectValue.h"
#include "base/PdfTreeWalk.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace davu::detail {

namespace {

using Access = PdfObjectAccess;

// Both pointers are borrowed: no reference is taken, so an entry is good only while the document
// still holds the tree it came from.
struct RawEntry {
    pdf_obj* key = nullptr;
    pdf_obj* value = nullptr;
};

// The leaves' entries under `tree` in order; each node is read once.
// Plain C-style: runs under fz_try; the caller owns `out`.
void collectEntries(fz_context* ctx, pdf_obj* tree, std::vector<RawEntry>& out)
{
    detail::forEachTreeEntry(ctx, tree, PDF_NAME(Names), [&](pdf_obj* key, pdf_obj* value) {
        // Keys that are not strings are passed over, because embeddedFiles decodes each key as
        // text to get the file's name.
        if (pdf_is_string(ctx, key))
            out.push_back({key, value});
    });
}

PdfStatus invalid(const char* why)
{
    return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QString::fromLatin1(why)));
}

} // namespace

QList<PdfNamedFile> embeddedFiles(const std::shared_ptr<PdfDocumentState>& d)
{
    fz_context* ctx = mu::context();
    std::vector<RawEntry> entries;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, d->doc), PDF_NAME(Root));
        pdf_obj* tree = pdf_dict_get(ctx, pdf_dict_get(ctx, root, PDF_NAME(Names)), PDF_NAME(EmbeddedFiles));
        collectEntries(ctx, tree, entries);
    });
    // A failure partway also discards the entries already collected, so the caller gets the same
    // empty list as for a document without embedded files.
    if (caught.failed())
        return {};
    QList<PdfNamedFile> files;
    for (const RawEntry& e : entries)
        files.append({detail::decodeText(ctx, e.key), Access::make(d, e.value)});
    return files;
}

// Returns the catalog's former /Names value, which restoreNameDictionary can put back to undo the
// change. An empty `files` still writes a tree, one with an empty array.
PdfResult<PdfObject> replaceEmbeddedFiles(const std::shared_ptr<PdfDocumentState>& d, const QList<PdfNamedFile>& files)
{
    using R = PdfResult<PdfObject>;
    std::vector<std::pair<QByteArray, pdf_obj*>> entries;
    for (const PdfNamedFile& file : files) {
        const auto& state = Access::state(file.fileSpec);
        // Checked for every file before anything is written: an object belongs to one document,
        // and its references mean nothing in another.
        if (!state || state->doc != d)
            return R::failure(invalid("a file specification of another document").error());
        // The object is borrowed from `files`, which outlives the call. Equal names are not
        // merged; the stable sort below leaves them in the caller's order.
        entries.emplace_back(detail::utf16TextBytes(file.name), state->obj);
    }
    // Readers look names up by the order of their keys' bytes.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    fz_context* ctx = mu::context();
    pdf_document* doc = d->doc;
    pdf_obj* previous = nullptr;
    pdf_obj* names = nullptr;
    pdf_obj* tree = nullptr;
    // These are assigned inside fz_try and read after it. Without fz_var their values could be
    // lost when an error jumps out of the block, and the drops below would miss them.
    fz_var(previous);
    fz_var(names);
    fz_var(tree);
    mu::Caught caught;
    fz_try(ctx)
    {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        if (!pdf_is_dict(ctx, root))
            fz_throw(ctx, FZ_ERROR_GENERIC, "no catalog");
        // The catalog's own reference goes when the new dictionary is put in its place, so one is
        // taken here to keep the old dictionary alive until it is wrapped.
        previous = pdf_keep_obj(ctx, pdf_dict_get(ctx, root, PDF_NAME(Names)));
        // A copy of the name dictionary: the previous one stays as it was.
        names = pdf_new_dict(ctx, doc, 4);
        // The length of a null object is 0, so a document without a name dictionary starts from an
        // empty one. The copy is shallow: its values are shared with the old dictionary.
        const int n = pdf_dict_len(ctx, previous);
        for (int i = 0; i < n; ++i)
            pdf_dict_put(ctx, names, pdf_dict_get_key(ctx, previous, i), pdf_dict_get_val(ctx, previous, i));
        tree = pdf_add_new_dict(ctx, doc, 1);
        // One flat array holds key and file specification in turn, so two files take four slots:
        // key, spec, key, spec.
        pdf_obj* array = pdf_dict_put_array(ctx, tree, PDF_NAME(Names), int(2 * entries.size()));
        for (const auto& [key, spec] : entries) {
            pdf_array_push_drop(ctx, array, pdf_new_string(ctx, key.constData(), size_t(key.size())));
            pdf_array_push(ctx, array, spec);
        }
        // Takes the place of any /EmbeddedFiles entry copied above, while the other name trees
        // stay.
        pdf_dict_put(ctx, names, PDF_NAME(EmbeddedFiles), tree);
        // Comes last, so an error in any earlier step leaves the catalog with its old name
        // dictionary.
        pdf_dict_put(ctx, root, PDF_NAME(Names), names);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, tree);
        pdf_drop_obj(ctx, names);
    }
    fz_catch(ctx)
    {
        mu::copyCaught(ctx, caught);
    }
    // Wrapped before the reference taken above is dropped, while the object is certain to be
    // alive.
    PdfObject before = Access::make(d, previous);
    pdf_drop_obj(ctx, previous);
    if (caught.failed())
        return R::failure(mu::toError(caught, PdfErrorCode::Failed));
    return before;
}

// Undoes replaceEmbeddedFiles. A `previous` without an object stands for a catalog that had no
// name dictionary, so the key is then removed rather than set.
PdfStatus restoreNameDictionary(const std::shared_ptr<PdfDocumentState>& d, const PdfObject& previous)
{
    const auto& state = Access::state(previous);
    if (state && state->doc != d)
        return invalid("a name dictionary of another document");
    pdf_obj* value = state ? state->obj : nullptr;
    fz_context* ctx = mu::context();
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, d->doc), PDF_NAME(Root));
        if (value)
            pdf_dict_put(ctx, root, PDF_NAME(Names), value);
        else
            pdf_dict_del(ctx, root, PDF_NAME(Names));
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

} // namespace davu::detail
