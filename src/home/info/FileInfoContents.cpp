/*
 * Turns facts about a path or an opened PDF into counts and display text, with no state kept
 * between calls. pdfRows and metadataRows build their label/value lists out of the smaller text
 * helpers here. The two counting functions need nothing but a path, so they can run apart from the
 * objects that show their results.
 */
#include "home/info/FileInfoContents.h"

#include "platform/core/Paths.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "strings/ByteCountText.h"
#include "strings/Strings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace davu::FileInfoContents {

// For a folder holding a.pdf of 100 bytes and sub/b.pdf of 50, the totals are 2 files, 1 folder
// and 150 bytes; the starting folder itself is not counted. isDir looks through links, which is
// why a linked folder lands in folders and not in files.
FolderTotals countFolderContents(const QString& folder)
{
    FolderTotals totals;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            ++totals.folders;
        } else {
            ++totals.files;
            totals.bytes += std::max<qint64>(0, info.size());
        }
    }
    return totals;
}

// Opens its own document instead of sharing the caller's. A locked file gives 0 too, the same as
// one without annotations.
qint64 countPDFAnnotations(const QString& path)
{
    auto document = PdfDocument::openFile(path);
    if (!document.ok() || document.value().isLocked())
        return 0;
    qint64 count = 0;
    const PdfDocument& pdf = document.value();
    for (int i = 0; i < pdf.pageCount(); ++i)
        count += pdf.page(i).annotations().size();
    return count;
}

// A size matches when both sides are less than 3 pt off, so 595.28 × 841.89 is A4. The sides are
// compared as given: 842 × 595 has no name.
std::optional<QString> paperSizeName(double width, double height)
{
    static const struct {
        const char* name;
        double width, height;
    } sizes[] = {{"A4", 595, 842}, {"A3", 842, 1191}, {"A5", 420, 595}, {"Letter", 612, 792}, {"Legal", 612, 1008}};
    for (const auto& size : sizes) {
        if (std::abs(width - size.width) < 3 && std::abs(height - size.height) < 3)
            return QString::fromLatin1(size.name);
    }
    return std::nullopt;
}

QString pageSizeText(double width, double height, int rotation)
{
    // Adding 180 keeps the remainder from being negative, so -90 and 270 both give 90 and swap the
    // sides, while 180 gives 0 and does not. The swap comes before the name lookup: an 842 × 595
    // box turned by 90 becomes 595 × 842 and is found as A4.
    if (((rotation % 180) + 180) % 180 != 0)
        std::swap(width, height);
    QString text = QStringLiteral("%1 × %2 pt").arg(std::round(width), 0, 'f', 0).arg(std::round(height), 0, 'f', 0);
    if (auto name = paperSizeName(width, height))
        text += QStringLiteral(" (") + *name + QLatin1Char(')');
    return text;
}

QString pageSizeText(const PdfPage& page)
{
    const QRectF box = page.cropBox();
    return pageSizeText(box.width(), box.height(), page.rotation());
}

QString locationText(const QString& path)
{
    const QString root = QDir::cleanPath(QFileInfo(Paths::documentsFolder()).absoluteFilePath());
    const QString parent = QDir::cleanPath(QFileInfo(path).absolutePath());
    if (parent == root)
        return Strings::fmMyFiles();
    // The added slash keeps a sibling such as Documents2 from passing as a child of Documents.
    // This test comes before the one for the home folder because the documents folder may lie
    // inside it and would then be shown with a tilde.
    if (parent.startsWith(root + QLatin1Char('/')))
        return Strings::fmMyFiles() + parent.mid(root.size());
    const QString home = QDir::homePath();
    if (parent == home || parent.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + parent.mid(home.size());
    return parent;
}

QString sizeWithBytes(qint64 bytes)
{
    return byteCountText(bytes) + QStringLiteral(" (") + QString::number(bytes) +
           QStringLiteral(" bytes)");
}

QString dateText(const QDateTime& date)
{
    // Medium date and short time in the user's locale.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // A pattern such as "dddd, MMMM d, yyyy" becomes "MMM d, yyyy"; one without these exact pieces
    // stays as it is.
    format.replace(QStringLiteral("dddd, "), QString()).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date.date(), format) + QStringLiteral(", ") + locale.toString(date.time(), QLocale::ShortFormat);
}

QString yesNo(bool value) { return value ? Strings::fmInfoYes() : Strings::fmInfoNo(); }

Rows pdfRows(const PdfDocument& document)
{
    if (document.isLocked())
        return {{Strings::fmInfoProtected(), Strings::fmInfoYes()},
                {Strings::fmInfoLockedHint(), Strings::fmInfoLockedMsg()}};
    Rows rows{{Strings::fmInfoPages(), QString::number(document.pageCount())}};
    if (document.pageCount() > 0)
        rows.push_back({Strings::fmInfoPageSize(), pageSizeText(document.page(0))});
    rows.push_back({Strings::fmInfoVersion(), document.version()});
    rows.push_back({Strings::fmInfoProtected(), yesNo(document.isEncrypted())});
    // Reached only when the document is unlocked, so these rows describe an encrypted file that
    // could be opened.
    if (document.isEncrypted()) {
        rows.push_back({Strings::fmInfoAllowsPrint(), yesNo(document.allowsPrinting())});
        rows.push_back({Strings::fmInfoAllowsCopy(), yesNo(document.allowsCopying())});
    }
    const auto outline = document.outline();
    rows.push_back({Strings::fmInfoOutline(), yesNo(outline && !outline->isEmpty())});
    // The ellipsis holds the place until addPDFDetails writes the real count, since counting has
    // to visit every page.
    rows.push_back({Strings::fmInfoAnnotations(), QString(QChar(0x2026))});
    return rows;
}

// A missing key arrives as an invalid variant, matches neither type and adds no row; empty strings
// and empty lists add none either.
void addMetadataRow(const QString& label, const QVariant& attribute, Rows& rows)
{
    if (attribute.typeId() == QMetaType::QString) {
        if (!attribute.toString().isEmpty())
            rows.push_back({label, attribute.toString()});
        return;
    }
    if (attribute.typeId() == QMetaType::QStringList && !attribute.toStringList().isEmpty())
        rows.push_back({label, attribute.toStringList().join(QStringLiteral(", "))});
}

Rows metadataRows(const QVariantMap& attributes)
{
    Rows rows;
    // The array fixes the order of the rows, which the map would otherwise sort by key.
    const std::pair<const char*, QString> keys[] = {
        {"Title", Strings::fmInfoMetaTitle()},     {"Author", Strings::fmInfoMetaAuthor()},
        {"Subject", Strings::fmInfoMetaSubject()}, {"Keywords", Strings::fmInfoMetaKeywords()},
        {"Creator", Strings::fmInfoMetaCreator()}, {"Producer", Strings::fmInfoMetaProducer()},
    };
    for (const auto& [key, label] : keys)
        addMetadataRow(label, attributes.value(QString::fromLatin1(key)), rows);
    // The date is handled apart because addMetadataRow would drop a QDateTime.
    const QVariant created = attributes.value(QStringLiteral("CreationDate"));
    if (created.typeId() == QMetaType::QDateTime && created.toDateTime().isValid())
        rows.push_back({Strings::fmInfoCreated(), dateText(created.toDateTime())});
    return rows;
}

} // namespace davu::FileInfoContents
