#include "editor/panels/AnnotationListPanelView.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "editor/sheets/SlimScrollBarStyle.h"
#include "model/AnnotationStore.h"
#include "strings/Strings.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace davu {

namespace {
// Paints role of view in colour, again whenever light and dark mode change.
void themedColour(QWidget* view, const QString& key, QPalette::ColorRole role, const DSColor& colour)
{
    ThemeCenter::shared().registerView(view, key, [role, colour](QWidget* v) {
        QPalette palette = v->palette();
        palette.setColor(role, resolvedCGColor(v, colour));
        v->setPalette(palette);
    });
}

// One line, cut at the tail with an ellipsis when narrower than its text;
// a label that must stay whole is not compressible.
DSLabel* makeListLabel(const QString& text, qreal points, bool bold, const DSColor& colour, QWidget* parent,
                       bool compressible = true)
{
    auto* label = new DSLabel(text, parent);
    label->setFont(DSFont::system(points, bold ? QFont::Bold : QFont::Normal));
    label->setTextColor(colour);
    label->setCompressible(compressible);
    return label;
}

// The title's size, and the least it takes before its word is cut.
constexpr qreal titlePoints = 15, leastTitlePoints = 13;

QString pageLabelText(qint64 pageIndex) { return Strings::format(Strings::annListPageFmt(), pageIndex + 1); }

// How many characters at the end of `title` hold `count` (with what opens
// it and the spaces before it): the part that stays whole when the title is
// cut. None when the count does not end the title.
int countTail(const QString& title, qint64 count)
{
    const QString number = QString::number(count);
    qsizetype start = title.lastIndexOf(number);
    if (start <= 0)
        return 0;
    for (qsizetype i = start + number.size(); i < title.size(); ++i)
        if (title[i].isLetterOrNumber())
            return 0;
    while (start > 0 && !title[start - 1].isSpace() && !title[start - 1].isLetterOrNumber())
        --start;
    while (start > 0 && title[start - 1].isSpace())
        --start;
    return start > 0 ? int(title.size() - start) : 0;
}

// A group's heading: its icon, then its title and count as one text, which
// wraps where the panel is too narrow for it, the count after the last word.
// On one line the heading is 30 high, the icon 5 above its bottom and the
// text centred on the icon; the icon stays beside the first line.
QWidget* makeGroupHeading(AnnotationList::Group group, size_t count, QWidget* parent)
{
    constexpr int height = 30, below = 5, iconSide = 16;
    auto* heading = new QWidget(parent);
    auto* title = makeListLabel(QString(), 12, true, DSPalette::textSecondary(), heading);
    title->setLineBreak(DSLabel::LineBreak::wrap);
    title->setTextFormat(Qt::RichText);
    const QString name = AnnotationList::groupTitle(group);
    const QString counted = QStringLiteral("(%1)").arg(count);
    title->setAccessibleName(name + u' ' + counted);
    ThemeCenter::shared().registerView(title, QStringLiteral("count"), [name, counted](QWidget* view) {
        const QColor c = resolvedCGColor(view, DSPalette::textTertiary());
        static_cast<QLabel*>(view)->setText(
            QStringLiteral("%1&nbsp;<span style=\"color: rgba(%2, %3, %4, %5); font-weight: 400\">%6</span>")
                .arg(name.toHtmlEscaped())
                .arg(c.red())
                .arg(c.green())
                .arg(c.blue())
                .arg(c.alphaF())
                .arg(counted));
    });
    // Where the icon and the first line stand on a heading of one line.
    const int line = title->heightForWidth(QWIDGETSIZE_MAX);
    const int iconTop = height - below - iconSide, textTop = iconTop + (iconSide - line) / 2;
    const int top = std::min(iconTop, textTop);
    const int content = std::max(iconTop + iconSide, textTop + line) - top;
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(6, top, 6, std::max(0, height - top - content));
    row->setSpacing(6);
    const auto column = [row](QWidget* view, int offset, int stretch) {
        auto* stack = new QVBoxLayout;
        stack->setContentsMargins(0, offset, 0, 0);
        stack->addWidget(view);
        stack->addStretch(1);
        row->addLayout(stack, stretch);
    };
    auto* icon = new VexaIconView(heading);
    icon->setFixedSize(iconSide, iconSide);
    icon->setImage(iconImageForID(AnnotationList::groupIconID(group)));
    column(icon, iconTop - top, 0);
    column(title, textTop - top, 1);
    heading->setMinimumHeight(height);
    return heading;
}

} // namespace

// ---- rows --------------------------------------------------------------------

AnnotationListRow::AnnotationListRow(const AnnotationList::Entry& entry, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_annotationID(entry.id)
{
    setFixedHeight(30);
    // As wide as the list, never as wide as its texts: the name gives way.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layer().setCornerRadius(7);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(8);
    m_icon = new VexaIconView(this);
    m_icon->setFixedSize(20, 20);
    m_icon->setImage(iconImageForID(entry.iconID));
    m_name = makeListLabel(entry.label, 12.5, false, DSPalette::textPrimary(), this);
    m_page = makeListLabel(pageLabelText(entry.pageIndex), 11, false, DSPalette::textSecondary(), this, false);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    row->addWidget(m_page, 0, Qt::AlignVCenter);
    setToolTip(entry.label);
    setAccessibleName(entry.label + QStringLiteral(", ") + m_page->text());
    collapseHitTesting();
    refreshLook();
}

QString AnnotationListRow::nameText() const { return m_name->text(); }
QString AnnotationListRow::pageText() const { return m_page->text(); }

void AnnotationListRow::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    refreshLook();
}

void AnnotationListRow::refreshLook()
{
    if (m_active)
        layer().setBackgroundColor(resolvedCGColor(this, DSPalette::accentSoft()));
    else if (isHovering())
        layer().setBackgroundColor(resolvedCGColor(this, DSPalette::hover()));
    else
        layer().setBackgroundColor(Qt::transparent);
}

// ---- panel -------------------------------------------------------------------

AnnotationListPanelView::AnnotationListPanelView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    themedColour(this, QStringLiteral("bg"), QPalette::Window, DSPalette::panel());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    outer->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 0, 12, 0);
    header->setSpacing(8);
    m_title = makeListLabel(QString(), titlePoints, true, DSPalette::textPrimary(), this);
    QPointer<AnnotationListPanelView> self(this);
    auto* close = new DSButton(Strings::commonClose(), std::nullopt, DSButton::Style::secondary, false,
                               [self] {
                                   if (self)
                                       emit self->closeClicked();
                               },
                               26, this);
    header->addWidget(m_title, 1);
    header->addWidget(close, 0);
    outer->addLayout(header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    themedColour(divider, QStringLiteral("bg"), QPalette::Window, DSPalette::border());
    outer->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThemeCenter::shared().registerView(m_scroll->verticalScrollBar(), QStringLiteral("bg"),
                                       [](QWidget* bar) { bar->setStyleSheet(slimScrollBarStyle(bar)); });
    auto* document = new QWidget;
    auto* stack = new QVBoxLayout(document);
    stack->setContentsMargins(8, 6, 8, 20);
    stack->setSpacing(0);

    m_emptyState = new QWidget(document);
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(8, 60, 8, 20);
    empty->setSpacing(14);
    auto* tile = new DSIconTile(QStringLiteral("ui-list"), DSPalette::subtleBackground(), 52, m_emptyState);
    auto* emptyText = makeListLabel(Strings::annListEmpty(), 12.5, false, DSPalette::textSecondary(), m_emptyState);
    emptyText->setLineBreak(DSLabel::LineBreak::wrap);
    emptyText->setAlignment(Qt::AlignHCenter);
    // The text keeps 24 points clear of the state's edges on each side.
    emptyText->setContentsMargins(16, 0, 16, 0);
    empty->addWidget(tile, 0, Qt::AlignHCenter);
    empty->addWidget(emptyText);

    m_list = new QWidget(document);
    m_listStack = new QVBoxLayout(m_list);
    m_listStack->setContentsMargins(0, 0, 0, 0);
    m_listStack->setSpacing(2);
    stack->addWidget(m_emptyState);
    stack->addWidget(m_list);
    stack->addStretch(1);
    m_scroll->setWidget(document);
    outer->addWidget(m_scroll, 1);

    reload();
}

void AnnotationListPanelView::setStore(AnnotationStore* store)
{
    disconnect(m_changed);
    disconnect(m_selection);
    m_store = store;
    if (store) {
        // A hidden list does no work: it reloads when it is shown again.
        m_changed = connect(store, &AnnotationStore::changed, this, [this] {
            if (!isHidden())
                scheduleReload();
        });
        m_selection = connect(store, &AnnotationStore::selectionChanged, this, [this](const std::optional<QUuid>&) {
            if (!isHidden())
                highlightSelection();
        });
    }
    reload();
}

QString AnnotationListPanelView::titleText() const { return m_title->text(); }
bool AnnotationListPanelView::showsEmptyState() const { return !m_emptyState->isHidden(); }

void AnnotationListPanelView::reload()
{
    static const std::vector<AnyAnnotation> none;
    std::vector<AnnotationList::Entry> fresh = AnnotationList::makeEntries(m_store ? m_store->annotations() : none);
    const QString title = Strings::format(Strings::annListTitle(), qint64(fresh.size()));
    m_title->setText(title);
    // A narrow panel cuts the word, never the count.
    m_title->setKeptTail(countTail(title, qint64(fresh.size())));
    fitTitle();
    if (fresh != m_entries) {
        m_entries = std::move(fresh);
        rebuildRows();
    }
    highlightSelection();
}

void AnnotationListPanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event); // the header has laid the title out by now
    fitTitle();
}

// An interface font wider than the one the panel was drawn for leaves the
// title a few points short of its room: it gets a little smaller rather
// than lose its word, and is cut only below the least size.
void AnnotationListPanelView::fitTitle()
{
    const int room = m_title->contentsRect().width();
    if (room <= 0)
        return; // not laid out yet
    qreal points = titlePoints;
    QFont font = DSFont::system(points, QFont::Bold);
    while (points > leastTitlePoints && QFontMetricsF(font).horizontalAdvance(m_title->text()) > room) {
        points = std::max(leastTitlePoints, points - 0.25);
        font = DSFont::system(points, QFont::Bold);
    }
    if (font != m_title->font())
        m_title->setFont(font);
}

void AnnotationListPanelView::scheduleReload()
{
    if (m_reloadScheduled)
        return;
    m_reloadScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadScheduled = false;
        reload();
    });
}

void AnnotationListPanelView::rebuildRows()
{
    m_rows.clear();
    while (QLayoutItem* item = m_listStack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_lastSelectedID.reset();
    ++m_rebuilds;
    QPointer<AnnotationListPanelView> self(this);
    for (int raw = 0; raw < AnnotationList::groupCount; ++raw) {
        const auto group = AnnotationList::Group(raw);
        std::vector<const AnnotationList::Entry*> members;
        for (const AnnotationList::Entry& e : m_entries)
            if (e.group == group)
                members.push_back(&e);
        if (members.empty())
            continue;
        auto* heading = makeGroupHeading(group, members.size(), m_list);
        m_listStack->addWidget(heading);
        for (const AnnotationList::Entry* e : members) {
            auto* r = new AnnotationListRow(*e,
                                            [self, id = e->id] {
                                                if (self)
                                                    emit self->annotationChosen(id);
                                            },
                                            m_list);
            m_listStack->addWidget(r);
            m_rows.push_back(r);
        }
    }
    m_emptyState->setHidden(!m_entries.empty());
    m_list->setHidden(m_entries.empty());
}

void AnnotationListPanelView::highlightSelection()
{
    const std::optional<QUuid> selected = m_store ? m_store->selectedAnnotationID() : std::nullopt;
    AnnotationListRow* target = nullptr;
    for (AnnotationListRow* row : m_rows) {
        const bool active = selected && *selected == row->annotationID();
        row->setActive(active);
        if (active && !target)
            target = row;
    }
    if (selected != m_lastSelectedID && target) {
        m_scroll->ensureWidgetVisible(target, 0, 0);
        ++m_reveals;
    }
    m_lastSelectedID = selected;
}

} // namespace davu
