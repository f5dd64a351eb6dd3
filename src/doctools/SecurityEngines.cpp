#include "doctools/SecurityEngines.h"

#include "doctools/FlattenedExport.h"
#include "doctools/OutputNaming.h"
#include "doctools/PagePlacement.h"
#include "doctools/PaintedAnnotations.h"
#include "doctools/ToolRun.h"
#include "interchange/AppearanceLessAnnotations.h"
#include "platform/core/Paths.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfDocumentParts.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfOutputProtection.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfPlacementScope.h"
#include "strings/Strings.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>

namespace davu {
namespace {

ToolStatus fail(const QString& message)
{
    return toolFailure(ToolEngineError::message(message));
}

// "Left …: Page 2, Page 5" for the 0-based `indexes`; empty for none.
QString pageListNote(const QString& format, const QList<int>& indexes)
{
    return indexes.isEmpty() ? QString() : Strings::format(format, Strings::pageList(indexes));
}

const QSizeF a4(595, 842);

// The pages drawn as a viewer shows them (crop box, rotation) onto new pages
// of that size, every annotation baked in (those without an appearance as
// the editor draws them); what the document holds around its pages
// (outline, named destinations, labels, information, XMP, language, attached
// files) comes along as the editor's flattened copy keeps it. Reports per
// page when `run` is given.
ToolResult<PdfDocument> flattened(const PdfDocument& document, ToolRun* run, const QString& name)
{
    const AppearanceLessAnnotations appearanceLess = AppearanceLessAnnotations::read(document);
    const PdfResult<PaintedAnnotations> painted =
        PaintedAnnotations::paint(document, appearanceLess.models, appearanceLess.blendModes);
    if (!painted.ok())
        return ToolResult<PdfDocument>::failure(ToolEngineError::message(Strings::toolsErrWrite()));
    PdfDocument out = PdfDocument::create();
    const int pages = document.pageCount();
    QList<PdfDocumentParts::DrawnPage> drawn;
    // Fonts and images the pages share arrive in the copy once.
    std::optional<PdfPlacementScope> placing(std::in_place, out);
    for (int i = 0; i < pages; ++i) {
        if (run && run->cancelled())
            return ToolResult<PdfDocument>::failure(ToolEngineError::cancelled());
        const PdfPage page = document.page(i);
        if (page.isNull())
            return ToolResult<PdfDocument>::failure(
                ToolEngineError::message(Strings::format(Strings::toolsErrPageUnreadable(), i + 1, name)));
        const QSizeF size = displayedSize(page);
        auto sheet = out.insertBlankPage(QRectF(QPointF(0, 0), isUsableSize(size) ? size : a4), out.pageCount());
        if (!sheet.ok())
            return ToolResult<PdfDocument>::failure(ToolEngineError::message(Strings::toolsErrWrite()));
        drawn.append({page, sheet.value(), isUsableSize(size) ? page.displayTransform(PdfBox::Crop) : QTransform()});
        if (isUsableSize(size)) {
            if (auto placed = placeDisplayedPage(sheet.value(), page, QPointF(0, 0), 1, true); !placed)
                return ToolResult<PdfDocument>::failure(placed.error());
            if (!painted.value().placeOver(sheet.value(), i, QTransform()).ok())
                return ToolResult<PdfDocument>::failure(ToolEngineError::message(Strings::toolsErrWrite()));
        }
        if (run)
            run->report(double(i + 1) / pages);
    }
    placing.reset();
    if (!PdfDocumentParts::carry(document, out, drawn, PdfDocumentParts::LiveAnnotations::None).ok())
        return ToolResult<PdfDocument>::failure(ToolEngineError::message(Strings::toolsErrWrite()));
    return out;
}

// A document built from the pages of `input`, written protected as `input` is
// and checked to hold `expectedPages` pages (-1: all it has).
ToolStatus writeStagedLike(ToolRun& run, PdfDocument& built, const PdfDocument& input, const QString& baseName,
                           int expectedPages = -1)
{
    if (!PdfOutputProtection::like(input).protect(built).ok())
        return toolFailure(protectionFailure());
    return writeStagedDocument(run, built, baseName, expectedPages);
}

} // namespace

QStringList keywordList(const QString& text)
{
    QStringList words;
    for (QString piece : text.split(QLatin1Char(','))) {
        while (!piece.isEmpty() && (piece.front() == QLatin1Char(' ') || piece.front() == QLatin1Char('\t')))
            piece.remove(0, 1);
        while (!piece.isEmpty() && (piece.back() == QLatin1Char(' ') || piece.back() == QLatin1Char('\t')))
            piece.chop(1);
        if (!piece.isEmpty())
            words.append(piece);
    }
    return words;
}

ToolStatus unlockPDF(ToolRun& run, const PdfDocument& document, const QString& baseName)
{
    // The document itself written without its encryption: everything it
    // carries stays as it is, as a decrypting copy keeps it.
    const int pages = document.pageCount();
    if (pages == 0)
        return fail(Strings::toolsErrCannotOpen());
    if (auto readable = requireReadablePages(document, baseName); !readable)
        return readable;
    if (auto s = run.check(); !s)
        return s;
    run.report(0.3);
    PdfWriteOptions plain;
    plain.encryption = PdfEncryption::None;
    return writeStagedDocument(run, document, outputBaseName(baseName, Strings::toolsSuffixUnlocked()), pages, plain);
}

ToolStatus protectPDFToFile(ToolRun& run, const PdfDocument& document, const QString& baseName, const QString& password)
{
    // The written file is encrypted and cannot be read back here: its pages are checked before.
    if (auto readable = requireReadablePages(document, baseName); !readable)
        return readable;
    run.report(0.3);
    auto path = run.stageFile(outputBaseName(baseName, Strings::toolsSuffixProtected()), QStringLiteral("pdf"));
    if (!path.ok())
        return toolFailure(path.error());
    PdfWriteOptions options;
    if (!password.isEmpty()) {
        options.encryption = PdfEncryption::Aes256;
        options.userPassword = password;
        options.ownerPassword = password;
    } else {
        options.encryption = PdfEncryption::None;
    }
    const PdfResult<PdfWritten> written = document.writeToPrivateFile(path.value(), options);
    if (!written.ok()) {
        run.discardStaged(path.value());
        return toolFailure(outputFailure(written.error()));
    }
    notePartialPages(run, written.value().partialPages);
    return {};
}

ToolStatus flattenPDF(ToolRun& run, const PdfDocument& document, const QString& baseName)
{
    auto out = flattened(document, &run, baseName);
    if (!out.ok())
        return toolFailure(out.error());
    return writeStagedLike(run, out.value(), document, outputBaseName(baseName, Strings::toolsSuffixFlattened()));
}

ToolStatus repairPDF(ToolRun& run, const QString& sourcePath, const QString& baseName, const QString& password,
                     RepairedPages* pages)
{
    auto opened = PdfDocument::openFileForRepair(sourcePath);
    if (!opened.ok())
        return fail(Strings::toolsErrRepair());
    PdfDocument source = opened.value();
    // Drawing a locked file would give blank pages reported as repaired.
    if (source.isLocked() && (password.isEmpty() || !source.unlock(password)))
        return fail(Strings::toolsErrCannotOpen());
    const int counted = source.pageCount();
    if (counted == 0)
        return fail(Strings::toolsErrRepair());
    // Pages the damaged tree lost take their places again; a place nothing
    // is left of keeps an empty page, so every page keeps its number. The
    // pages that can be read are kept with everything the document carries.
    const QList<int> emptied = source.mendPageTree();
    const int count = source.pageCount();
    QList<int> readable;
    QList<int> leftOut = source.unreadablePages();
    RepairedPages placed;
    placed.emptied = emptied;
    for (int i = 0; i < count; ++i) {
        const PdfPage page = leftOut.contains(i) ? PdfPage() : source.page(i);
        placed.objects.append(page.isNull() ? 0 : PdfObject::pageDictionary(page).objectNumber());
        placed.copyPage.append(page.isNull() ? -1 : int(readable.size()));
        if (!leftOut.contains(i))
            readable.append(i);
    }
    for (int i = count; i < counted; ++i)
        leftOut.append(i); // counted by the file, but nowhere in it
    if (readable.size() <= emptied.size())
        return fail(Strings::toolsErrRepair());
    run.addNote(pageListNote(Strings::toolsLeftBlankUnreadable(), emptied));
    run.addNote(pageListNote(Strings::toolsLeftOutUnreadable(), leftOut));
    if (auto s = run.check(); !s)
        return s;
    run.report(0.3);
    auto carried = source.withPages(readable);
    PdfDocument out;
    if (carried.ok()) {
        out = carried.value();
    } else {
        out = PdfDocument::create();
        const PdfPlacementScope placing(out);
        for (int i : readable) {
            if (auto s = run.check(); !s)
                return s;
            const PdfPage page = source.page(i);
            const int at = out.pageCount();
            placed.copyPage[i] = -1;
            if (page.isNull())
                continue;
            if (out.insertPageCopy(page, at).ok()) {
                placed.copyPage[i] = at;
                continue;
            }
            // A page the copy refuses is drawn instead, on A4 when its box is empty.
            const QSizeF size = page.mediaBox().size();
            const bool usable = isUsableSize(size);
            auto sheet =
                out.insertBlankPage(QRectF(usable ? page.mediaBox().topLeft() : QPointF(0, 0), usable ? size : a4), at);
            if (sheet.ok() && usable)
                sheet.value().placePage(page, QTransform(), page.mediaBox(), false);
            if (sheet.ok())
                placed.copyPage[i] = at;
        }
    }
    run.report(0.8);
    if (out.pageCount() == 0)
        return fail(Strings::toolsErrRepair());
    if (pages)
        *pages = placed;
    // A protected file comes back protected as it was, owner password and
    // permissions included.
    return writeStagedLike(run, out, source, outputBaseName(baseName, Strings::toolsSuffixRepaired()),
                           out.pageCount());
}

ToolStatus stripAnnotations(ToolRun& run, PdfDocument& document, const QString& baseName, bool keepLinks)
{
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (auto s = run.check(); !s)
            return s;
        PdfPage page = document.page(i);
        if (page.isNull())
            return fail(Strings::format(Strings::toolsErrPageUnreadable(), i + 1, baseName));
        const QList<PdfAnnotation> annotations = page.annotations();
        for (qsizetype k = annotations.size() - 1; k >= 0; --k) {
            if (keepLinks && annotations[k].type() == QLatin1String("Link"))
                continue;
            page.removeAnnotation(annotations[k]);
        }
        run.report(double(i + 1) / pages);
    }
    // A field whose widgets went with the annotations would stay in the form
    // with nothing to show it, listed by other programs all the same.
    if (!document.dropFieldsWithoutWidgets().ok())
        return fail(Strings::toolsErrWrite());
    return writeStagedDocument(run, document, outputBaseName(baseName, Strings::toolsSuffixNoAnnots()), pages);
}

ToolStatus writeDocumentInfo(ToolRun& run, PdfDocument& document, const QString& baseName, const QString& title,
                             const QString& author, const QString& subject, const QString& keywords)
{
    QVariantMap attributes = document.attributes();
    attributes.insert(QStringLiteral("Title"), title);
    attributes.insert(QStringLiteral("Author"), author);
    attributes.insert(QStringLiteral("Subject"), subject);
    attributes.insert(QStringLiteral("Keywords"), keywordList(keywords));
    if (!document.setAttributes(attributes).ok())
        return fail(Strings::toolsErrWrite());
    run.report(0.6);
    return writeKeepingUnreadPages(run, document, outputBaseName(baseName, Strings::toolsSuffixMeta()), baseName);
}

ToolStatus stripDocumentInfo(ToolRun& run, PdfDocument& document, const QString& baseName)
{
    // Emptying Info takes the properties that mirror it out of the XMP packet
    // too (readers look there first); what only XMP says, such as a PDF/A
    // identification, stays.
    if (!document.setAttributes({}).ok())
        return fail(Strings::toolsErrWrite());
    run.report(0.6);
    return writeKeepingUnreadPages(run, document, outputBaseName(baseName, Strings::toolsSuffixNoMeta()), baseName);
}

ToolResult<FlattenedExport::Output> exportFlattenedCopy(const PdfDocument& document, const QString& baseName)
{
    // The editor's flattened copy without annotations of the editor's own:
    // outline, links, labels, information and attached files come along, and
    // the document's own protection goes on before it is written. What the
    // pages show without an appearance is drawn as the editor draws it.
    AppearanceLessAnnotations appearanceLess = AppearanceLessAnnotations::read(document);
    FlattenedExport::Request request;
    request.document = document;
    request.annotations = std::move(appearanceLess.models);
    request.blendModes = std::move(appearanceLess.blendModes);
    request.protection = PdfOutputProtection::like(document);
    request.documentName = baseName;
    return FlattenedExport::make(request);
}

QString flattenedCopyName(const QString& baseName)
{
    return outputBaseName(baseName, Strings::toolsSuffixFlattened()) + QStringLiteral(".pdf");
}

} // namespace davu
