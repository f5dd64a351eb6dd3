#include "pagetext/PDFTextEditEngine.h"

#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfDocument.h"
#include "strings/Strings.h"

namespace davu {

namespace {

// The value under `key` of a dictionary, followed through a reference.
std::optional<PDFRawObject> resolvedEntry(const PDFRawFile& file, const PDFRawObject* dict, std::string_view key)
{
    const PDFRawObject* value = dict ? dict->get(key) : nullptr;
    if (!value)
        return std::nullopt;
    if (!value->isReference())
        return *value;
    auto target = file.object(value->reference().objNum);
    return target.ok() ? target.value() : std::nullopt;
}

// The page count the file's page tree root claims; none when it claims none.
std::optional<int64_t> claimedPageCount(const PDFRawFile& file)
{
    const PDFRawObject trailer = PDFRawObject::makeDictionary(file.trailer());
    const std::optional<PDFRawObject> catalog = resolvedEntry(file, &trailer, "Root");
    const std::optional<PDFRawObject> pages = catalog ? resolvedEntry(file, &*catalog, "Pages") : std::nullopt;
    const std::optional<PDFRawObject> count = pages ? resolvedEntry(file, &*pages, "Count") : std::nullopt;
    return count ? count->intValue() : std::nullopt;
}

} // namespace

QString PDFTextEditEngine::description(EngineError error)
{
    switch (error) {
    case EngineError::pageNotFound: return Strings::pageEditPageNotFound();
    case EngineError::fontUnsupported: return Strings::pageEditFontUnsupported();
    case EngineError::cannotNormalize: return Strings::pageEditCannotNormalize();
    case EngineError::cgOpenFailed: return Strings::pageEditOpenFailed();
    case EngineError::emptyRequest: return Strings::pageEditEmptyRequest();
    case EngineError::contentUnreadable:
        return Strings::pageEditContentUnreadable();
    }
    return {};
}

QString PDFTextEditEngine::description(const Failure& failure)
{
    if (const auto* e = std::get_if<EngineError>(&failure))
        return description(*e);
    return std::get<PDFRawError>(failure).description();
}

Result<PDFTextEditEngine::Normalized, PDFTextEditEngine::Failure>
PDFTextEditEngine::openNormalized(const QByteArray& data, const std::optional<QString>& password)
{
    using R = Result<Normalized, Failure>;
    auto raw = PDFRawFile::parse(data);
    if (raw.ok()) {
        // Hybrid files hide objects that only their cross-reference stream
        // lists, and a page list that disagrees with the platform's would
        // let an index name another page: both are re-saved first. So is a
        // file whose /Count the platform did not take (one no file of its
        // size could hold): the update appended to it adds objects, and with
        // them the same /Count could pass for true, giving the edited file
        // pages the document did not show. Re-saved, it holds the count the
        // document shows.
        bool needsResave = raw.value().trailer().count("XRefStm") > 0;
        if (!needsResave) {
            auto platform = PdfDocument::openData(data);
            if (platform.ok() && !platform.value().isLocked()) {
                const int shown = platform.value().pageCount();
                const std::optional<int64_t> claimed = claimedPageCount(raw.value());
                needsResave = shown != int(raw.value().pages().size()) || (claimed && *claimed != shown);
            }
        }
        if (!needsResave)
            return Normalized{data, false};
    } else if (raw.error().kind() == PDFRawError::Kind::malformed) {
        return R::failure(raw.error());
    }

    auto opened = PdfDocument::openData(data);
    if (!opened.ok())
        return R::failure(EngineError::cannotNormalize);
    PdfDocument document = opened.value();
    if (document.isLocked() && (!password || !document.unlock(*password)))
        return R::failure(EngineError::cannotNormalize);
    // The whole document, not a copy of its pages, so nothing but the
    // encryption and the cross-reference form changes.
    PdfWriteOptions options;
    options.encryption = PdfEncryption::None;
    options.layout = PdfLayout::Classic; // what the raw layer reads
    auto written = document.writeToData(options);
    if (!written.ok())
        return R::failure(EngineError::cannotNormalize);
    auto resaved = PDFRawFile::parse(written.value());
    if (!resaved.ok())
        return R::failure(EngineError::cannotNormalize);
    // Still two views of the page list, or a page gone on the way: page
    // indexes cannot be trusted, and an edit could land on another page.
    auto check = PdfDocument::openData(written.value());
    if (!check.ok() || check.value().pageCount() != int(resaved.value().pages().size())
        || check.value().pageCount() != document.pageCount())
        return R::failure(EngineError::cannotNormalize);
    return Normalized{written.value(), true};
}

QList<QRectF> PDFTextEditEngine::editableGlyphRects(int pageIndex, const QByteArray& data)
{
    auto document = PdfDocument::openData(data);
    if (!document.ok())
        return {};
    return editableGlyphRects(pageIndex, document.value());
}

QList<QRectF> PDFTextEditEngine::editableGlyphRects(int pageIndex, const PdfDocument& document)
{
    QList<QRectF> out;
    if (pageIndex < 0 || document.isNull())
        return out;
    auto root = readPageForEditing(document, pageIndex);
    if (!root.ok())
        return out;
    for (const LocatedRecord& record : TextRunLocator::locate(*root.value(), QTransform())) {
        if (!record.op.fontSupported || record.op.invisible)
            continue;
        for (const ShowItem& item : record.op.items) {
            const auto* glyph = std::get_if<LocatedGlyph>(&item);
            if (glyph && glyph->rect && glyph->rect->width() > 0.01 && glyph->rect->height() > 0.01)
                out.append(*glyph->rect);
        }
    }
    return out;
}

} // namespace davu
