#pragma once

#include "platform/pdf/PdfAnnotation.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <optional>

namespace davu {

// Attached files go into a document as file-attachment annotations: the file
// embedded in the annotation's file specification, a paperclip icon in the
// attachment's colour. They are built as objects of the document, so the
// document's own write stores them, protected or not, in whatever form it
// writes. The /EmbeddedFiles name tree that lists them is the save's
// (NativePDFAnnotationConverter_Media.cpp).
class PDFFileAttachmentEmbedder {
public:
    PDFFileAttachmentEmbedder() = delete;

    // One attachment to embed.
    struct Item {
        int pageIndex = 0;
        QRectF rect;       // page space, points
        QString fileURL;   // local path of the attached file
        QString displayName;
        QString colorHex;
    };

    // One attachment read back from a file.
    struct Recovered {
        int pageIndex = 0;
        QRectF rect;
        QByteArray bytes;
        // A bare file name (never a path): separators, control characters and
        // the names "." and ".." are replaced, so it can be joined to a folder.
        QString displayName;
        QString colorHex;
    };

    // The file-attachment annotation of `item`, not yet on a page; none when
    // its file cannot be read, is empty or is larger than the cap (it stays
    // in the sidecar only).
    static std::optional<PdfAnnotation> annotation(const Item& item);
    // The icon alone: a file-attachment annotation over `rect`, not yet on a
    // page, showing the paperclip in `colorHex`, without a file or any other
    // entry. A changed attachment of another program is drawn so and keeps
    // its own file and entries.
    static std::optional<PdfAnnotation> paperclip(const QRectF& rect, const QString& colorHex);

    // The description our file specifications carry: how a later save tells
    // its own name-tree entries from those of other programs.
    static inline const QString description = QStringLiteral("Attachment");

    // Largest decoded stream or embedded file this code holds in memory.
    static constexpr qsizetype maximumStreamBytes = qsizetype(128) * 1024 * 1024;
    static constexpr qsizetype maximumAttachmentBytes = qsizetype(50) * 1024 * 1024;

    // The paperclip icon's drawing in a 100 × 100 box.
    static QByteArray paperclipAppearance(double red, double green, double blue);
    // The MIME type of a file extension; application/octet-stream when unknown.
    static QString mimeType(const QString& extension);
    // "%.2f" etc. with a full stop whatever the locale.
    static QByteArray fixed(double value, int decimals);
    // Shared by the attachment and voice-note icons: "r g b rg" with three
    // decimals, and a 100 × 100 square with rounded corners (radius, Bézier
    // handle at `handle` from each edge) filled in that colour after "q".
    static QByteArray fillColorLine(double red, double green, double blue);
    static QByteArray roundedIconBackground(double red, double green, double blue, double radius, double handle);
    // A name from a file that is safe to use as one file name in a folder.
    static QString bareFileName(const QString& name, const QString& fallback);
};

} // namespace davu
