/*
 * Builds the sheet's column, header and rows, and handles its buttons. buildBody creates the
 * scrolling column and then calls populate, which fills it through addCard, so m_stack has to
 * exist before a card is added. Values that come late are written into rows already built:
 * makeInfoRow names each value label after its row, and setInfoValue finds it by that name. The
 * thumbnail is loaded through Dispatch and takes the place of the type symbol once it arrives.
 * Opening an item finishes the sheet first and then hands the path on.
 */
#include "home/info/FileInfoViewController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "design/DesignIcons.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "home/library/FileTypeBadgeView.h"
#include "home/library/FileTypeStyle.h"
#include "home/library/LibraryFiles.h"
#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/FileManagerReveal.h"
#include "strings/Strings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeySequence>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace davu {

namespace {

// Goes by the suffix alone, in any letter case; the content is not read.
bool isPDF(const QString& path) { return QFileInfo(path).suffix().toLower() == QLatin1String("pdf"); }

// makeInfoRow and the two lookups must build the same name, so it is made in one place.
QString valueName(const QString& label) { return QStringLiteral("value:") + label; }

} // namespace

// m_isFolder is set here and then kept, so later steps agree with each other even if the item
// changes on disk. The four widgets start without a parent and get one when buildHeader places
// them, which lets the summary be styled and reached before that.
FileInfoViewController::FileInfoViewController(const QString& path, QObject* parent)
    : DSSheetController(Strings::fmInfoTitle(), std::nullopt,
                        QFileInfo(path).isDir() ? QStringLiteral("ui-folder") : QStringLiteral("ui-pdf"), 460, true,
                        parent),
      m_path(path), m_isFolder(QFileInfo(path).isDir()), m_thumbnail(new VexaIconView), m_thumbBox(new DSLayerView),
      m_heroIcon(new VexaIconView), m_summary(new DSLabel)
{
    m_summary->setFont(DSFont::system(12));
    m_summary->setTextColor(DSPalette::textSecondary());
}

// Uses no state of the controller. Dividers go only between rows: three rows get two, one row gets
// none, and an empty list leaves a card with just its title.
DSSectionCard* FileInfoViewController::makeInfoCard(const QString& title, const FileInfoContents::Rows& rows)
{
    auto* card = new DSSectionCard({.title = QLocale().toUpper(title), .inset = 14, .spacing = 0});
    for (size_t i = 0; i < rows.size(); ++i) {
        addFullWidthArrangedSubview(makeInfoRow(rows[i].first, rows[i].second), card->stack());
        if (i + 1 < rows.size()) {
            auto* divider = new DSLayerView;
            divider->setFixedHeight(1);
            ThemeCenter::shared().registerView(divider, QStringLiteral("bg"), &applyDividerColor);
            addFullWidthArrangedSubview(divider, card->stack());
        }
    }
    return card;
}

QWidget* FileInfoViewController::makeInfoRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 9, 0, 9);
    layout->setSpacing(16);
    auto* name = new DSLabel(label);
    name->setFont(DSFont::system(12.5));
    name->setTextColor(DSPalette::textSecondary());
    // The label keeps its own width, and the value gets the rest through its stretch of 1 and
    // wraps there.
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* shown = new DSLabel(value);
    // This name is the handle by which setInfoValue and infoValue find the label, so a label text
    // should occur once in a card.
    shown->setObjectName(valueName(label));
    shown->setFont(DSFont::system(12.5, QFont::DemiBold));
    shown->setTextColor(DSPalette::textPrimary());
    shown->setLineBreak(DSLabel::LineBreak::wrap);
    shown->setAlignment(Qt::AlignRight | Qt::AlignTop);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(shown, 1);
    return row;
}

// A null card, or a label the card does not have, is ignored, so late results can be passed in
// without checking for the row first.
void FileInfoViewController::setInfoValue(QWidget* card, const QString& label, const QString& value)
{
    if (auto* field = card ? card->findChild<QLabel*>(valueName(label)) : nullptr)
        field->setText(value);
}

// An empty result can mean an empty value as well as a missing card or row.
QString FileInfoViewController::infoValue(QWidget* card, const QString& label)
{
    auto* field = card ? card->findChild<QLabel*>(valueName(label)) : nullptr;
    return field ? field->text() : QString();
}

void FileInfoViewController::buildBody(DSStackView* body)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the host follow the viewport's width, which the wrapping labels need since sideways
    // scrolling is off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFixedHeight(540);
    auto* host = new QWidget;
    host->setAutoFillBackground(false);
    m_stack = new QVBoxLayout(host);
    // Room above the header so the thumbnail's edge and shadow are not
    // flush with the scroll area's top, where the page read as cut off.
    m_stack->setContentsMargins(0, 8, 0, 4);
    m_stack->setSpacing(14);
    // The stretch takes up spare height below the cards. It has to be added before populate runs,
    // because addCard counts on it being the last item.
    m_stack->addStretch(1);
    scroll->setWidget(host);
    addFullWidthArrangedSubview(scroll, body);
    populate();
}

void FileInfoViewController::buildFooter(DSStackView*, DSStackView* footerRight)
{
    // The guard makes the callback do nothing should the controller be gone before the button.
    QPointer<FileInfoViewController> weak(this);
    auto* done = new DSButton(Strings::commonDone(), std::nullopt, DSButton::Style::secondary, false,
                              [weak] {
                                  if (weak)
                                      weak->finish(responseOK);
                              },
                              32);
    done->setShortcut(QKeySequence(Qt::Key_Return));
    footerRight->addArrangedSubview(done);
}

// A negative index appends, and one that is too large is capped. With two cards the count is 3 and
// last is 2, so -1 and 5 both insert at 2, just above the stretch.
void FileInfoViewController::addCard(QWidget* card, int index)
{
    // The stretch stays last.
    const int last = m_stack->count() - 1;
    m_stack->insertWidget(index < 0 ? last : std::min(index, last), card);
}

QList<QWidget*> FileInfoViewController::columnViews() const
{
    QList<QWidget*> views;
    // The stretch item has no widget and is left out. Before buildBody there is no column, and the
    // list is empty.
    for (int i = 0; m_stack && i < m_stack->count(); ++i) {
        if (QWidget* w = m_stack->itemAt(i)->widget())
            views.append(w);
    }
    return views;
}

// isHidden reads the box's own flag and not whether the sheet is on screen, so the answer also
// holds for a sheet that is not shown yet.
bool FileInfoViewController::hasThumbnail() const { return !m_thumbBox->isHidden() && !m_thumbnail->image().isNull(); }

QWidget* FileInfoViewController::buildHeader()
{
    const FileTypeStyle style = FileTypeStyle::forItem(m_path, m_isFolder);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* thumbColumn = new QWidget;
    thumbColumn->setFixedSize(76, 99);
    m_thumbBox->setParent(thumbColumn);
    m_thumbBox->setGeometry(0, 0, 76, 99);
    m_thumbBox->layer().setCornerRadius(6);
    m_thumbBox->layer().setBackgroundColor(Qt::white);
    m_thumbBox->layer().setShadowOpacity(0.14);
    m_thumbBox->layer().setShadowRadius(6);
    m_thumbBox->layer().setShadowOffset(QPointF(0, 2));
    // Stays hidden until loadThumbnail has a picture, which is also what hasThumbnail goes by.
    m_thumbBox->hide();
    m_thumbnail->setParent(m_thumbBox);
    m_thumbnail->setGeometry(1, 1, 74, 97);
    // Created after the thumbnail box, so it lies on top of it and has to be hidden when a picture
    // arrives. In the 76 × 99 column the 64 square leaves 6 on either side, 17 above and 18 below.
    auto* hero = new DSLayerView(thumbColumn);
    hero->setGeometry(6, 17, 64, 64);
    hero->layer().setCornerRadius(16);
    QColor halo = style.tint.light();
    halo.setAlphaF(0.15f);
    hero->layer().setBackgroundColor(halo);
    m_heroIcon->setParent(hero);
    m_heroIcon->setGeometry(17, 17, 30, 30);
    m_heroIcon->setImage(systemSymbolImage(style.symbol, 30, SystemIcons::Weight::semibold));
    m_heroIcon->setTintColor(style.tint);
    row->addWidget(thumbColumn, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* name = new DSLabel(QFileInfo(m_path).fileName());
    name->setFont(DSFont::system(14.5, QFont::Bold));
    name->setTextColor(DSPalette::textPrimary());
    name->setLineBreak(DSLabel::LineBreak::wrap);
    name->setMaximumLines(2);
    // Wraps within the column: a fixed width wider than the scroll area's
    // viewport pushed the value column under the sheet's scroll bar.
    name->setMinimumWidth(0);
    // Ignored makes the layout disregard the name's own width, so a long file name wraps instead
    // of widening the column.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name);
    auto* badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(6);
    auto* badge = new FileTypeBadgeView;
    // The fallback covers a file without a suffix, so a text is always passed and the badge is
    // never hidden here.
    badge->configure(m_isFolder ? Strings::fmInfoFolderBadge() : style.badge.value_or(QStringLiteral("FILE")),
                     style.tint);
    badge->setFixedHeight(16);
    badgeRow->addWidget(badge);
    badgeRow->addWidget(m_summary, 1);
    column->addLayout(badgeRow);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    QPointer<FileInfoViewController> weak(this);
    buttons->addWidget(new DSButton(Strings::commonOpen(), std::nullopt, DSButton::Style::primary, false,
                                    [weak] {
                                        if (weak)
                                            weak->openItem();
                                    },
                                    28));
    buttons->addWidget(new DSButton(Strings::toolsRevealInFinder(), std::nullopt, DSButton::Style::outline, false,
                                    [weak] {
                                        if (weak)
                                            weak->revealInFinder();
                                    },
                                    28));
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    // Started last, when the box and the symbol it switches between are in place.
    loadThumbnail();
    return header;
}

void FileInfoViewController::loadThumbnail()
{
    const QString ext = QFileInfo(m_path).suffix().toLower();
    if (m_isFolder || (ext != QLatin1String("pdf") && !FileTypeStyle::imageExtensions().contains(ext)))
        return;
    const QString path = m_path;
    Dispatch::async(
        this,
        [path, ext]() -> QImage {
            if (ext == QLatin1String("pdf")) {
                auto document = PdfDocument::openFile(path);
                if (!document.ok() || document.value().isLocked() || document.value().pageCount() < 1)
                    return {};
                auto thumb = document.value().page(0).thumbnail(QSize(192, 248) * 2);
                return thumb.ok() ? thumb.value() : QImage();
            }
            QImageReader reader(path);
            const QSize size = reader.size();
            // The target size is set before reading, so that 4000 × 3000 comes out as 384 × 288,
            // the largest fit in 384 × 496. When the size cannot be told in advance, the picture
            // is read unscaled.
            if (size.isValid())
                reader.setScaledSize(size.scaled(QSize(192, 248) * 2, Qt::KeepAspectRatio));
            return reader.read();
        },
        [this](QImage image) {
            // Without a picture the type symbol stays, and detailsUpdated is not sent.
            if (image.isNull())
                return;
            m_thumbnail->setImage(IconImage::fromImage(image));
            m_thumbBox->show();
            m_heroIcon->parentWidget()->hide();
            emit detailsUpdated();
        });
}

// onOpen takes precedence for every kind of item, then openPDF for a PDF, then the desktop. A PDF
// with no openPDF set is not passed on to the desktop.
void FileInfoViewController::openItem()
{
    finish(responseOK);
    if (onOpen) {
        onOpen(m_path);
    } else if (!m_isFolder && isPDF(m_path)) {
        if (openPDF)
            openPDF(m_path);
    } else {
        // Only documents and folders are handed to the desktop: never a
        // program or a launcher file, which the desktop would run.
        const QFileInfo info(m_path);
        // Folders normally carry the execute bit as their search permission, so they are let
        // through before it is tested.
        const bool runnable = !info.isDir() && (info.isExecutable() || info.suffix() == QLatin1String("desktop"));
        if (!runnable)
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_path));
    }
}

void FileInfoViewController::revealInFinder() { FileManagerReveal::showInFolder({m_path}); }

} // namespace davu
