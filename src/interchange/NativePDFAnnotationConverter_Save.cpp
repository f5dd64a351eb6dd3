// The save flow: our models as native annotations in a written file.
#include "interchange/NativePDFAnnotationConverter.h"

#include "interchange/AppearanceBlendMode.h"
#include "interchange/NativeAnnotationFamily.h"
#include "interchange/NativePDFAnnotationConverter_Media.h"
#include "interchange/NativePDFAnnotationConverter_Originals.h"
#include "interchange/NativePopupMap.h"
#include "interchange/ReadersLook.h"
#include "interchange/SavedFileVerifier.h"
#include "interchange/StandInLinks.h"
#include "interchange/WrittenPlacement.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <QSet>

#include <map>
#include <set>

namespace davu::NativePDFAnnotationConverter {

namespace {

constexpr const char* tag = "[PDFAnnotation]";

struct Added {
    PdfPage page;
    PdfAnnotation annotation;
};

// Adds `annotation` unless the page already lists it (a note's popup joins
// the page with its note).
void addTo(PdfPage& page, PdfAnnotation& annotation, std::vector<Added>& added)
{
    if (annotation.page() != page && !page.addAnnotation(annotation).ok())
        return;
    added.push_back({page, annotation});
}

int objectNumber(const PdfAnnotation& a)
{
    return PdfObject::annotationDictionary(a).objectNumber();
}

QSet<int> objectNumbers(const QList<PdfAnnotation>& list)
{
    QSet<int> numbers;
    numbers.reserve(list.size());
    for (const PdfAnnotation& a : list)
        numbers.insert(objectNumber(a));
    return numbers;
}

// An annotation read from the file and left alone goes back as it was, with
// its popup and, for a text box, its frame.
void writeBack(PdfPage& page, const NativeOriginal& original, const QUuid& id, std::vector<Added>& added)
{
    // Joining a page adds /P; an annotation that had none gets none.
    const auto join = [&](PdfAnnotation annotation) {
        // Looked at, not read: the value of /P is the page with every
        // annotation it lists, so reading it for each annotation of a
        // crowded page took quadratic time.
        const PdfObject listed = PdfObject::annotationDictionary(annotation).get(u"P");
        const bool hadPage = !listed.isNull() && !listed.isStream();
        markModelId(annotation, id);
        addTo(page, annotation, added);
        if (!hadPage)
            annotation.setValue(QStringLiteral("/P"), QVariant());
    };
    join(original.source);
    if (const PdfAnnotation popup = original.source.popup(); !popup.isNull())
        added.push_back({page, popup});
    for (const PdfAnnotation& frame : original.folded)
        join(frame);
}

// A changed annotation keeps its original's popup (a note brings its own).
void keepOriginalPopup(PdfPage& page, const NativeOriginal& original, PdfAnnotation& annotation,
                       std::vector<Added>& added)
{
    PdfAnnotation popup = original.source.popup();
    if (popup.isNull() || !annotation.popup().isNull())
        return;
    addTo(page, popup, added);
    annotation.setPopup(popup);
}

// Taking the password off needs the password: a document that opens only
// with one is written plain only for the caller who holds it.
bool mayTakePasswordOff(PdfDocument document, const std::optional<QString>& currentPassword)
{
    // Asked of a document already open, unlock only says whether the
    // password opens it.
    if (!document.asksForPassword() || (currentPassword && document.unlock(*currentPassword)))
        return true;
    davuLog(tag, "Cannot remove password: missing/incorrect current password");
    return false;
}

// How the document is written: a new password, the password taken off, or
// its own protection kept (unprotected stays unprotected).
PdfWriteOptions writeOptionsFor(const PdfDocument& document, const SaveOptions& options)
{
    if (!options.writeOptions.isEmpty())
        return pdfWriteOptions(options.writeOptions);
    PdfWriteOptions out;
    if (document.isEncrypted() && options.removePassword)
        out.encryption = PdfEncryption::None;
    return out;
}

// Why no file came out: the password could not be applied, the document
// could not be opened to take its password off, or the engine failed.
SaveError bytesFailure(const PdfDocument& document, const SaveOptions& options)
{
    if (!options.writeOptions.isEmpty())
        return {SaveErrorReason::EncryptionFailed, QStringLiteral("the password could not be applied")};
    if (document.isEncrypted() && options.removePassword)
        return {SaveErrorReason::DocumentLocked, QStringLiteral("the current password does not open the document")};
    return {SaveErrorReason::EncodeFailed, QStringLiteral("the document could not be serialised")};
}

// A refused file or folder is the user's to fix (another place, other
// rights); anything else is a plain write failure. A read-only file system
// is the folder's refusal where the folder is on one, not where the save's
// record had no room (the data folder's disk).
SaveError writeFailure(const QString& path, const PdfError& error)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const bool readOnlyHere = error.systemError == EROFS && QStorageInfo(folder.absoluteFilePath()).isReadOnly();
    const bool refused = (file.exists() && !file.isWritable()) || (folder.exists() && !folder.isWritable())
                         || error.systemError == EACCES || error.systemError == EPERM || readOnlyHere;
    return {.reason = refused ? SaveErrorReason::PermissionDenied : SaveErrorReason::WriteFailed,
            .detail = error.message,
            .systemError = error.systemError};
}

} // namespace

PdfWriteOptions pdfWriteOptions(const PasswordWriteOptions& options)
{
    PdfWriteOptions out;
    if (options.isEmpty())
        return out;
    out.encryption = PdfEncryption::Aes256;
    out.userPassword = options.userPassword.value_or(QString());
    out.ownerPassword = options.ownerPassword.value_or(out.userPassword);
    return out;
}

QString pdfDateString(const QDateTime& date)
{
    return QStringLiteral("D:") + date.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z');
}

namespace {
qlonglong flagsOf(const PdfAnnotation& annotation)
{
    const QVariant flags = annotation.value(QStringLiteral("/F"));
    if (flags.typeId() == QMetaType::LongLong)
        return flags.toLongLong();
    if (flags.typeId() == QMetaType::Double)
        return qlonglong(flags.toDouble());
    return 0;
}

void addFlags(PdfAnnotation& annotation, qlonglong bits)
{
    annotation.setValue(QStringLiteral("/F"), qlonglong(flagsOf(annotation) | bits));
}

// Sets or takes off NoRotate as the placement says; an annotation without
// /F keeps none when there is nothing to take off.
void keepUpright(PdfAnnotation& annotation, std::optional<bool> upright)
{
    constexpr qlonglong noRotate = 16;
    const qlonglong flags = flagsOf(annotation);
    if (!upright || ((flags & noRotate) != 0) == *upright)
        return;
    annotation.setValue(QStringLiteral("/F"), *upright ? flags | noRotate : flags & ~noRotate);
}
} // namespace

void markLocked(PdfAnnotation& annotation) { addFlags(annotation, 128); }

void markPrintable(PdfAnnotation& annotation) { addFlags(annotation, 4); }

void applyOpacityEntry(const AnyAnnotation& model, PdfAnnotation& annotation)
{
    // A redaction is drawn opaque whatever its model says: a mark meant to hide.
    const double opacity = model.opacity();
    if (model.is<RedactAnnotation>() || !(opacity >= 0 && opacity < 1))
        return;
    if (!annotation.value(QStringLiteral("/CA")).isValid())
        annotation.setValue(QStringLiteral("/CA"), opacity);
}

void applyCommonEntries(const AnnotationBase& model, PdfAnnotation& annotation)
{
    if (annotation.type() == QLatin1String("Link"))
        return;
    annotation.setValue(QStringLiteral("/T"), model.author.value_or(QString()));
    annotation.setValue(QStringLiteral("/M"), pdfDateString(model.modifiedAt));
    annotation.setValue(QStringLiteral("/CreationDate"), pdfDateString(model.createdAt));
    if (model.subject && !model.subject->isEmpty())
        annotation.setValue(QStringLiteral("/Subj"), *model.subject);
}

PdfAnnotation makeNotePopup(const StickyNoteAnnotation& note, const QRectF& P)
{
    QRectF rect;
    if (note.popupRect) {
        rect = *note.popupRect;
    } else {
        const QRectF& B = note.bounds;
        const double x = std::min(std::max(B.right() + 4, P.left()), P.right() - 180);
        const double y = std::min(std::max(B.bottom() - 120, P.top()), P.bottom() - 120);
        rect = QRectF(x, y, 180, 120);
    }
    PdfAnnotation popup = PdfAnnotation::create(QStringLiteral("Popup"), rect);
    popup.setValue(QStringLiteral("/T"), note.author.value_or(QString()));
    if (note.popupOpen.value_or(false))
        popup.setValue(QStringLiteral("/Open"), true);
    return popup;
}

std::optional<PdfAnnotation> makeFreeTextBorderBox(const FreeTextAnnotation& box)
{
    if (!box.borderColor)
        return std::nullopt;
    const std::optional<QColor> color = colorFromHex(*box.borderColor);
    if (!color)
        return std::nullopt;
    PdfAnnotation square =
        PdfAnnotation::create(QStringLiteral("Square"), box.autoSize ? box.fittedBounds() : box.bounds);
    if (square.isNull())
        return std::nullopt;
    square.setColor(withOpacity(*color, box.opacity));
    applyBorder(square, std::max(box.borderWidth, 0.5), dashPattern(box.borderStyle));
    return square;
}

std::optional<QByteArray> passwordFreeData(const PdfDocument& document, const std::optional<QString>& currentPassword)
{
    if (!mayTakePasswordOff(document, currentPassword))
        return std::nullopt;
    // The whole document without encryption, not a rebuild from its pages:
    // outline, form fields and attachments stay.
    PdfWriteOptions plain;
    plain.encryption = PdfEncryption::None;
    PdfResult<QByteArray> bytes = document.writeToData(plain);
    return bytes.ok() ? std::optional<QByteArray>(bytes.value()) : std::nullopt;
}

SaveStatus save(const std::vector<AnyAnnotation>& annotations, PdfDocument& document, const QString& path,
                const SaveOptions& options)
{
    // The pages whose annotations this save changes: those alone are read
    // again in the written file; every other page goes out as it was.
    std::set<int> changedPages;
    if (!options.managedAlreadyRemoved)
        removeManagedAnnotations(document, {}, &changedPages);
    // Those the models were read from lost them when they were read.
    if (options.originals)
        changedPages.merge(options.originals->pages());

    std::vector<Added> added;
    std::map<int, std::pair<PdfPage, QList<PdfAnnotation>>> snapshots; // by page index
    // What was read from the file and is written afresh.
    std::vector<StandInLinks::StandIn> standIns;
    const int pageCount = document.pageCount();
    // Pages nothing can be read of take no annotation: what is drawn there
    // stays with the caller, who is told which pages those are.
    std::set<int> unwritten;
    int unwrittenModels = 0;
    for (const AnyAnnotation& model : annotations) {
        if (model.pageIndex() < 0 || model.pageIndex() >= pageCount)
            continue;
        PdfPage page = document.page(int(model.pageIndex()));
        if (page.isNull()) {
            unwritten.insert(int(model.pageIndex()));
            ++unwrittenModels;
            continue;
        }
        if (!snapshots.count(int(model.pageIndex())))
            snapshots[int(model.pageIndex())] = {page, page.annotations()};
        const NativeOriginal* original = options.originals ? options.originals->find(model.id()) : nullptr;
        if (isUntouched(original, model)) {
            writeBack(page, *original, model.id(), added);
            continue;
        }
        if (model.is<AudioAnnotation>() || model.is<FileAttachAnnotation>()) {
            // Ours are carried as the standard annotation alone: no model id,
            // so that the file reads back as media rather than as a managed
            // annotation. Another program's voice note or attachment keeps its
            // sound or file, entries and popup, and the model's id as other
            // changed kinds do.
            const bool keepsOwn = keepsOriginalMedia(original, model);
            // One kept upright hangs from its corner, as readers pin it.
            const WrittenPlacement placed = WrittenPlacement::of(model, original, page);
            std::optional<PdfAnnotation> media =
                keepsOwn ? makeMediaIcon(placed.drawn) : makeMediaAnnotation(placed.drawn);
            if (media) {
                addTo(page, *media, added);
                if (original && !original->source.isNull())
                    standIns.emplace_back(original->source, *media);
                if (keepsOwn) {
                    carryOverMedia(*original, model, *media);
                    keepOriginalPopup(page, *original, *media, added);
                    if (placed.keptUpright.value_or(false))
                        keepUpright(*media, true);
                }
            }
            continue;
        }
        // Drawn and placed so that readers show it as the editor shows the
        // model: one another program saved without a drawing of its own as
        // readers drew it, in what the user did not change.
        const AnyAnnotation written = ReadersLook::written(model, original);
        const WrittenPlacement placed = WrittenPlacement::of(written, original, page);
        std::optional<PdfAnnotation> made = makeNativeAnnotation(placed.drawn, options.imageService, document);
        if (!made)
            continue;
        PdfAnnotation annotation = *made;
        // Other readers print only what carries the Print flag.
        markPrintable(annotation);
        if (model.isLocked())
            markLocked(annotation);
        applyOpacityEntry(written, annotation);
        applyCommonEntries(model.base(), annotation);
        markModelId(annotation, model.id());
        const StickyNoteAnnotation* note = model.as<StickyNoteAnnotation>();
        if (note && note->popupOpen.value_or(false))
            annotation.setValue(QStringLiteral("/Open"), true);
        addTo(page, annotation, added);
        if (original && !original->source.isNull()) {
            standIns.emplace_back(original->source, annotation);
            carryOver(*original, model, annotation);
            // The new drawing blends with the page as the one it replaces did.
            if (const BlendMode mode = AppearanceBlendMode::read(original->source);
                mode != BlendMode::normal && annotation.hasPendingDrawing())
                annotation.setAppearanceBlendMode(AppearanceBlendMode::pdfName(mode));
            if (!note)
                keepOriginalPopup(page, *original, annotation, added);
        }
        keepUpright(annotation, placed.keptUpright);
        if (note) {
            // The popup joins the page before it is linked: both must live in
            // the page's document.
            PdfAnnotation popup = makeNotePopup(*note, page.mediaBox());
            markPrintable(popup);
            addTo(page, popup, added);
            annotation.setPopup(popup);
        }
        if (const LinkAnnotation* link = model.as<LinkAnnotation>())
            applyLinkDestination(*link, annotation, document);
        const FreeTextAnnotation* box = placed.drawn.as<FreeTextAnnotation>();
        if (box && box->rotation == 0) {
            if (std::optional<PdfAnnotation> border = makeFreeTextBorderBox(*box)) {
                markPrintable(*border);
                applyOpacityEntry(written, *border);
                if (model.isLocked())
                    markLocked(*border);
                // The frame stays with its words.
                keepUpright(*border, placed.keptUpright);
                applyCommonEntries(model.base(), *border);
                markModelId(*border, model.id());
                addTo(page, *border, added);
            }
        }
    }

    // Popups that appeared on their own while annotations were added.
    QList<PdfAnnotation> addedList;
    for (const Added& a : added)
        addedList.append(a.annotation);
    const QSet<int> addedSet = objectNumbers(addedList);
    for (auto& [index, snapshot] : snapshots) {
        PdfPage& page = snapshot.first;
        const QSet<int> before = objectNumbers(snapshot.second);
        for (const PdfAnnotation& a : page.annotations()) {
            const int number = objectNumber(a);
            if (a.type() == QLatin1String("Popup") && !before.contains(number) && !addedSet.contains(number))
                page.removeAnnotation(a);
        }
    }

    StandInLinks standInLinks = StandInLinks::follow(document, standIns, options.originals);
    NativePopupMap::PopupRelinks relinked = NativePopupMap::relinkStrayPopups(document);
    const MediaListing listing = listMedia(document, addedList);
    for (const auto& [index, snapshot] : snapshots)
        changedPages.insert(index);
    changedPages.merge(standInLinks.pages());
    for (const NativePopupMap::PopupRelinks::Change& change : relinked.changes)
        changedPages.insert(change.pageIndex);

    // What the written file must hold when it is opened again: checked on
    // the file the write opens once, before it replaces anything.
    const SavedFileVerifier::Census expected = SavedFileVerifier::census(document, changedPages);
    SaveStatus verified;
    const bool passwordOff = options.writeOptions.isEmpty() && document.isEncrypted() && options.removePassword;
    const bool allowed = !passwordOff || mayTakePasswordOff(document, options.currentPassword);
    PdfWriteOptions write = writeOptionsFor(document, options);
    write.check = [&](const PdfDocument& written) {
        verified = SavedFileVerifier::verifyDocument(written, expected, document);
        return verified.ok() ? PdfStatus()
                             : PdfStatus::failure(pdfError(PdfErrorCode::WriteFailed, verified.error().detail));
    };
    write.digest = options.digest != nullptr;
    write.lostPages = options.lostPages;
    PdfResult<PdfWritten> written = PdfResult<PdfWritten>::failure(pdfError(PdfErrorCode::Locked, {}));
    if (allowed)
        written = options.privateFile ? document.writeToPrivateFile(path, write) : document.writeToFile(path, write);

    undoRelinks(relinked);
    for (Added& a : added)
        if (a.annotation.page() == a.page)
            a.page.removeAnnotation(a.annotation);
    unlistMedia(document, listing);
    standInLinks.restore();

    if (!allowed) {
        davuLog(tag, "Failed to create data representation");
        return SaveStatus::failure(bytesFailure(document, options));
    }
    if (!written.ok() && written.error().code == PdfErrorCode::PagesUnreadable) {
        davuLog(tag, "Not saved: %s", qPrintable(written.error().message));
        return SaveStatus::failure({SaveErrorReason::PagesUnreadable, written.error().message, written.error().pages});
    }
    if (!written.ok() && written.error().code == PdfErrorCode::SourceChanged) {
        davuLog(tag, "Not saved: %s", qPrintable(written.error().message));
        return SaveStatus::failure({SaveErrorReason::SourceChanged, written.error().message});
    }
    if (!written.ok()) {
        if (!verified.ok()) {
            davuLog(tag, "Not saved, the written file failed its check: %s", qPrintable(verified.error().detail));
            return verified;
        }
        const QString message = written.error().message;
        davuLog(tag, "Failed to write PDF: %s", qPrintable(message));
        // The file system refused the bytes (a full disk, a size limit, a
        // folder or file that cannot be written), rather than the engine
        // failing to make them.
        const QFileInfo target(path);
        const QFileInfo folder(target.absolutePath());
        const bool refused = !folder.exists() || !folder.isWritable() || (target.exists() && !target.isWritable());
        if (refused || written.error().systemError != 0
            || message.contains(QLatin1String("write"), Qt::CaseInsensitive))
            return SaveStatus::failure(writeFailure(path, written.error()));
        return SaveStatus::failure(bytesFailure(document, options));
    }
    if (options.digest)
        *options.digest = written.value().sha256;
    if (options.emptiedPages)
        *options.emptiedPages = written.value().emptiedPages;
    if (options.unwrittenPages)
        *options.unwrittenPages = QList<int>(unwritten.begin(), unwritten.end());
    if (!unwritten.empty())
        davuLog(tag, "Not in the file: the annotations of %d unreadable pages", int(unwritten.size()));
    davuLog(tag, "Saved %d annotations to PDF: %s", int(annotations.size()) - unwrittenModels,
            qPrintable(QFileInfo(path).fileName()));
    return {};
}

std::optional<PdfAnnotation> makeNativeAnnotation(const AnyAnnotation& model, ImageStorageService* imageService,
                                                  const PdfDocument& document)
{
    return std::visit(
        [&](const auto& m) -> std::optional<PdfAnnotation> {
            using K = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<K, InkAnnotation>)
                return exportInk(m);
            else if constexpr (std::is_same_v<K, ShapeAnnotation>)
                return exportShape(m);
            else if constexpr (std::is_same_v<K, FreeTextAnnotation>)
                return exportFreeText(m);
            else if constexpr (std::is_same_v<K, StickyNoteAnnotation>)
                return exportStickyNote(m);
            else if constexpr (std::is_same_v<K, ImageAnnotation>)
                return exportImage(m, imageService);
            else if constexpr (std::is_same_v<K, ChartAnnotation>)
                return exportChart(m, imageService);
            else if constexpr (std::is_same_v<K, StampAnnotation> || std::is_same_v<K, StickerAnnotation>)
                return exportAssetStamp(m, m.imageAssetName);
            else if constexpr (std::is_same_v<K, SignatureAnnotation>)
                return exportSignature(m, imageService);
            else if constexpr (std::is_same_v<K, TextMarkupAnnotation>)
                return exportTextMarkup(m);
            else if constexpr (std::is_same_v<K, PolyShapeAnnotation>)
                return exportPolyShape(m);
            else if constexpr (std::is_same_v<K, LinkAnnotation>)
                return exportLink(m, document);
            else if constexpr (std::is_same_v<K, RedactAnnotation>)
                return exportRedaction(m);
            else if constexpr (std::is_same_v<K, MeasureAnnotation>)
                return exportMeasure(m, document);
            else
                return std::nullopt; // voice notes and attached files: makeMediaAnnotation
        },
        model.value());
}

} // namespace davu::NativePDFAnnotationConverter
