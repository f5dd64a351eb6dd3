#include "doctools/PageOrganisation.h"

#include "doctools/OutputNaming.h"
#include "doctools/PageGeometry.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <algorithm>

namespace davu {
namespace {

ToolStatus fail(const QString& message)
{
    return toolFailure(ToolEngineError::message(message));
}

// Appends `page` to `target`; false when the platform refuses the copy.
bool appendCopy(PdfDocument& target, const PdfPage& page)
{
    return target.insertPageCopy(page, target.pageCount()).ok();
}

// copyPages over pages already looked up (one walk of the tree for many copies).
ToolResult<PdfDocument> copyFrom(const QList<PdfPage>& pages, const QList<int>& indexes)
{
    PdfDocument copy = PdfDocument::create();
    for (int index : indexes) {
        const PdfPage page = pages.value(index);
        if (page.isNull())
            continue;
        if (!appendCopy(copy, page))
            return ToolResult<PdfDocument>::failure(ToolEngineError::message(Strings::toolsErrWrite()));
    }
    return copy;
}

} // namespace

ToolResult<PdfDocument> copyPages(const PdfDocument& source, const QList<int>& indexes)
{
    return copyFrom(source.pages(), indexes);
}

ToolStatus mergePDFs(ToolRun& run, const QList<PdfDocument>& documents, const QString& baseName)
{
    PdfDocument merged = PdfDocument::create();
    for (qsizetype d = 0; d < documents.size(); ++d) {
        for (const PdfPage& page : documents[d].pages()) {
            if (auto s = run.check(); !s)
                return s;
            if (!page.isNull() && !appendCopy(merged, page))
                return fail(Strings::toolsErrWrite());
        }
        run.report(double(d + 1) / double(documents.size()));
    }
    if (merged.pageCount() == 0)
        return fail(Strings::toolsErrCannotOpen());
    return writeStagedDocument(run, merged, outputBaseName(baseName, Strings::toolsSuffixMerged()));
}

ToolStatus splitPDF(ToolRun& run, const PdfDocument& document, const QString& baseName, const SplitMode& mode)
{
    const int pages = document.pageCount();
    if (pages == 0)
        return fail(Strings::toolsErrCannotOpen());
    QList<QList<int>> groups;
    if (const auto* c = std::get_if<SplitMode::chunks>(&mode.value)) {
        const int step = std::max(c->pagesPerFile, 1);
        for (int s = 0; s < pages; s += step) {
            QList<int> group;
            for (int i = s; i < std::min(s + step, pages); ++i)
                group.append(i);
            groups.append(group);
        }
    } else if (const auto* r = std::get_if<SplitMode::ranges>(&mode.value)) {
        groups = r->groups;
    } else {
        for (int i = 0; i < pages; ++i)
            groups.append(QList<int>{i});
    }
    if (groups.isEmpty())
        return fail(Strings::toolsErrRange());
    const QList<PdfPage> all = document.pages();
    for (qsizetype k = 0; k < groups.size(); ++k) {
        if (auto s = run.check(); !s)
            return s;
        auto part = copyFrom(all, groups[k]);
        if (!part.ok())
            return toolFailure(part.error());
        const QString name = Strings::format(QStringLiteral("%@ \u2013 ") + Strings::toolsSuffixPart(), baseName, int(k + 1));
        if (auto s = writeStagedDocument(run, part.value(), name); !s)
            return s;
        run.report(double(k + 1) / double(groups.size()));
    }
    return {};
}

ToolStatus extractPagesToFile(ToolRun& run, const PdfDocument& document, const QString& baseName,
                              const QList<int>& indexes)
{
    if (indexes.isEmpty())
        return fail(Strings::toolsErrRange());
    QList<int> ascending = indexes;
    std::sort(ascending.begin(), ascending.end());
    auto extracted = copyPages(document, ascending);
    if (!extracted.ok())
        return toolFailure(extracted.error());
    run.report(0.8);
    return writeStagedDocument(run, extracted.value(), outputBaseName(baseName, Strings::toolsSuffixExtracted()));
}

ToolStatus writeWithoutPages(ToolRun& run, const PdfDocument& document, const QString& baseName,
                             const QList<int>& indexesToDelete)
{
    if (indexesToDelete.isEmpty())
        return fail(Strings::toolsErrRange());
    const int pages = document.pageCount();
    if (indexesToDelete.size() >= pages)
        return fail(Strings::toolsErrDeleteAll());
    QList<int> kept;
    for (int i = 0; i < pages; ++i) {
        if (!indexesToDelete.contains(i))
            kept.append(i);
    }
    // A list of repeated or out-of-range indexes can still name every page.
    if (kept.isEmpty())
        return fail(Strings::toolsErrDeleteAll());
    auto copy = copyPages(document, kept);
    if (!copy.ok())
        return toolFailure(copy.error());
    run.report(0.8);
    return writeStagedDocument(run, copy.value(), outputBaseName(baseName, Strings::toolsSuffixDeleted()));
}

ToolStatus writeReversedPages(ToolRun& run, const PdfDocument& document, const QString& baseName)
{
    const int pages = document.pageCount();
    if (pages == 0)
        return fail(Strings::toolsErrCannotOpen());
    QList<int> order;
    for (int i = pages - 1; i >= 0; --i)
        order.append(i);
    auto copy = copyPages(document, order);
    if (!copy.ok())
        return toolFailure(copy.error());
    run.report(0.8);
    return writeStagedDocument(run, copy.value(), outputBaseName(baseName, Strings::toolsSuffixReversed()));
}

ToolStatus rotatePagesToFile(ToolRun& run, PdfDocument& document, const QString& baseName,
                             const QList<int>& indexes, int degrees)
{
    if (indexes.isEmpty())
        return fail(Strings::toolsErrRange());
    for (qsizetype k = 0; k < indexes.size(); ++k) {
        if (auto s = run.check(); !s)
            return s;
        PdfPage page = document.page(indexes[k]);
        if (!page.isNull())
            page.setRotation(normalizedRotation(page.rotation() + degrees));
        run.report(double(k + 1) / double(indexes.size()));
    }
    return writeStagedDocument(run, document, outputBaseName(baseName, Strings::toolsSuffixRotated()));
}

ToolStatus alternateMixPDFs(ToolRun& run, const QList<PdfDocument>& documents, const QString& baseName)
{
    if (documents.size() < 2)
        return fail(Strings::toolsErrMixNeedTwo());
    QList<int> counts;
    int total = 0;
    int longest = 0;
    for (const PdfDocument& d : documents) {
        counts.append(d.pageCount());
        total += counts.last();
        longest = std::max(longest, counts.last());
    }
    PdfDocument mixed = PdfDocument::create();
    int placed = 0;
    // The passes end after the longest input, so a page that cannot be taken
    // can never keep the loop going.
    for (int r = 0; total >= 1 && r < longest && placed < total; ++r) {
        if (auto s = run.check(); !s)
            return s;
        for (qsizetype d = 0; d < documents.size(); ++d) {
            if (r >= counts[d])
                continue;
            const PdfPage page = documents[d].page(r);
            if (page.isNull())
                continue;
            if (!appendCopy(mixed, page))
                return fail(Strings::toolsErrWrite());
            ++placed;
        }
        run.report(double(placed) / double(total));
    }
    if (mixed.pageCount() == 0)
        return fail(Strings::toolsErrCannotOpen());
    return writeStagedDocument(run, mixed, outputBaseName(baseName, Strings::toolsSuffixMixed()));
}

} // namespace davu
