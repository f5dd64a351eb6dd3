#pragma once

#include "pagetext/TextRunLocator.h"
#include "pdfraw/PDFRawError.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

class QTextDocument;

namespace davu {

class PdfDocument;

// Rewrites the text of one page in place: glyphs inside regions are taken
// out of the page content and the forms it draws, opaque covers are painted
// and replacement text is drawn as a Form XObject of its own. The result is
// the input bytes followed by exactly one incremental update. No state is
// kept between calls; any thread may call.
class PDFTextEditEngine {
public:
    struct CoverPatch {
        QList<QRectF> rects; // page space
        QColor color;
    };

    struct EditRequest {
        int pageIndex = 0;
        QList<QRectF> removeRegions; // page space, y upwards
        // Replacement text; shared so the request stays a copyable value.
        std::shared_ptr<const QTextDocument> patchText;
        QRectF patchFrame; // origin = lower-left corner where the text is placed
        std::optional<CoverPatch> cover;
    };

    enum class EngineError {
        pageNotFound,
        fontUnsupported,
        cannotNormalize,
        cgOpenFailed,
        emptyRequest,
        contentUnreadable
    };
    static QString description(EngineError error);

    // The engine's own errors, or the raw layer's passed through unchanged.
    using Failure = std::variant<EngineError, PDFRawError>;
    static QString description(const Failure& failure);

    struct Normalized {
        QByteArray data;
        bool resaved = false;
    };

    // Bytes the raw reader accepts: the input itself, or the whole document
    // re-saved by the platform layer without encryption (outline, form
    // fields, destinations and attachments kept). The re-saved bytes exist
    // only in memory; callers must not write them to disk unencrypted.
    static Result<Normalized, Failure> openNormalized(const QByteArray& data,
                                                      const std::optional<QString>& password);

    // Page-space rectangles of the glyphs apply() can remove and the page
    // paints (an invisible text layer is left out); empty on any failure.
    static QList<QRectF> editableGlyphRects(int pageIndex, const QByteArray& data);
    static QList<QRectF> editableGlyphRects(int pageIndex, const PdfDocument& document);

    static Result<QByteArray, Failure> apply(const EditRequest& request, const QByteArray& data);

    // The page content and its forms as a locatable tree. A page whose
    // content cannot be read whole (a stream that does not decode, or
    // decodes beyond reason) is refused: an edit writes the content back,
    // and would lose what it could not read.
    static Result<std::shared_ptr<LocatableStream>, Failure> readPageForEditing(const PdfDocument& document,
                                                                               int pageIndex);

    // "q r g b rg\n", one "x y w h re\n" per rectangle thicker than 0.01, "f\nQ\n".
    static QByteArray coverText(const CoverPatch& cover);
};

} // namespace davu
