// Export with redactions burnt in. Every intermediate file is private to the
// user (0600 in the private temporary folder) and is removed as soon as the
// next step has its result; the caller removes the final file by dropping it.
#include "tools/export/PDFExportService.h"

#include "interchange/NativeOriginals.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Originals.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <QFile>

namespace davu::PDFExportService {

namespace {

using TempFile = std::unique_ptr<QTemporaryFile>;
using TempResult = SaveResult<TempFile>;

TempFile newTemporary(const QString& prefix)
{
    TempFile file = Paths::makeTemporaryFile(prefix, QStringLiteral(".pdf"));
    if (file)
        file->close(); // the converter writes it by name
    return file;
}

SaveError noTemporary()
{
    return {SaveErrorReason::WriteFailed, QStringLiteral("no private temporary file")};
}

// Writes `annotations` into a new private file, or into `target` (which it
// replaces) when given; the save's error when it fails.
TempResult saveInto(const std::vector<AnyAnnotation>& annotations, PdfDocument& document,
                    NativePDFAnnotationConverter::SaveOptions options, const QString& target = {})
{
    if (!target.isEmpty()) {
        if (SaveStatus saved = NativePDFAnnotationConverter::save(annotations, document, target, options); !saved)
            return TempResult::failure(saved.error());
        return TempResult(TempFile());
    }
    TempFile file = newTemporary(QStringLiteral("export_"));
    if (!file)
        return TempResult::failure(noTemporary());
    options.privateFile = true;
    if (SaveStatus saved = NativePDFAnnotationConverter::save(annotations, document, file->fileName(), options);
        !saved)
        return TempResult::failure(saved.error());
    return TempResult(std::move(file));
}

NativePDFAnnotationConverter::SaveOptions intermediateOptions(ImageStorageService* images, bool keepsManaged,
                                                              const std::optional<QString>& password)
{
    NativePDFAnnotationConverter::SaveOptions o;
    o.imageService = images;
    o.managedAlreadyRemoved = keepsManaged;
    // The intermediate keeps the document's own protection; the password
    // that unlocked the document opens it again.
    o.currentPassword = password;
    return o;
}

QSet<int> redactedPages(const std::vector<AnyAnnotation>& annotations)
{
    QSet<int> pages;
    for (const AnyAnnotation& a : annotations)
        if (a.is<RedactAnnotation>() && a.pageIndex() >= 0 && a.pageIndex() <= std::numeric_limits<int>::max())
            pages.insert(int(a.pageIndex()));
    return pages;
}

SaveResult<PdfDocument> openSource(const QString& path, const std::optional<QString>& password)
{
    auto opened = PdfDocument::openFile(path);
    if (!opened.ok())
        return SaveResult<PdfDocument>::failure({SaveErrorReason::EncodeFailed, opened.error().message});
    PdfDocument document = opened.value();
    if (document.isLocked() && (!password || !document.unlock(*password)))
        return SaveResult<PdfDocument>::failure({SaveErrorReason::DocumentLocked, QStringLiteral("still locked")});
    return document;
}

SaveError pageFailure(int index)
{
    return {SaveErrorReason::EncodeFailed, QStringLiteral("page %1 could not be flattened").arg(index + 1)};
}

} // namespace

TempResult flattenRedactedPages(const QString& sourcePath, const QSet<int>& pageIndexes,
                                const std::optional<QString>& password)
{
    SaveResult<PdfDocument> opened = openSource(sourcePath, password);
    if (!opened)
        return TempResult::failure(opened.error());
    PdfDocument& source = opened.value();
    // Each listed page is burnt in where it stands: the rest of the document
    // (fonts other pages share, outline, links, forms) is not copied at all,
    // and the protection stays as it was. The write drops the old content.
    for (int i = 0; i < source.pageCount(); ++i) {
        if (!pageIndexes.contains(i))
            continue;
        PdfPage page = source.page(i);
        if (page.isNull())
            continue;
        // A listed page that cannot become a picture fails the whole
        // export: keeping it would keep what was redacted.
        const QRectF media = page.mediaBox();
        if (!(media.width() > 1) || !(media.height() > 1))
            return TempResult::failure(pageFailure(i));
        PdfRenderOptions render;
        render.box = PdfBox::Media;
        render.rgb32 = true;
        PdfResult<QImage> picture = page.render(QRectF(), 2, render);
        if (!picture.ok())
            return TempResult::failure(pageFailure(i));
        // The picture as displayed, turned back into page space.
        const QImage unturned = page.rotation() == 0
            ? picture.value()
            : picture.value().transformed(QTransform().rotate(-page.rotation()));
        if (!page.replaceWithImage(unturned).ok())
            return TempResult::failure(pageFailure(i));
    }
    TempFile file = newTemporary(QStringLiteral("redacted_"));
    if (!file)
        return TempResult::failure(noTemporary());
    if (auto written = source.writeToPrivateFile(file->fileName()); !written.ok())
        return TempResult::failure({SaveErrorReason::EncodeFailed, written.error().message});
    davuLog("[PDFExport]", "Flattened %d redacted page(s) to remove underlying data", int(pageIndexes.size()));
    return TempResult(std::move(file));
}

TempResult exportWithRedactions(PdfDocument& document, const std::vector<AnyAnnotation>& annotations,
                              const ExportOptions& options)
{
    std::vector<AnyAnnotation> redactions, others;
    for (const AnyAnnotation& a : annotations)
        (a.is<RedactAnnotation>() ? redactions : others).push_back(a);
    if (redactions.empty()) {
        NativePDFAnnotationConverter::SaveOptions o;
        o.imageService = options.images;
        o.managedAlreadyRemoved = options.keepsManagedAnnotations;
        o.writeOptions = options.writeOptions;
        o.currentPassword = options.password;
        o.originals = options.originals;
        return saveInto(annotations, document, o, options.target);
    }
    // Annotations read from the file go in with the redactions where no
    // page is burnt, and are found again by their marks: so they keep what
    // they were read from.
    const QSet<int> burnt = redactedPages(redactions);
    std::vector<AnyAnnotation> first = redactions;
    for (const AnyAnnotation& a : others) {
        const NativeOriginal* original = options.originals ? options.originals->find(a.id()) : nullptr;
        const bool media = a.is<AudioAnnotation>() || a.is<FileAttachAnnotation>();
        if (original && !burnt.contains(int(a.pageIndex()))
            && (!media || NativePDFAnnotationConverter::isUntouched(original, a)))
            first.push_back(a);
    }
    NativePDFAnnotationConverter::SaveOptions firstOptions =
        intermediateOptions(options.images, options.keepsManagedAnnotations, options.password);
    firstOptions.originals = options.originals;
    const TempResult boxes = saveInto(first, document, firstOptions);
    if (!boxes)
        return TempResult::failure(boxes.error());
    const TempResult flattened = flattenRedactedPages(boxes.value()->fileName(), burnt, options.password);
    if (!flattened)
        return TempResult::failure(flattened.error());
    const SaveResult<PdfDocument> burntDocument = openSource(flattened.value()->fileName(), options.password);
    if (!burntDocument)
        return TempResult::failure(burntDocument.error());
    PdfDocument result = burntDocument.value();
    // Those written on a burnt page go in from what they were read from,
    // copied across from `document`.
    const NativeOriginals marked = NativeOriginals::fromMarked(result, others);
    NativeOriginals kept;
    for (const AnyAnnotation& a : others) {
        const NativeOriginal* original = marked.find(a.id());
        if (!original && options.originals && burnt.contains(int(a.pageIndex())))
            original = options.originals->find(a.id());
        if (original)
            kept.add(a.id(), *original);
    }
    NativePDFAnnotationConverter::SaveOptions o;
    o.imageService = options.images;
    o.managedAlreadyRemoved = false;
    o.writeOptions = options.writeOptions;
    o.currentPassword = options.password;
    o.originals = &kept;
    TempResult out = saveInto(others, result, o, options.target);
    if (!out)
        return out;
    davuLog("[PDFExport]", "Exported with %d redaction(s) removed; %d other annotations kept editable",
            int(redactions.size()), int(others.size()));
    return out;
}

SaveResult<PdfDocument> redactedOutputDocument(PdfDocument& document, const std::vector<AnyAnnotation>& annotations,
                                               ImageStorageService* images, const std::optional<QString>& password)
{
    using Failure = SaveResult<PdfDocument>;
    const QSet<int> pages = redactedPages(annotations);
    if (pages.isEmpty())
        return document;
    const TempResult written = saveInto(annotations, document, intermediateOptions(images, false, password));
    if (!written)
        return Failure::failure(written.error());
    const TempResult flattened = flattenRedactedPages(written.value()->fileName(), pages, password);
    if (!flattened)
        return Failure::failure(flattened.error());
    // Read into memory so that no file outlives this call.
    QFile file(flattened.value()->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return Failure::failure({SaveErrorReason::WriteFailed, file.errorString()});
    auto opened = PdfDocument::openData(file.readAll());
    if (!opened.ok())
        return Failure::failure({SaveErrorReason::EncodeFailed, opened.error().message});
    return opened.value();
}

} // namespace davu::PDFExportService
