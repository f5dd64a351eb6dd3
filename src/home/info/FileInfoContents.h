#pragma once
// What the file information sheet says about an item: counts of a folder's
// tree, page sizes with their paper names, where an item lies, and the
// document's details as label/value rows.
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

namespace davu {

class PdfDocument;
class PdfPage;

namespace FileInfoContents {

using Rows = std::vector<std::pair<QString, QString>>;

struct FolderTotals {
    qint64 files = 0;
    qint64 folders = 0;
    qint64 bytes = 0;
    bool operator==(const FolderTotals&) const = default;
};
// The whole tree below a folder, hidden items skipped; linked folders are
// counted but not entered, so a link back up the tree cannot loop.
FolderTotals countFolderContents(const QString& folder);
// Annotations on every page of the file; 0 when it does not open.
qint64 countPDFAnnotations(const QString& path);

std::optional<QString> paperSizeName(double width, double height);
// "595 × 842 pt (A4)", width and height as the page is displayed.
QString pageSizeText(const PdfPage& page);
QString pageSizeText(double width, double height, int rotation);
// "My Documents", "My Documents/Invoices/2024", "~/Downloads".
QString locationText(const QString& path);

// "1.2 MB (1234567 bytes)".
QString sizeWithBytes(qint64 bytes);
QString dateText(const QDateTime& date);
QString yesNo(bool value);
// The PDF card's rows (a locked document gets two rows only).
Rows pdfRows(const PdfDocument& document);
// The Metadata card's rows; empty when the document has none.
Rows metadataRows(const QVariantMap& attributes);
void addMetadataRow(const QString& label, const QVariant& attribute, Rows& rows);

} // namespace FileInfoContents
} // namespace davu
