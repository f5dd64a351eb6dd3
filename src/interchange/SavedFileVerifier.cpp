#include "interchange/SavedFileVerifier.h"

#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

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
std::map<QString, int> subtypesOn(const PdfPage& page)
{
    std::map<QString, int> subtypes;
    const PdfObject annots = PdfObject::pageDictionary(page).get(u"Annots");
    for (int k = 0; k < annots.size(); ++k) {
        const PdfObject annotation = annots.at(k);
        if (annotation.isDictionary())
            ++subtypes[annotation.get(u"Subtype").toName().value_or(QString())];
    }
    return subtypes;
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
        if (page.isNull())
            continue;
        if (std::map<QString, int> subtypes = subtypesOn(page); !subtypes.empty())
            result.subtypesByPage[i] = std::move(subtypes);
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
        const PdfPage page = document.page(i);
        if (std::map<QString, int> subtypes = subtypesOn(page); !subtypes.empty())
            result.subtypesByPage[i] = std::move(subtypes);
    }
    return result;
}

namespace {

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
    return {};
}

} // namespace

SaveStatus verify(const QByteArray& bytes, const Census& expected, const std::optional<QString>& password,
                  const PdfDocument& writtenFrom)
{
    return check(PdfDocument::openData(bytes), expected, password, writtenFrom);
}

SaveStatus verifyDocument(const PdfDocument& written, const Census& expected)
{
    return check(written, expected, std::nullopt, {});
}

SaveStatus verifyFile(const QString& path, const Census& expected, const std::optional<QString>& password,
                      const PdfDocument& writtenFrom)
{
    return check(PdfDocument::openFile(path), expected, password, writtenFrom);
}

} // namespace davu::SavedFileVerifier
