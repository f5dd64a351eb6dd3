/*
 * Shows one file or folder as a folder card, a document card or a list row, with one set of child
 * widgets serving all three. configure prepares the parts for the style, fills in the texts and
 * picture, then places and colours them. A document's thumbnail may arrive later through a
 * callback, which is applied only if the item still represents that path. Between two entries the
 * collection view calls prepareForReuse, which clears the contents and counts up m_ticket.
 */
#include "home/BrowserGridItem.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "home/library/FileTypeBadgeView.h"
#include "home/library/FileTypeStyle.h"
#include "home/library/ThumbnailProvider.h"
#include "strings/ByteCountText.h"
#include "strings/Strings.h"

#include <QDir>
#include <QEvent>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPointer>

namespace davu {

namespace {

// The label has no parent yet; the constructor gives it one. It lets mouse events through, so that
// clicks and hovering reach the item beneath.
DSLabel* makeField(qreal points, QFont::Weight weight, const DSColor& color)
{
    auto* label = new DSLabel;
    label->setFont(DSFont::system(points, weight));
    label->setTextColor(color);
    label->setLineBreak(DSLabel::LineBreak::truncateTail);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// layoutViews repeats these sizes as plain numbers. Change both together, or pictures are scaled
// for a box other than the one they fill.
QSize thumbSize(BrowserGridItem::Style style)
{
    switch (style) {
    case BrowserGridItem::Style::folderCard: return {34, 34};
    case BrowserGridItem::Style::docCard: return {137, 179};
    case BrowserGridItem::Style::listRow: return {30, 38};
    }
    return {};
}

// The application's ratio is that of the densest screen, so a picture scaled by it has enough
// pixels on the others too.
qreal pixelRatio() { return qApp ? qApp->devicePixelRatio() : 1.0; }

// Pictures are scaled once to the pixels they take, so painting a screen of
// cards copies them instead of resampling or redrawing vectors every time.
IconImage fitted(const QImage& image, QSize box)
{
    if (image.isNull() || box.isEmpty())
        return IconImage::fromImage(image);
    const qreal ratio = pixelRatio();
    // At ratio 2 a box of 137 x 179 becomes 274 x 358 pixels. Setting the ratio on the result
    // makes it measure in points again, so it still fits the box.
    QImage scaled = image.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return IconImage::fromImage(scaled);
}

IconImage folderIcon(BrowserGridItem::Style style)
{
    // The folder icon is drawn once per style and then shared by the items. The table has no lock,
    // so this belongs on the GUI thread.
    static QHash<int, IconImage> icons;
    const QSize box = thumbSize(style);
    auto it = icons.find(int(style));
    if (it == icons.end()) {
        const qreal ratio = pixelRatio();
        QImage image = iconImageForID(QStringLiteral("ui-folder")).toImage(QSizeF(box), ratio);
        image.setDevicePixelRatio(ratio);
        it = icons.insert(int(style), IconImage::fromImage(image));
    }
    return *it;
}

} // namespace

BrowserGridItem::BrowserGridItem(QWidget* parent)
    : DSLayerView(parent), m_thumb(new VexaIconView(this)), m_thumbBox(new DSLayerView(this)),
      m_nameField(makeField(12.5, QFont::DemiBold, DSPalette::textPrimary())),
      m_metaField(makeField(11.5, QFont::Normal, DSPalette::textTertiary())),
      m_sizeField(makeField(11.5, QFont::Normal, DSPalette::textTertiary())), m_typeBadge(new FileTypeBadgeView)
{
    for (QWidget* view : {static_cast<QWidget*>(m_thumb), static_cast<QWidget*>(m_thumbBox)})
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_typeBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nameField->setParent(this);
    m_metaField->setParent(this);
    m_sizeField->setParent(this);
    // Parented last and so stacked above m_thumbBox, which lets the badge lie over the page.
    m_typeBadge->setParent(this);
    setAttribute(Qt::WA_Hover);
}

// Counts the direct entries, subfolders included, by listing the directory at each call. Hidden
// entries are left out, since QDir::Hidden is not among the filters; a folder that doesn't exist
// gives 0.
int BrowserGridItem::folderItemCount(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Compares calendar days, not hours: a file changed at 23:50 reads "Yesterday" twenty minutes
// later. A missing file gives an empty text, and a date in the future is written out like an old
// one.
QString BrowserGridItem::dateText(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    if (!modified.isValid())
        return QString();
    const QDate today = QDate::currentDate();
    if (modified.date() == today)
        return QStringLiteral("Today");
    if (modified.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return QLocale().toString(modified.date(), QLocale::ShortFormat);
}

// A missing file is shown with the text for 0 bytes.
QString BrowserGridItem::sizeText(const QString& path)
{
    const QFileInfo info(path);
    return byteCountText(info.exists() ? info.size() : 0);
}

// Sets what depends on the style alone, so a reused item of the same style skips it. m_builtStyle
// is empty at first, which makes the first call go through.
void BrowserGridItem::buildLayout(Style style)
{
    if (m_builtStyle == style)
        return;
    m_builtStyle = style;
    // A folder card hides the box, and a picture inside it would vanish as well; there the icon is
    // a direct child of the item.
    m_thumb->setParent(style == Style::folderCard ? static_cast<QWidget*>(this) : m_thumbBox);
    m_thumbBox->setVisible(style != Style::folderCard);
    m_typeBadge->setVisible(false);
    m_sizeField->setVisible(style == Style::listRow);
    // Cutting in the middle keeps both the start of a long name and its end.
    m_nameField->setLineBreak(DSLabel::LineBreak::truncateMiddle);
    m_nameField->setMaximumLines(1);
    switch (style) {
    case Style::folderCard:
        layer().setCornerRadius(12);
        m_nameField->setFont(DSFont::system(13, QFont::DemiBold));
        break;
    case Style::docCard:
        layer().setCornerRadius(12);
        m_thumbBox->layer().setCornerRadius(8);
        m_thumbBox->layer().setBackgroundColor(Qt::white); // paper stays white in dark mode
        m_thumbBox->layer().setShadowOpacity(0.12);
        m_thumbBox->layer().setShadowRadius(6);
        m_thumbBox->layer().setShadowOffset(QPointF(0, 2));
        m_nameField->setFont(DSFont::system(12.5, QFont::DemiBold));
        break;
    case Style::listRow:
        layer().setCornerRadius(8);
        m_thumbBox->layer().setCornerRadius(4);
        // The box may come from a document card, so its white ground and shadow have to be taken
        // back.
        m_thumbBox->layer().setBackgroundColor(Qt::transparent);
        m_thumbBox->layer().setShadowOpacity(0);
        m_nameField->setFont(DSFont::system(13, QFont::Medium));
        break;
    }
    m_sizeField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // setParent hides a widget, so the picture has to be shown again after the move.
    m_thumb->show();
    layoutViews();
}

// Places the parts by hand from the item's size and the labels' size hints. It runs after a resize
// and again after new contents.
void BrowserGridItem::layoutViews()
{
    // A resize can come before the first configure, when there is no style to lay out yet.
    if (!m_builtStyle)
        return;
    const int w = width(), h = height();
    const int nameH = m_nameField->sizeHint().height();
    const int metaH = m_metaField->sizeHint().height();
    switch (*m_builtStyle) {
    case Style::folderCard: {
        m_thumb->setGeometry(12, (h - 34) / 2, 34, 34);
        const int x = 12 + 34 + 10;
        // Centres the name and the line below it as one block, with a gap of 2 between them.
        const int top = (h - nameH - 2 - metaH) / 2;
        // In a card 200 wide the text starts at 56 and is 134 wide; a very narrow card gives 0,
        // not a negative width.
        m_nameField->setGeometry(x, top, std::max(0, w - x - 10), nameH);
        m_metaField->setGeometry(x, top + nameH + 2, std::max(0, w - x - 10), metaH);
        break;
    }
    case Style::docCard: {
        const QRect box((w - 137) / 2, 6, 137, 179);
        m_thumbBox->setGeometry(box);
        m_thumb->setGeometry(0, 0, box.width(), box.height());
        const QSize badge = m_typeBadge->sizeHint();
        // QRect::bottom() is one less than top plus height, hence the + 1. The box runs from 6 to
        // 185, so the badge, 15 high, starts at 162 and ends 8 above the edge.
        m_typeBadge->setGeometry(box.left() + 8, box.bottom() + 1 - 8 - 15, badge.width(), 15);
        m_nameField->setGeometry(box.left(), box.bottom() + 1 + 9, box.width(), nameH);
        m_metaField->setGeometry(box.left(), box.bottom() + 1 + 9 + nameH + 3, box.width(), metaH);
        break;
    }
    case Style::listRow: {
        const QRect box(10, (h - 38) / 2, 30, 38);
        m_thumbBox->setGeometry(box);
        m_thumb->setGeometry(0, 0, box.width(), box.height());
        // Columns are set from the right and the name gets the rest. In a row 600 wide the size
        // starts at 506, the date at 340 and the name at 52, with 272 left for it.
        const int sizeRight = w - 14;
        const QRect size(sizeRight - 80, (h - metaH) / 2, 80, metaH);
        const QRect meta(size.left() - 16 - 150, (h - metaH) / 2, 150, metaH);
        m_sizeField->setGeometry(size);
        m_metaField->setGeometry(meta);
        const int nameX = box.right() + 1 + 12;
        m_nameField->setGeometry(nameX, (h - nameH) / 2, std::max(0, meta.left() - 16 - nameX), nameH);
        break;
    }
    }
}

// The style and path are stored first, since the thumbnail code reads both: the style for the box
// size, the path to recognise a late picture.
void BrowserGridItem::configure(const BrowserEntry& entry, Style style)
{
    m_style = style;
    buildLayout(style);
    m_representedURL = entry.url;
    const QString name = entry.displayName();
    m_nameField->setText(name);
    setToolTip(name);
    const FileTypeStyle type = FileTypeStyle::forItem(entry.url, entry.isDirectory);
    m_typeBadge->configure(style == Style::docCard ? type.badge : std::nullopt, type.tint);
    // Only a folder is listed on disk; a file skips that and passes 0, whose text goes unused.
    const QString itemCount = Strings::countText(entry.isDirectory ? folderItemCount(entry.url) : 0,
                                                 Strings::fbFileCountOne(), Strings::fbFileCountFormat());
    if (style == Style::folderCard) {
        m_thumb->setImage(folderIcon(style));
        m_metaField->setText(itemCount);
    } else {
        const QString date = dateText(entry.url);
        const QString size = sizeText(entry.url);
        if (style == Style::docCard) {
            QStringList parts;
            for (const QString& part : {date, size}) {
                // Without a date only the size is shown, with no separator before it.
                if (!part.isEmpty())
                    parts.append(part);
            }
            m_metaField->setText(parts.join(QStringLiteral(" · ")));
        } else {
            m_metaField->setText(date);
        }
        // In a list row a folder has its number of entries in the size column.
        m_sizeField->setText(entry.isDirectory ? itemCount : size);
        if (entry.isDirectory)
            m_thumb->setImage(folderIcon(style));
        else
            showDocumentThumbnail(entry.url);
    }
    // buildLayout returns early for an unchanged style, so the new texts and badge need a layout
    // of their own here.
    layoutViews();
    refreshLook();
}

// Shows what the provider has at once, the picture or an icon, and requests the picture only when
// none is cached.
void BrowserGridItem::showDocumentThumbnail(const QString& path)
{
    ThumbnailProvider& provider = ThumbnailProvider::shared();
    m_thumb->setImage(fitted(provider.imageOrIcon(path), thumbSize(m_style)));
    if (provider.cached(path))
        return;
    // The item may be deleted before the picture is ready; the QPointer is null then and the
    // callback does nothing.
    QPointer<BrowserGridItem> weak(this);
    provider.request(
        path, this,
        [weak, path](const QImage& image) {
            if (weak)
                weak->applyThumbnail(image, path);
        },
        m_ticket);
}

void BrowserGridItem::applyThumbnail(const QImage& image, const QString& path)
{
    if (m_representedURL != path)
        return; // the item shows another entry now
    // Scaled for the style of this moment, which may have changed since the request if the same
    // file went from card to row.
    m_thumb->setImage(fitted(image, thumbSize(m_style)));
}

// Readies the item for the pool. With the path reset, a picture still on its way matches nothing
// in applyThumbnail and is dropped.
void BrowserGridItem::prepareForReuse()
{
    // The counter itself is increased, not replaced, so a request made with this m_ticket sees the
    // new value.
    ++*m_ticket;
    m_representedURL.reset();
    m_thumb->setImage(IconImage());
    m_nameField->clear();
    m_metaField->clear();
    m_sizeField->clear();
    m_typeBadge->setVisible(false);
}

void BrowserGridItem::setSelected(bool selected)
{
    m_selected = selected;
    refreshLook();
}

// Selection wins over hovering, and hovering over the resting look. The layer gets colours already
// resolved for the current appearance, so this has to run again whenever the appearance changes.
void BrowserGridItem::refreshLook()
{
    ViewLayer& l = layer();
    const Style style = m_style;
    const auto color = [this](const DSColor& c) { return resolvedCGColor(this, c); };
    if (m_selected) {
        l.setBackgroundColor(color(DSPalette::accentSoft()));
        // A selected list row is marked by its fill alone; cards get an outline as well.
        l.setBorderWidth(style == Style::listRow ? 0 : 1.5);
        l.setBorderColor(color(DSPalette::accent()));
    } else if (m_hovering) {
        l.setBackgroundColor(color(DSPalette::hover()));
        l.setBorderWidth(style == Style::folderCard ? 1 : 0);
        l.setBorderColor(color(DSPalette::border()));
    } else {
        // Only folder cards have a ground and border at rest; the other styles are transparent
        // until hovered or selected.
        l.setBackgroundColor(style == Style::folderCard ? color(DSPalette::surface()) : QColor(Qt::transparent));
        l.setBorderWidth(style == Style::folderCard ? 1 : 0);
        l.setBorderColor(color(DSPalette::border()));
    }
    m_nameField->setTextColor(m_selected ? DSPalette::accent() : DSPalette::textPrimary());
}

void BrowserGridItem::resizeEvent(QResizeEvent*) { layoutViews(); }

void BrowserGridItem::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    refreshLook();
}

void BrowserGridItem::leaveEvent(QEvent*)
{
    m_hovering = false;
    refreshLook();
}

void BrowserGridItem::changeEvent(QEvent* event)
{
    DSLayerView::changeEvent(event);
    // A change of theme drops the hover state and applies the resting look.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // A pointer that stays put sends no new enterEvent, so the hover look returns only once it
        // has left and come back.
        m_hovering = false;
        refreshLook();
    }
}

} // namespace davu
