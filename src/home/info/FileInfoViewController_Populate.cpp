// The cards of the information sheet for each kind of item.
#include "home/info/FileInfoViewController.h"

#include "design/DSLabel.h"
#include "design/DSSectionCard.h"
#include "home/library/FileTypeStyle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileCreation.h"
#include "platform/pdf/PdfDocument.h"
#include "strings/ByteCountText.h"
#include "strings/Strings.h"

#include <QFileInfo>
#include <QImageReader>
#include <QVBoxLayout>

namespace davu {

// Cards stand in the order of the addCard calls: header, Overview, the cards for the kind of item,
// then Location. A folder's Contents card is the exception, as it comes later and is inserted by
// index.
void FileInfoViewController::populate()
{
    using namespace FileInfoContents;
    addCard(buildHeader());
    const QFileInfo info(m_path);
    const qint64 size = info.exists() ? std::max<qint64>(0, info.size()) : 0;
    const FileTypeStyle style = FileTypeStyle::forItem(m_path, m_isFolder);
    // A folder shows an ellipsis as its size until loadFolderTotals replaces it; a file that does
    // not exist shows 0 bytes.
    Rows overview{{Strings::fmInfoKind(), style.kind},
                  {Strings::fmInfoSize(), m_isFolder ? QString(QChar(0x2026)) : sizeWithBytes(size)}};
    // Our own saves replace the file, so its birth time alone would be the
    // last save's.
    if (const std::optional<QDateTime> created = FileCreation::of(m_path))
        overview.push_back({Strings::fmInfoCreated(), dateText(*created)});
    if (const QDateTime modified = info.lastModified(); info.exists() && modified.isValid())
        overview.push_back({Strings::fmInfoModified(), dateText(modified)});
    DSSectionCard* overviewCard = makeInfoCard(Strings::fmInfoOverview(), overview);
    addCard(overviewCard);

    if (!m_isFolder) {
        // A PDF's summary reads like "1.2 MB · 3 pages". A locked or unreadable one gets the size
        // alone, and a folder's summary stays empty.
        QStringList summary{byteCountText(size)};
        if (info.suffix().toLower() == QLatin1String("pdf")) {
            auto document = PdfDocument::openFile(m_path);
            if (document.ok() && !document.value().isLocked())
                summary.append(Strings::countText(document.value().pageCount(), Strings::fmInfoPageCountOne(),
                                                  Strings::fmInfoPageCountFormat()));
        }
        m_summary->setText(summary.join(QStringLiteral(" · ")));
    }
    const QString ext = info.suffix().toLower();
    if (m_isFolder)
        loadFolderTotals(overviewCard);
    else if (ext == QLatin1String("pdf"))
        addPDFDetails();
    else if (FileTypeStyle::imageExtensions().contains(ext))
        addImageDetails();
    addCard(makeInfoCard(Strings::fmInfoLocation(), {{Strings::fmInfoPath(), locationText(m_path)}}));
}

// Header and Overview hold places 0 and 1, so index 2 puts the Contents card above Location even
// though Location is already in the column by then.
void FileInfoViewController::loadFolderTotals(QWidget* overview)
{
    const QString path = m_path;
    // The card may be deleted while the tree is being counted; the pointer then turns null and the
    // size is not written.
    QPointer<QWidget> card(overview);
    Dispatch::async(
        this, [path] { return FileInfoContents::countFolderContents(path); },
        [this, card](FileInfoContents::FolderTotals totals) {
            if (card)
                setInfoValue(card, Strings::fmInfoSize(), byteCountText(totals.bytes));
            // Right after the Overview card.
            addCard(makeInfoCard(Strings::fmInfoContents(), {{Strings::fmInfoFiles(), QString::number(totals.files)},
                                                             {Strings::fmInfoSubfolders(), QString::number(totals.folders)}}),
                    std::min(int(columnViews().size()), 2));
            emit detailsUpdated();
        });
}

// A file that does not open gets no card. A locked one gets the two rows from pdfRows and stops
// there, as it has no annotations row to fill.
void FileInfoViewController::addPDFDetails()
{
    auto document = PdfDocument::openFile(m_path);
    if (!document.ok())
        return;
    const PdfDocument& pdf = document.value();
    DSSectionCard* card = makeInfoCard(Strings::fmInfoPDFSection(), FileInfoContents::pdfRows(pdf));
    addCard(card);
    if (pdf.isLocked())
        return;
    const QString path = m_path;
    QPointer<QWidget> target(card);
    // The work opens the file anew from its path, because pdf refers to a local document that is
    // gone once this method returns.
    Dispatch::async(
        this, [path] { return FileInfoContents::countPDFAnnotations(path); },
        [this, target](qint64 count) {
            if (target)
                setInfoValue(target, Strings::fmInfoAnnotations(), QString::number(count));
            emit detailsUpdated();
        });
    // Does not wait for the count, so the Metadata card is in place between the PDF card and
    // Location.
    const FileInfoContents::Rows metadata = FileInfoContents::metadataRows(pdf.attributes());
    if (!metadata.empty())
        addCard(makeInfoCard(Strings::fmInfoMetaSection(), metadata));
}

// Without a readable size there is no card. For 4000 × 3000 the second row says 12.0 MP; the width
// is turned into a double before the multiplication, so a product beyond the int range does not
// overflow.
void FileInfoViewController::addImageDetails()
{
    const QSize size = QImageReader(m_path).size();
    if (!size.isValid())
        return;
    addCard(makeInfoCard(Strings::fmInfoImageSection(),
                         {{Strings::fmInfoDimensions(), QStringLiteral("%1 × %2 px").arg(size.width()).arg(size.height())},
                          {Strings::fmInfoMegapixels(),
                           QStringLiteral("%1 MP").arg(double(size.width()) * size.height() / 1e6, 0, 'f', 1)}}));
}

} // namespace davu
