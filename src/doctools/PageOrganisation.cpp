#include "doctools/PageOrganisation.h"

#include "doctools/OutputNaming.h"
#include "doctools/PagePlacement.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPageSource.h"
#include "strings/Strings.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace davu {
namespace {

ToolStatus fail(const QString& message)
{
    return toolFailure(ToolEngineError::message(message));
}

ToolStatus writeMadeDocument(ToolRun& run, const PdfDocument& made, const QString& baseName, int expectedPages,
                             const QString& sourceName = {})
{
    return writeStagedDocument(run, made, baseName, expectedPages, {}, sourceName);
}

// Success when every page of `source` at `indexes` can be read; else the
// first that cannot, named as requireReadablePages names it.
ToolStatus requireReadable(const PdfPageSource& source, const QString& sourceName, const QList<int>& indexes)
{
    for (int index : source.unreadablePages()) {
        if (indexes.contains(index))
            return pageUnreadable(index, sourceName);
    }
    return {};
}

// The first of `indexes` that is among `unreadable`, or -1.
int firstOf(const QList<int>& indexes, const QList<int>& unreadable)
{
    for (int index : indexes) {
        if (unreadable.contains(index))
            return index;
    }
    return -1;
}

// Pages of a damaged document that nothing here can read cannot be copied.
// An output that holds some is made by changing the file's own page tree
// instead, as the page manager does: its update carries those pages as the
// file holds them, for the readers that read them. Places of `order` that
// name a page of another document come as copies of it. Fails, naming
// `refusedPage` of `sourceName`, where the tree cannot take the change or
// the output would be written anew.
ToolResult<PdfDocument> arrangedInFile(ToolRun& run, const PdfDocument& document, const QList<PdfPlacedPage>& order,
                                       int refusedPage, const QString& sourceName)
{
    using R = ToolResult<PdfDocument>;
    if (!protectsAnew(run, document)) {
        if (auto made = document.arrangedInPlace(order); made.ok())
            return made.value().document;
    }
    return R::failure(pageUnreadable(refusedPage, sourceName).error());
}

// A part of a document: its pages, those of them carried as the file holds
// them (nothing here could read them at their place), and its places where
// no page stands for any reader, left out.
struct MadePart {
    PdfDocument document; // null where every place was left out
    QList<int> carried;
    QList<int> leftOut;
};

// The pages at `indexes` of `document` as a new document: copies, or where
// one cannot be read, the file's own tree changed to hold them, else a new
// tree over the file's page objects, readers' pages at those places found
// where they read them.
ToolResult<MadePart> partOf(ToolRun& run, const PdfPageSource& source, const PdfDocument& document,
                            const QList<int>& indexes, const QString& sourceName)
{
    using R = ToolResult<MadePart>;
    const QList<int> unreadable = source.unreadablePages();
    const int unread = firstOf(indexes, unreadable);
    if (unread < 0 || !document.isDamaged()) {
        auto copy = copyPages(source, indexes, sourceName);
        if (!copy.ok())
            return R::failure(copy.error());
        return MadePart{copy.value(), {}, {}};
    }
    QList<PdfPlacedPage> order;
    QList<int> carried;
    for (int index : indexes) {
        if (index < 0 || index >= source.pageCount())
            return R::failure(ToolEngineError::message(Strings::toolsErrRange()));
        PdfPlacedPage placed;
        placed.kept = index;
        order.append(placed);
        if (unreadable.contains(index))
            carried.append(index);
    }
    auto arranged = arrangedInFile(run, document, order, unread, sourceName);
    if (arranged.ok())
        return MadePart{arranged.value(), carried, {}};
    if (protectsAnew(run, document))
        return R::failure(arranged.error());
    auto part = document.partOfFile(indexes);
    if (!part.ok()) {
        const QList<int>& untold = part.error().pages;
        return R::failure(pageUnreadable(untold.isEmpty() ? unread : untold.front(), sourceName).error());
    }
    return MadePart{part.value().document, part.value().carried, part.value().leftOut};
}

// Writes `part`, the pages of `document` at `indexes`, naming those of
// them it carries as the file holds them and the places it left out. A
// part that left every place out is nothing to write: refused, naming
// the first.
ToolStatus writeKeepingUnread(ToolRun& run, const MadePart& part, const QString& outputName,
                              const QList<int>& indexes, const QString& sourceName)
{
    if (part.document.isNull())
        return pageUnreadable(part.leftOut.value(0, indexes.value(0)), sourceName);
    const int expected = int(indexes.size() - part.leftOut.size());
    if (auto written = writeMadeDocument(run, part.document, outputName, expected, sourceName); !written)
        return written;
    noteKeptUnreadable(run, part.carried);
    noteLeftOutUnreadable(run, part.leftOut);
    return {};
}

// Builds the pages picked from `documents` into a new document and stages
// it. An input whose page cannot be read is named by `names`, or by
// `baseName` and its place among the inputs.
ToolStatus assembleAndWrite(ToolRun& run, const QList<PdfDocument>& documents, const QList<PdfPagePick>& order,
                            const QString& baseName, const QStringList& names, const QString& outputName)
{
    PdfDocument built;
    // Pages of the first input that cannot be read stay in its file, the
    // other inputs' pages put in as copies.
    bool inFile = false;
    for (qsizetype d = 0; d < documents.size(); ++d) {
        QList<int> wanted;
        for (const PdfPagePick& pick : order) {
            if (pick.document == d)
                wanted.append(pick.page);
        }
        const QString name = d < names.size() ? names[d]
                             : d == 0         ? baseName
                                              : QStringLiteral("%1 (%2)").arg(baseName).arg(d + 1);
        if (auto readable = requireReadablePages(documents[d], name, wanted); !readable) {
            const int unread = firstOf(wanted, documents[d].unreadablePages());
            if (d != 0 || !documents[d].isDamaged())
                return readable;
            QList<PdfPlacedPage> placed;
            for (const PdfPagePick& pick : order) {
                PdfPlacedPage p;
                if (pick.document == 0) {
                    p.kept = pick.page;
                } else {
                    p.from = documents[pick.document];
                    p.page = pick.page;
                }
                placed.append(p);
            }
            auto arranged = arrangedInFile(run, documents[0], placed, unread, name);
            if (!arranged.ok())
                return toolFailure(arranged.error());
            built = arranged.value();
            inFile = true;
        }
        if (auto s = run.check(); !s)
            return s;
        run.report(0.5 * double(d + 1) / double(documents.size()));
    }
    if (inFile) {
        run.report(0.9);
        auto written = writeMadeDocument(run, built, outputName, int(order.size()), names.value(0, baseName));
        if (!written)
            return written;
        const QList<int> unreadable = documents[0].unreadablePages();
        QList<int> kept;
        for (const PdfPagePick& pick : order) {
            if (pick.document == 0 && unreadable.contains(pick.page))
                kept.append(pick.page);
        }
        noteKeptUnreadable(run, kept);
        run.report(1.0);
        return written;
    }
    auto assembled = PdfDocument::assemble(documents, order);
    if (!assembled.ok())
        return toolFailure(outputFailure(assembled.error()));
    run.report(0.9);
    auto written = writeMadeDocument(run, assembled.value(), outputName, int(order.size()));
    if (written)
        run.report(1.0);
    return written;
}

} // namespace

ToolResult<PdfDocument> copyPages(const PdfDocument& source, const QList<int>& indexes, const QString& sourceName)
{
    // One read of the pages serves the check and the copy.
    return copyPages(PdfPageSource(source), indexes, sourceName);
}

ToolResult<PdfDocument> copyPages(const PdfPageSource& source, const QList<int>& indexes, const QString& sourceName)
{
    using R = ToolResult<PdfDocument>;
    if (auto readable = requireReadable(source, sourceName, indexes); !readable)
        return R::failure(readable.error());
    for (int index : indexes) {
        if (index < 0 || index >= source.pageCount())
            return R::failure(ToolEngineError::message(Strings::toolsErrRange()));
    }
    auto copy = source.withPages(indexes);
    if (!copy.ok())
        return R::failure(outputFailure(copy.error()));
    return copy.value();
}

ToolStatus mergePDFs(ToolRun& run, const QList<PdfDocument>& documents, const QString& baseName,
                     const QStringList& names)
{
    QList<PdfPagePick> order;
    for (qsizetype d = 0; d < documents.size(); ++d) {
        const int pages = documents[d].pageCount();
        for (int i = 0; i < pages; ++i)
            order.append(PdfPagePick{int(d), i});
    }
    if (order.isEmpty())
        return fail(Strings::toolsErrCannotOpen());
    return assembleAndWrite(run, documents, order, baseName, names, outputBaseName(baseName, Strings::toolsSuffixMerged()));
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
    if (groups.isEmpty() || std::any_of(groups.begin(), groups.end(), [](const QList<int>& g) { return g.isEmpty(); }))
        return fail(Strings::toolsErrRange());
    // The pages are read once for every part, and every part is checked
    // before the first is written. A part holding a page that cannot be
    // read is made of the file's own objects; a part whose places hold no
    // page for any reader is not written, and named.
    const PdfPageSource source(document);
    const QList<int> unreadable = source.unreadablePages();
    QHash<qsizetype, MadePart> inFile;
    QList<int> keptUnread;
    QList<int> leftOut;
    for (qsizetype k = 0; k < groups.size() && !unreadable.isEmpty(); ++k) {
        if (firstOf(groups[k], unreadable) < 0)
            continue;
        auto part = partOf(run, source, document, groups[k], baseName);
        if (!part.ok())
            return toolFailure(part.error());
        keptUnread += part.value().carried;
        leftOut += part.value().leftOut;
        inFile.insert(k, part.value());
    }
    // Nothing to write at all: refused, as a page that cannot be read.
    if (!leftOut.isEmpty() && std::all_of(groups.begin(), groups.end(), [&leftOut](const QList<int>& g) {
            return std::all_of(g.begin(), g.end(), [&leftOut](int index) { return leftOut.contains(index); });
        }))
        return pageUnreadable(leftOut.front(), baseName);
    for (qsizetype k = 0; k < groups.size(); ++k) {
        if (auto s = run.check(); !s)
            return s;
        PdfDocument made;
        int expected = int(groups[k].size());
        if (inFile.contains(k)) {
            const MadePart part = inFile.take(k);
            made = part.document;
            expected -= int(part.leftOut.size());
        } else {
            auto copy = copyPages(source, groups[k], baseName);
            if (!copy.ok())
                return toolFailure(copy.error());
            made = copy.value();
        }
        if (!made.isNull()) {
            const QString name =
                Strings::format(QStringLiteral("%@ \u2013 ") + Strings::toolsSuffixPart(), baseName, int(k + 1));
            if (auto s = writeMadeDocument(run, made, name, expected, baseName); !s)
                return s;
        }
        run.report(double(k + 1) / double(groups.size()));
    }
    noteKeptUnreadable(run, keptUnread);
    noteLeftOutUnreadable(run, leftOut);
    return {};
}

ToolStatus extractPagesToFile(ToolRun& run, const PdfDocument& document, const QString& baseName,
                              const QList<int>& indexes)
{
    if (indexes.isEmpty())
        return fail(Strings::toolsErrRange());
    QList<int> ascending = indexes;
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    auto extracted = partOf(run, PdfPageSource(document), document, ascending, baseName);
    if (!extracted.ok())
        return toolFailure(extracted.error());
    run.report(0.8);
    return writeKeepingUnread(run, extracted.value(), outputBaseName(baseName, Strings::toolsSuffixExtracted()),
                              ascending, baseName);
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
    auto copy = partOf(run, PdfPageSource(document), document, kept, baseName);
    if (!copy.ok())
        return toolFailure(copy.error());
    run.report(0.8);
    return writeKeepingUnread(run, copy.value(), outputBaseName(baseName, Strings::toolsSuffixDeleted()), kept,
                              baseName);
}

ToolStatus writeReversedPages(ToolRun& run, const PdfDocument& document, const QString& baseName)
{
    const int pages = document.pageCount();
    if (pages == 0)
        return fail(Strings::toolsErrCannotOpen());
    QList<int> order;
    for (int i = pages - 1; i >= 0; --i)
        order.append(i);
    auto copy = partOf(run, PdfPageSource(document), document, order, baseName);
    if (!copy.ok())
        return toolFailure(copy.error());
    run.report(0.8);
    return writeKeepingUnread(run, copy.value(), outputBaseName(baseName, Strings::toolsSuffixReversed()), order,
                              baseName);
}

ToolStatus rotatePagesToFile(ToolRun& run, PdfDocument& document, const QString& baseName,
                             const QList<int>& indexes, int degrees)
{
    if (indexes.isEmpty())
        return fail(Strings::toolsErrRange());
    const int pages = document.pageCount();
    // A page nothing here can read cannot be turned, but the file's update
    // carries it as the file holds it, so other readers still read it.
    const QList<int> unreadable = document.unreadablePages();
    QList<int> notTurned;
    for (qsizetype k = 0; k < indexes.size(); ++k) {
        if (auto s = run.check(); !s)
            return s;
        // Indexes past the document name no page to turn (the sheets give none).
        if (indexes[k] >= 0 && indexes[k] < pages) {
            if (unreadable.contains(indexes[k])) {
                notTurned.append(indexes[k]);
                continue;
            }
            PdfPage page = document.page(indexes[k]);
            if (page.isNull())
                return fail(Strings::format(Strings::toolsErrPageUnreadable(), indexes[k] + 1, baseName));
            page.setRotation(normalizedRotation(page.rotation() + degrees));
        }
        run.report(double(k + 1) / double(indexes.size()));
    }
    if (auto written = writeStagedDocument(run, document, outputBaseName(baseName, Strings::toolsSuffixRotated()),
                                           pages, {}, baseName);
        !written)
        return written;
    noteKeptUnreadable(run, notTurned);
    return {};
}

ToolStatus alternateMixPDFs(ToolRun& run, const QList<PdfDocument>& documents, const QString& baseName,
                            const QStringList& names)
{
    if (documents.size() < 2)
        return fail(Strings::toolsErrMixNeedTwo());
    QList<int> counts;
    int longest = 0;
    for (const PdfDocument& d : documents) {
        counts.append(d.pageCount());
        longest = std::max(longest, counts.last());
    }
    QList<PdfPagePick> order;
    for (int r = 0; r < longest; ++r) {
        for (qsizetype d = 0; d < documents.size(); ++d) {
            if (r < counts[d])
                order.append(PdfPagePick{int(d), r});
        }
    }
    if (order.isEmpty())
        return fail(Strings::toolsErrCannotOpen());
    return assembleAndWrite(run, documents, order, baseName, names, outputBaseName(baseName, Strings::toolsSuffixMixed()));
}

} // namespace davu
