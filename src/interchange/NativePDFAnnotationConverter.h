#pragma once
// Saving annotation models into a PDF as standard annotations that any reader
// shows, marked with our private keys so that they come back editable; and
// taking the annotations we manage out of an open document. The reading side
// is in NativePDFAnnotationConverter_Import.h.
#include "interchange/SaveError.h"
#include "model/AnyAnnotation.h"
#include "model/ModelHelpers.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QPainterPath>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace davu {

class ImageStorageService;
class NativeOriginals;

namespace NativePDFAnnotationConverter {

struct SaveOptions {
    ImageStorageService* imageService = nullptr; // images, charts and image signatures need it
    // The caller already took the managed annotations out of the document.
    bool managedAlreadyRemoved = false;
    // From passwordWriteOptions(): sets (or changes) the file's password.
    PasswordWriteOptions writeOptions;
    // What unlocked the document; needed only to take its password off.
    std::optional<QString> currentPassword;
    // Taking the password off is only ever the user's explicit choice: without
    // it a protected document saved with empty write options keeps its password.
    bool removePassword = false;
    // What the models were read from: an unchanged one is written back as it
    // was, a changed one keeps what the model does not represent.
    const NativeOriginals* originals = nullptr;
    // The file at `path` is replaced (written beside it and renamed over it
    // once checked); a private file nobody sees until it is published is
    // written straight into `path` instead.
    bool privateFile = false;
    // Set to the saved file's SHA-256 (the sidecar's key), taken while the
    // file is written.
    QString* digest = nullptr;
    // Pages nothing can be read of: written as empty pages (and listed in
    // `emptiedPages`, when given), or refused (PagesUnreadable, nothing written).
    PdfLostPages lostPages = PdfLostPages::writtenEmpty;
    QList<int>* emptiedPages = nullptr;
    // Set to the pages (0-based, in order) whose annotations the file could
    // not take: pages nothing can be read of, where no annotation can be
    // put. Those models are in no file this writes; the caller keeps them
    // (the sidecar) and names the pages.
    QList<int>* unwrittenPages = nullptr;
};

// Adds one native annotation per model (popups for notes, a border box for
// some text boxes) to the document's pages, links popups whose parent a page
// no longer lists to the annotation that stands for it, writes the document
// to `path` once (laid out as its file is, checked to hold every page with
// the annotations it held before it replaces anything), and takes what it
// added and changed off the pages again. On failure no
// file was written (a file already at `path` is left as it was) and the
// error says why. Models on pages that do not exist, or of kinds that are
// not written natively, are skipped; so are models on pages nothing can be
// read of, whose pages `unwrittenPages` names. Voice notes and attached files go in
// as sound and file-attachment annotations with their samples and files,
// and attached files are listed in the /EmbeddedFiles tree.
SaveStatus save(const std::vector<AnyAnnotation>& annotations, PdfDocument& document, const QString& path,
                const SaveOptions& options = {});

// The exporter of the model's kind; nothing when the model is not written natively.
std::optional<PdfAnnotation> makeNativeAnnotation(const AnyAnnotation& model, ImageStorageService* imageService,
                                                  const PdfDocument& document);

// Adds the Locked bit (128) to /F.
void markLocked(PdfAnnotation& annotation);
// Adds the Print bit (4) to /F: without it other readers leave it off paper.
void markPrintable(PdfAnnotation& annotation);
// /CA with the model's opacity when it is below 1 and the annotation has none
// yet (never for redactions, which are drawn opaque).
void applyOpacityEntry(const AnyAnnotation& model, PdfAnnotation& annotation);
// /T, /M, /CreationDate and /Subj of every exported annotation but links.
void applyCommonEntries(const AnnotationBase& model, PdfAnnotation& annotation);
// "D:yyyyMMddHHmmssZ" in UTC.
QString pdfDateString(const QDateTime& date);
PdfAnnotation makeNotePopup(const StickyNoteAnnotation& note, const QRectF& pageBox);
// The Square that carries an unrotated text box's border; nothing without a
// readable border colour.
std::optional<PdfAnnotation> makeFreeTextBorderBox(const FreeTextAnnotation& box);
// The document's bytes without a password, everything it holds carried over;
// nothing when `currentPassword` is missing or does not open it.
std::optional<QByteArray> passwordFreeData(const PdfDocument& document, const std::optional<QString>& currentPassword);
// How the platform writer takes password options: AES-256 with both
// passwords when set, the document's own encryption kept otherwise.
PdfWriteOptions pdfWriteOptions(const PasswordWriteOptions& options);

// Per-kind exporters.
std::optional<PdfAnnotation> exportInk(const InkAnnotation& ink);
std::optional<PdfAnnotation> exportShape(const ShapeAnnotation& shape);
std::optional<PdfAnnotation> exportPlainShape(const ShapeAnnotation& shape);
std::optional<PdfAnnotation> exportFreeText(const FreeTextAnnotation& box);
std::optional<PdfAnnotation> exportStickyNote(const StickyNoteAnnotation& note);
std::optional<PdfAnnotation> exportImage(const ImageAnnotation& image, ImageStorageService* imageService);
std::optional<PdfAnnotation> exportChart(const ChartAnnotation& chart, ImageStorageService* imageService);
std::optional<PdfAnnotation> exportAssetStamp(const AnnotationBase& model, const QString& imageAssetName);
std::optional<PdfAnnotation> exportSignature(const SignatureAnnotation& signature, ImageStorageService* imageService);
std::optional<PdfAnnotation> exportDrawnSignature(const SignatureAnnotation& signature);
std::optional<PdfAnnotation> exportTextMarkup(const TextMarkupAnnotation& markup);
std::optional<PdfAnnotation> exportPolyShape(const PolyShapeAnnotation& poly);
std::optional<PdfAnnotation> exportLink(const LinkAnnotation& link, const PdfDocument& document);
// A page link's go-to action; the annotation must already be on a page of
// `document`. False when the link has no usable target page.
bool applyLinkDestination(const LinkAnnotation& link, PdfAnnotation& annotation, const PdfDocument& document);
std::optional<PdfAnnotation> exportRedaction(const RedactAnnotation& redaction);
std::optional<PdfAnnotation> exportMeasure(const MeasureAnnotation& measure, const PdfDocument& document);

// A rotated, unhatched rectangle as the closed polygon of its turned corners.
PolyShapeAnnotation rotatedRectangleToPolygon(const ShapeAnnotation& shape);
// A typed signature's outline scaled to fit its bounds and centred in them.
std::optional<QPainterPath> placedSignatureOutline(const SignatureAnnotation& signature);
// The /VexaBrushW text: "%.2f" widths joined by ",", strokes by ";".
QString brushWidthsText(const std::vector<std::vector<double>>& pointWidths);

// Subtypes of the native annotations we draw ourselves once a document is open.
const QSet<QString>& managedSubtypes();
// Whether the import can rebuild a native annotation as a model. One it
// cannot rebuild (an ink without strokes, a polygon without vertices, a stamp
// or caret without an appearance to picture) stays in the document, so that
// the next save keeps it instead of dropping another program's work.
using RebuildTest = std::function<bool(const PdfAnnotation&)>;
bool canRebuild(const PdfAnnotation& annotation);
// Takes the managed native annotations off the pages of the in-memory
// document (`rebuilds` decides which of them the import turned into models;
// canRebuild when empty). Returns how many were removed; `changedPages`,
// when given, receives the indices of the pages that lost any.
int removeManagedAnnotations(PdfDocument& document, const RebuildTest& rebuilds = {},
                             std::set<int>* changedPages = nullptr);

// Call points of neighbouring services (NativePDFAnnotationConverter_Seams.cpp).
// The native annotation of a measurement; nothing until the measurement
// annotation exists.
std::optional<PdfAnnotation> makeMeasureVectorAnnotation(const MeasureAnnotation& measure, int pageRotation);
// The outline of a typed signature in its handwriting font, in page
// orientation (y up), its bounding box starting at (0, 0); nothing for blank
// text or a box of 0.5 points or less.
std::optional<QPainterPath> typedSignaturePath(const QString& text, const std::optional<QString>& fontId);

// The sound or file-attachment annotation of a voice note or an attached
// file, not yet on a page; nothing for other models and for media whose
// stored file is missing or cannot be embedded (it stays in the sidecar).
std::optional<PdfAnnotation> makeMediaAnnotation(const AnyAnnotation& model);
// The icon alone of a voice note or an attached file (the speaker or the
// paperclip in the model's colour), not yet on a page, without its sound or
// file; nothing for other models.
std::optional<PdfAnnotation> makeMediaIcon(const AnyAnnotation& model);

// Voice notes and attached files added to the pages of a document that
// holds no annotations of ours yet (a flattened copy), with the attached
// files listed in its /EmbeddedFiles tree; the write that follows stores
// them, protected or not.
struct EmbeddedMedia {
    int voiceNotes = 0;          // embedded
    int expectedVoiceNotes = 0;  // models with a stored recording
    int attachments = 0;
    int expectedAttachments = 0;
};
EmbeddedMedia embedMedia(PdfDocument& document, const std::vector<AnyAnnotation>& annotations);

} // namespace NativePDFAnnotationConverter
} // namespace davu
