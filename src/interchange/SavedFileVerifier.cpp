#include "interchange/SavedFileVerifier.h"

#include "interchange/DrawnPageDigests.h"
#include "interchange/PrivateKeys.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfUpdateLeftPages.h"

namespace davu::SavedFileVerifier {

namespace {

SaveStatus failed(const QString& detail)
{
    return SaveStatus::failure(SaveError{SaveErrorReason::VerificationFailed, detail});
}

QString describe(const std::map<QString, int>& subtypes)
{
    QStringList parts;
    for (const auto& [type, count] : subtypes)
        parts.append(QStringLiteral("%1 %2").arg(count).arg(type.isEmpty() ? QStringLiteral("untyped") : type));
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

} // namespace

namespace {

// Every dictionary the page lists, inline ones included; entries that are
// no annotation at all (nulls of a damaged file) do not count.
void countOn(const PdfPage& page, int index, Census& into)
{
    static const QString idKey = QString(PrivateKeys::modelId).mid(1); // without the "/"
    std::map<QString, int> subtypes;
    std::multiset<QString> ids;
    const PdfObject annots = PdfObject::pageDictionary(page).get(u"Annots");
    for (int k = 0; k < annots.size(); ++k) {
        const PdfObject annotation = annots.at(k);
        if (!annotation.isDictionary())
            continue;
        ++subtypes[annotation.get(u"Subtype").toName().value_or(QString())];
        if (const std::optional<QString> id = annotation.get(idKey).toText())
            ids.insert(*id);
    }
    if (!subtypes.empty())
        into.subtypesByPage[index] = std::move(subtypes);
    if (!ids.empty())
        into.modelIdsByPage[index] = std::move(ids);
}

} // namespace

Census census(const PdfDocument& document)
{
    Census result;
    if (document.isNull())
        return result;
    result.pageCount = document.pageCount();
    for (const int i : document.unreadablePages())
        result.unreadable.insert(i);
    for (const int i : document.pagesWithAnnotations()) {
        const PdfPage page = document.page(i);
        if (!page.isNull())
            countOn(page, i, result);
    }
    return result;
}

Census census(const PdfDocument& document, const std::set<int>& pages)
{
    Census result;
    result.pages.emplace();
    if (document.isNull())
        return result;
    result.pageCount = document.pageCount();
    // Each page looked up alone: a walk over the whole tree would read every
    // page object of the file.
    for (const int i : pages) {
        if (i < 0 || i >= result.pageCount)
            continue;
        result.pages->insert(i);
        if (!document.isReadablePage(i)) {
            result.unreadable.insert(i);
            continue;
        }
        countOn(document.page(i), i, result);
    }
    return result;
}

namespace {

// Every page the document reads draws in the written file what it draws in
// the document: a write that would empty a page, give it another's drawing
// or lose what it draws from fails, on every page, not only those the save
// changed. A page the document cannot read, or draws from a stream it
// cannot read, passes: that damage is carried over, not made. An object
// the document reads as nothing that the write carried as other readers
// read it (one of a damaged object stream's, whole before the break in its
// data) draws in the written file as they read it: a page drawn with it
// passes where it draws just what that reading gives.
SaveStatus sameDrawing(const PdfDocument& written, const PdfDocument& writtenFrom, const Census& expected)
{
    if (writtenFrom.isNull())
        return {};
    // An update appended to the document's file leaves most pages as the
    // file reads them: those are not read again.
    const std::optional<std::vector<bool>> left = pagesAnUpdateLeftAsRead(writtenFrom, written);
    DrawnPageDigests mine(writtenFrom);
    DrawnPageDigests theirs(written);
    DrawnPageDigests carried(writtenFrom, DrawnPageDigests::Unread::asCarried);
    for (int page = 0; page < expected.pageCount; ++page) {
        if (expected.unreadable.count(page) || (left && size_t(page) < left->size() && (*left)[size_t(page)]))
            continue;
        const std::optional<QByteArray> want = mine.page(page);
        if (!want)
            continue;
        const std::optional<QByteArray> got = theirs.page(page);
        if (got != want && !(got && carried.page(page) == got))
            return failed(QStringLiteral("page %1 draws otherwise in the written file").arg(page + 1));
    }
    return {};
}

SaveStatus check(const PdfResult<PdfDocument>& opened, const Census& expected, const std::optional<QString>& password,
                 const PdfDocument& writtenFrom)
{
    if (!opened.ok())
        return failed(QStringLiteral("the written file does not open: %1").arg(opened.error().message));
    PdfDocument written = opened.value();
    if (written.isLocked() && !(password && written.unlock(*password)) && !written.unlockLike(writtenFrom))
        return failed(QStringLiteral("the written file does not open with the document's password"));
    // The written file is read where the document was: on every page, or
    // on the pages counted alone.
    const Census found = expected.pages ? census(written, *expected.pages) : census(written);
    if (found.pageCount != expected.pageCount)
        return failed(QStringLiteral("the written file has %1 pages instead of %2")
                          .arg(found.pageCount)
                          .arg(expected.pageCount));
    for (const int page : found.unreadable) {
        if (!expected.unreadable.count(page))
            return failed(QStringLiteral("page %1 cannot be read in the written file").arg(page + 1));
    }
    std::map<int, std::map<QString, int>> all = expected.subtypesByPage;
    for (const auto& [page, subtypes] : found.subtypesByPage)
        all[page];
    for (const auto& [page, unused] : all) {
        if (expected.unreadable.count(page))
            continue; // damage the document had: the written file may hold what a reading recovered
        const auto want = expected.subtypesByPage.find(page);
        const auto got = found.subtypesByPage.find(page);
        const std::map<QString, int> none;
        const auto& w = want == expected.subtypesByPage.end() ? none : want->second;
        const auto& g = got == found.subtypesByPage.end() ? none : got->second;
        if (w != g)
            return failed(QStringLiteral("page %1 holds %2 instead of %3").arg(page + 1).arg(describe(g), describe(w)));
    }
    // Ours, by the model each belongs to: every one on the page it was put on.
    std::set<int> withIds;
    for (const auto& [page, ids] : expected.modelIdsByPage)
        withIds.insert(page);
    for (const auto& [page, ids] : found.modelIdsByPage)
        withIds.insert(page);
    for (const int page : withIds) {
        if (expected.unreadable.count(page))
            continue;
        const auto want = expected.modelIdsByPage.find(page);
        const auto got = found.modelIdsByPage.find(page);
        const std::multiset<QString> none;
        const auto& w = want == expected.modelIdsByPage.end() ? none : want->second;
        const auto& g = got == found.modelIdsByPage.end() ? none : got->second;
        if (w != g)
            return failed(QStringLiteral("page %1 holds %2 of our annotations instead of the %3 put there")
                              .arg(page + 1)
                              .arg(g.size())
                              .arg(w.size()));
    }
    return sameDrawing(written, writtenFrom, expected);
}

} // namespace

SaveStatus verify(const QByteArray& bytes, const Census& expected, const std::optional<QString>& password,
                  const PdfDocument& writtenFrom)
{
    return check(PdfDocument::openData(bytes), expected, password, writtenFrom);
}

SaveStatus verifyDocument(const PdfDocument& written, const Census& expected, const PdfDocument& writtenFrom)
{
    return check(written, expected, std::nullopt, writtenFrom);
}

SaveStatus verifyFile(const QString& path, const Census& expected, const std::optional<QString>& password,
                      const PdfDocument& writtenFrom)
{
    return check(PdfDocument::openFile(path), expected, password, writtenFrom);
}

} // namespace davu::SavedFileVerifier
