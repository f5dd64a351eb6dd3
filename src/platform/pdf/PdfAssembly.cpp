#include "PdfAssembly.h"

#include <algorithm>

#include "PdfAssemblyCatalog.h"
#include "PdfCatalogIndex.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfFormFields.h"
#include "PdfObjectCopier.h"
#include "base/PdfObjectStreamPacking.h"
#include "PdfPageCopying.h"
#include "PdfRepairReading.h"

namespace davu::detail {
namespace {

// What the source's catalog carries over, as its carry says: all of it;
// for a merge its form fields (into `fields`), its outline (pushed to the
// assembly's roots; returned), its named destinations (into `named`) and
// its attached files (to the assembly's files), and of the first source
// what copyLeadingParts takes; nothing for pages carried alone. Plain
// C-style: runs under fz_try.
pdf_obj* copyDocumentParts(PdfAssembly& a, PdfObjectCopier& copier, const PdfAssemblySource& source, bool first,
                           pdf_obj* fields, pdf_obj* named)
{
    fz_context* ctx = a.ctx;
    pdf_document* src = source.state->doc;
    if (source.carry == PdfCarry::catalog) {
        copyCatalog(ctx, copier, src, a.made.doc);
        return nullptr;
    }
    if (source.carry == PdfCarry::pagesAlone)
        return nullptr;
    if (first)
        copyLeadingParts(ctx, copier, src, a.made.doc);
    copyEmbeddedFiles(ctx, copier, src, a.files);
    copyFormFields(ctx, copier, src, a.made.doc, fields);
    pdf_obj* outlineCopy = nullptr;
    pdf_obj* outline = pdf_dict_getp(ctx, pdf_trailer(ctx, src), "Root/Outlines");
    if (pdf_is_indirect(ctx, outline) && pdf_dict_get(ctx, outline, PDF_NAME(First))) {
        pdf_array_push_drop(ctx, a.roots, copier.copy(outline));
        outlineCopy = pdf_array_get(ctx, a.roots, pdf_array_len(ctx, a.roots) - 1);
    }
    copyNamedDestinations(ctx, copier, src, named);
    return outlineCopy;
}

// The picked pages of one source copied, with what they reach and what its
// carry takes along (fields, outline, named destinations, attached files
// and page labels); `first` for the source a merge takes its document's
// parts from.
mu::Caught copySource(PdfAssembly& a, PdfAssemblySource& source, bool first)
{
    fz_context* ctx = a.ctx;
    pdf_document* src = source.state->doc;
    pdf_document* dst = a.made.doc;
    PdfObjectCopier copier(ctx, src, dst);
    copier.borrowStreamsAt(lendFile(ctx, a.made, *source.state));
    copier.readAgainFrom(readAgainOf(source.state));
    std::unordered_set<int> keptAnnots;
    pdf_obj* fields = nullptr;
    pdf_obj* named = nullptr;
    pdf_obj* copiedPages = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        fields = pdf_new_array(ctx, dst, 4);
        named = pdf_new_array(ctx, dst, 16);
        copiedPages = pdf_new_array(ctx, dst, int(source.picked.size()));
        bindPages(a, copier, source, keptAnnots);
    });
    if (!caught.failed())
        caught = copyPickedPages(a, copier, source);
    // Of an outline and destinations read beforehand, only what can stay
    // with these pages is copied; the catalog's copy takes that.
    if (!caught.failed() && source.carry == PdfCarry::catalog && source.scan) {
        std::unordered_set<int> kept;
        for (const auto& [index, page] : source.found)
            kept.insert(page.num);
        caught = copyCatalogPart(ctx, copier, src, dst, source.scan->catalog, kept);
    }
    if (!caught.failed()) {
        caught = mu::guarded(ctx, [&] {
            pdf_obj* outlineCopy = copyDocumentParts(a, copier, source, first, fields, named);
            copier.drain();
            addFormFields(ctx, dst, fields, a.fieldNames);
            if (source.carry == PdfCarry::parts) {
                for (int k : source.picked)
                    pdf_array_push_drop(ctx, copiedPages, pdf_new_indirect(ctx, dst, a.dstNums[size_t(k)], 0));
                addNamedDestinations(ctx, dst, named, copiedPages, outlineCopy);
            }
            if (source.carry != PdfCarry::pagesAlone)
                readPageLabels(ctx, src, source.labels);
        });
    }
    mu::guarded(ctx, [&] {
        pdf_drop_obj(ctx, copiedPages);
        pdf_drop_obj(ctx, named);
        pdf_drop_obj(ctx, fields);
    });
    return caught;
}

// The new document's tree is one flat node: the pages go in as they come.
// Then the named destinations: what leads to a name that went leads
// nowhere, the same as what leads to a page that stayed behind; `named`
// gets those that stay. Plain C-style: runs under fz_try.
void linkPageTree(PdfAssembly& a, DestinationKeys& named)
{
    fz_context* ctx = a.ctx;
    pdf_document* dst = a.made.doc;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    pdf_obj* tree = pdf_dict_get(ctx, root, PDF_NAME(Pages));
    pdf_obj* kids = pdf_dict_get(ctx, tree, PDF_NAME(Kids));
    for (int num : a.dstNums) {
        pdf_array_push_drop(ctx, kids, pdf_new_indirect(ctx, dst, num, 0));
        pdf_obj* page = pdf_array_get(ctx, kids, pdf_array_len(ctx, kids) - 1);
        pdf_dict_put(ctx, page, PDF_NAME(Parent), tree);
    }
    pdf_dict_put_int(ctx, tree, PDF_NAME(Count), pdf_array_len(ctx, kids));
    dropLostNamedDestinations(ctx, dst);
    if (a.merges)
        sortNamedDestinations(ctx, dst);
    namedDestinationKeys(ctx, dst, named);
}

// Links, outline items, fields and the open action that lead to a page or
// a name that stayed behind lose their target; the merged outlines join.
// Plain C-style: runs under fz_try.
void mendLostTargets(PdfAssembly& a, const DestinationKeys& named)
{
    fz_context* ctx = a.ctx;
    pdf_document* dst = a.made.doc;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    pdf_obj* kids = pdf_dict_getp(ctx, root, "Pages/Kids");
    for (int i = 0; i < pdf_array_len(ctx, kids); ++i)
        mendAnnotations(ctx, pdf_array_get(ctx, kids, i), named);
    if (pdf_array_len(ctx, a.roots) > 0) {
        pdf_obj* joined = joinOutlines(ctx, dst, a.roots);
        pdf_dict_put_drop(ctx, root, PDF_NAME(Outlines), joined);
    }
    pdf_obj* outline = pdf_dict_get(ctx, root, PDF_NAME(Outlines));
    if (pdf_is_indirect(ctx, outline) && pdf_is_dict(ctx, outline))
        mendOutline(ctx, dst, outline, named);
    mendFields(ctx, pdf_dict_getp(ctx, root, "AcroForm/Fields"));
    // The fields that stayed behind leave the calculation order too.
    mendCalculationOrder(ctx, dst, pdf_dict_get(ctx, root, PDF_NAME(AcroForm)));
    mendOpenAction(ctx, dst, root, named);
}

// Every source's pages copied in, the tree built and lost targets mended.
mu::Caught assemblePages(PdfAssembly& a, std::vector<PdfAssemblySource>& sources)
{
    fz_context* ctx = a.ctx;
    a.dstNums.assign(a.order.size(), 0);
    a.offPageCopies.assign(a.order.size(), {});
    mu::Caught caught = mu::guarded(ctx, [&] {
        a.roots = pdf_new_array(ctx, a.made.doc, 2);
        a.files = pdf_new_array(ctx, a.made.doc, 4);
    });
    for (size_t s = 0; s < sources.size() && !caught.failed(); ++s) {
        if (!sources[s].picked.empty())
            caught = copySource(a, sources[s], s == 0);
    }
    DestinationKeys named; // those the new document holds, once the lost ones went
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { linkPageTree(a, named); });
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { mendLostTargets(a, named); });
    if (!caught.failed() && a.merges)
        caught = mu::guarded(ctx, [&] { addEmbeddedFiles(ctx, a.made.doc, a.files); });
    mu::guarded(ctx, [&] {
        pdf_drop_obj(ctx, a.files);
        pdf_drop_obj(ctx, a.roots);
    });
    a.roots = nullptr;
    a.files = nullptr;
    return caught;
}

// Each page keeps the label it had in its source, when any source had labels.
mu::Caught carryPageLabels(fz_context* ctx, pdf_document* dst, const std::vector<PdfAssemblySource>& sources,
                           const std::vector<PdfAssemblyPick>& order)
{
    const bool anyLabels = std::any_of(sources.begin(), sources.end(),
                                       [](const PdfAssemblySource& source) { return !source.labels.isEmpty(); });
    if (!anyLabels)
        return {};
    QList<PdfPageLabel> labels;
    for (const PdfAssemblyPick& pick : order)
        labels.append(labelOf(ctx, sources[size_t(pick.document)].labels, pick.page));
    return mu::guarded(ctx, [&] { writePageLabels(ctx, dst, labels); });
}

} // namespace

PdfStatus assembleDocument(const std::shared_ptr<PdfDocumentState>& made,
                           const std::vector<std::shared_ptr<PdfDocumentState>>& states,
                           const std::vector<PdfCarry>& carries, const std::vector<PdfAssemblyPick>& order,
                           const PdfPageScan* scan, std::vector<std::vector<int>>* offPageCopies)
{
    if (carries.size() != states.size())
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("one carry per source")));
    std::vector<PdfAssemblySource> sources;
    for (size_t s = 0; s < states.size(); ++s)
        sources.push_back(PdfAssemblySource{states[s], carries[s], s == 0 ? scan : nullptr, {}, {}, {}, {}, {}});
    std::vector<std::shared_ptr<PdfDocumentState>> all{made};
    all.insert(all.end(), states.begin(), states.end());
    // Every document of the assembly locked together, so two assemblies
    // cannot deadlock.
    const PdfDocumentCall call(std::move(all));
    fz_context* ctx = mu::context();
    if (PdfStatus picked = pickPages(ctx, sources, order, call); !picked)
        return picked;
    made->objectStreams = std::any_of(sources.begin(), sources.end(), [&](const PdfAssemblySource& source) {
        return keptObjectStreams(ctx, *source.state);
    });
    const bool merges = std::find(carries.begin(), carries.end(), PdfCarry::parts) != carries.end();
    PdfAssembly assembly{ctx, *made, order, merges, {}, {}, nullptr, nullptr, {}};
    if (mu::Caught caught = assemblePages(assembly, sources); caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    if (mu::Caught caught = carryPageLabels(ctx, made->doc, sources, order); caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    if (offPageCopies)
        *offPageCopies = std::move(assembly.offPageCopies);
    return {};
}

namespace {

// The picks' pages copied into `target`, on no page tree yet. The caller
// holds every document's lock and has picked the pages.
mu::Caught copyPicks(PdfAssembly& assembly, std::vector<PdfAssemblySource>& sources)
{
    fz_context* ctx = assembly.ctx;
    PdfDocumentState& target = assembly.made;
    for (const PdfAssemblySource& source : sources)
        target.objectStreams = target.objectStreams || keptObjectStreams(ctx, *source.state);
    assembly.dstNums.assign(assembly.order.size(), 0);
    assembly.offPageCopies.assign(assembly.order.size(), {});
    mu::Caught caught;
    for (PdfAssemblySource& source : sources) {
        if (source.picked.empty() || caught.failed())
            continue;
        // The target's own file stays its own: nothing is borrowed into it.
        PdfObjectCopier copier(ctx, source.state->doc, target.doc);
        copier.readAgainFrom(readAgainOf(source.state));
        std::unordered_set<int> keptAnnots;
        caught = mu::guarded(ctx, [&] { bindPages(assembly, copier, source, keptAnnots); });
        if (!caught.failed())
            caught = copyPickedPages(assembly, copier, source);
    }
    return caught;
}

std::vector<PdfAssemblySource> pagesAloneOf(const std::vector<std::shared_ptr<PdfDocumentState>>& states)
{
    std::vector<PdfAssemblySource> sources;
    for (const auto& state : states)
        sources.push_back(PdfAssemblySource{state, PdfCarry::pagesAlone, nullptr, {}, {}, {}, {}, {}});
    return sources;
}

} // namespace

PdfStatus insertCopiedPages(const std::shared_ptr<PdfDocumentState>& target,
                            const std::vector<std::shared_ptr<PdfDocumentState>>& states,
                            const std::vector<PdfAssemblyPick>& order, const QList<int>& indexes)
{
    if (size_t(indexes.size()) != order.size())
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("one index per page")));
    std::vector<PdfAssemblySource> sources = pagesAloneOf(states);
    std::vector<std::shared_ptr<PdfDocumentState>> all{target};
    all.insert(all.end(), states.begin(), states.end());
    const PdfDocumentCall call(std::move(all));
    fz_context* ctx = mu::context();
    if (PdfStatus picked = pickPages(ctx, sources, order, call); !picked)
        return picked;
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, target->doc); }).failed())
        return PdfStatus::failure(pdfError(PdfErrorCode::Failed, QStringLiteral("the page tree cannot be read")));
    for (qsizetype k = 0; k < indexes.size(); ++k) {
        if (indexes[k] < 0 || indexes[k] > count + k)
            return PdfStatus::failure(
                pdfError(PdfErrorCode::PageOutOfRange, QStringLiteral("page index out of range")));
    }
    PageTreeEdit edit(*target);
    PdfAssembly assembly{ctx, *target, order, false, {}, {}, nullptr, nullptr, {}};
    mu::Caught caught = copyPicks(assembly, sources);
    if (!caught.failed()) {
        DestinationKeys named;
        caught = mu::guarded(ctx, [&] {
            namedDestinationKeys(ctx, target->doc, named);
            for (size_t k = 0; k < order.size(); ++k) {
                pdf_obj* page = pdf_new_indirect(ctx, target->doc, assembly.dstNums[k], 0);
                fz_try(ctx)
                {
                    pdf_insert_page(ctx, target->doc, indexes[qsizetype(k)], page);
                    mendAnnotations(ctx, page, named);
                }
                fz_always(ctx)
                {
                    pdf_drop_obj(ctx, page);
                }
                fz_catch(ctx)
                {
                    fz_rethrow(ctx);
                }
            }
        });
    }
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

PdfStatus copyPagesOffTree(const std::shared_ptr<PdfDocumentState>& target,
                           const std::vector<std::shared_ptr<PdfDocumentState>>& states,
                           const std::vector<PdfAssemblyPick>& order, std::vector<int>& pages,
                           std::vector<std::vector<int>>& offPage)
{
    std::vector<PdfAssemblySource> sources = pagesAloneOf(states);
    std::vector<std::shared_ptr<PdfDocumentState>> all{target};
    all.insert(all.end(), states.begin(), states.end());
    const PdfDocumentCall call(std::move(all));
    fz_context* ctx = mu::context();
    if (PdfStatus picked = pickPages(ctx, sources, order, call); !picked)
        return picked;
    PdfAssembly assembly{ctx, *target, order, false, {}, {}, nullptr, nullptr, {}};
    if (mu::Caught caught = copyPicks(assembly, sources); caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    pages = std::move(assembly.dstNums);
    offPage = std::move(assembly.offPageCopies);
    return {};
}

} // namespace davu::detail
