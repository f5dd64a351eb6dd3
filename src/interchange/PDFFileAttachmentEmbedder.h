#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace davu {

// Attached files go into a saved PDF, and come back out of an opened one, by
// working on the file's bytes directly: the trailer and classic
// cross-reference tables are found by keyword, dictionary values are read
// with regular expressions and new objects are appended as one incremental
// update. The same scanner serves the voice-note embedder and the markup
// opacity patch. Text views here are byte-for-byte (one character per byte),
// so every match position is a byte offset and bytes that are not UTF-8 are
// kept exactly; string values are decoded from UTF-8 when read.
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

    struct Trailer {
        QByteArray dictText; // the newest trailer dictionary, "<<" through its first ">>"
        int64_t size = 0;
        int64_t rootNum = 0;
        int64_t prevStartxref = 0;
    };

    using XrefMap = std::map<int64_t, int64_t>;
    // One section's entries; a free entry is kept as none so that it hides
    // the same number in older sections.
    using XrefSection = std::map<int64_t, std::optional<int64_t>>;
    using ObjectList = std::vector<std::pair<int64_t, QByteArray>>;

    // Public entry points. embed rewrites the file in place (atomically, and
    // only when everything succeeded) and returns the number of files
    // embedded; recover only reads.
    static int embed(const std::vector<Item>& items, const QString& pdfPath);
    // The same on the bytes of a PDF in memory; `bytes` is unchanged when 0.
    static int embedInto(const std::vector<Item>& items, QByteArray& bytes);
    static std::vector<Recovered> recover(const QString& pdfPath);
    // Gives every markup annotation carrying our private opacity a standard
    // /CA; returns how many were patched (0: file unchanged).
    static int patchMarkupOpacity(const QString& pdfPath);

    // Largest decoded stream or embedded file this code holds in memory.
    static constexpr qsizetype maximumStreamBytes = qsizetype(128) * 1024 * 1024;
    static constexpr qsizetype maximumAttachmentBytes = qsizetype(50) * 1024 * 1024;

    // Scanning.
    static std::optional<Trailer> readTrailer(const QByteArray& bytes);
    static XrefMap collectXref(const QByteArray& bytes, int64_t startOffset);
    static std::optional<std::pair<XrefSection, std::optional<int64_t>>>
    readXrefSection(const QByteArray& bytes, int64_t offset);
    static std::optional<XrefSection> parseXrefSection(const QByteArray& bytes, int64_t offset);
    static std::optional<QByteArray> objectBody(int64_t num, const QByteArray& bytes, const XrefMap& map);
    // The dictionary of an object: its body up to "stream" for a stream, else the body.
    static std::optional<QByteArray> objectDictionary(int64_t num, const QByteArray& bytes, const XrefMap& map);
    static std::optional<QByteArray> streamData(int64_t num, const QByteArray& bytes, const XrefMap& map);
    static std::optional<int64_t> streamLength(const QByteArray& dictText, const QByteArray& bytes,
                                               const XrefMap& map);
    static std::optional<QByteArray> inflate(const QByteArray& zlibData);
    static std::vector<int64_t> pageObjectNumbers(int64_t node, const QByteArray& bytes, const XrefMap& map);
    static std::optional<std::vector<int64_t>> kidNumbers(const QByteArray& text);
    static std::vector<int64_t> annotNumbers(int64_t page, const QByteArray& bytes, const XrefMap& map);
    // Byte range [first, second) inside the inline /Annots array.
    static std::optional<std::pair<qsizetype, qsizetype>> annotsArrayRange(const QByteArray& text);

    // Value readers over a text; the key is a name with its slash.
    static std::optional<int64_t> refNumber(const QString& key, const QByteArray& text);
    static std::optional<int64_t> intValue(const QString& key, const QByteArray& text);
    static std::optional<QString> literalString(const QString& key, const QByteArray& text);
    static std::optional<QString> textString(const QString& key, const QByteArray& text);
    static std::optional<QString> decodeHexString(const QString& hexDigits);
    static std::optional<int64_t> embeddedFileNumber(const QByteArray& fileSpecText);
    static std::optional<QRectF> parseRect(const QByteArray& text);
    static QStringList captures(const QString& pattern, const QByteArray& text);

    // Writing.
    static void appendObject(int64_t num, const QByteArray& body, QByteArray& output,
                             std::map<int64_t, int64_t>& newOffsets);
    static void appendUpdateTail(QByteArray& output, const std::map<int64_t, int64_t>& newOffsets,
                                 const Trailer& trailer, std::optional<int64_t> newSize);
    // Adds annotation references to their pages (page object number -> the
    // references, in order), rewriting the page or its indirect /Annots
    // array. Objects already in `rewritten` are edited there. False when a
    // page or its array cannot be changed.
    static bool addAnnotationsToPages(const std::vector<std::pair<int64_t, std::vector<int64_t>>>& pages,
                                      const QByteArray& bytes, const XrefMap& map, ObjectList& rewritten);

    // Object bodies and the texts inside them.
    static QByteArray paperclipAppearance(double red, double green, double blue);
    static QByteArray embeddedFileStream(const QByteArray& fileBytes, const QString& extension);
    static QString mimeSubtype(const QString& extension);
    static QByteArray fileSpecification(const QString& fileName, int64_t embeddedFileNum);
    static QString hexTextString(const QString& text);
    static QString asciiFallbackName(const QString& text);
    static QString escapedLiteral(const QString& text);
    // "%.2f" etc. with a full stop whatever the locale.
    static QByteArray fixed(double value, int decimals);
    // Shared by the attachment and voice-note icons: "r g b rg" with three
    // decimals, a 100 × 100 square with rounded corners (radius, Bézier
    // handle at `handle` from each edge) filled in that colour after "q", and
    // the Form XObject that wraps an icon's content.
    static QByteArray fillColorLine(double red, double green, double blue);
    static QByteArray roundedIconBackground(double red, double green, double blue, double radius, double handle);
    static QByteArray iconForm(const QByteArray& content);
    // A name from a file that is safe to use as one file name in a folder.
    static QString bareFileName(const QString& name, const QString& fallback);
};

} // namespace davu
