/*
 * Lays out the dashboard page and turns its controls into requests to open a PDF. The constructor
 * only builds widgets; showEvent() and the search field then call reloadRecents(), which rebuilds
 * the rows from the recentDocuments callback and, while searching, from the Documents folder.
 * Rows, dropped files, the quick tools and the file button all end in open(), which hands the path
 * and an optional launch action to onOpenPDF. The owner should therefore set the callbacks before
 * the page is first shown.
 */
#include "home/DashboardViewController.h"

#include "home/DashboardTexts.h"
#include "design/AdaptiveCardGrid.h"
#include "design/DesignIcons.h"
#include "design/DropZoneView.h"
#include "design/DSButton.h"
#include "design/DSCardView.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "design/ToolCardView.h"
#include "design/VexaIconView.h"
#include "doctools/BlankDocument.h"
#include "platform/core/Paths.h"
#include "platform/core/WeakCall.h"
#include "strings/Strings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace davu {

// The header goes into the outer layout and everything else into the scroll area, so the greeting
// and search field stay in place while the rest scrolls. No rows are loaded here, because the
// owner can set recentDocuments only after construction.
DashboardViewController::DashboardViewController(QWidget* parent) : QWidget(parent)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 20, 0, 0);
    root->setSpacing(8);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(32, 0, 32, 0);
    headerRow->addWidget(makeHeader());
    root->addLayout(headerRow);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(32, 12, 32, 32);
    stack->setSpacing(0);
    stack->addWidget(makeDropZone());
    stack->addSpacing(28);
    stack->addWidget(makeTextLabel(Strings::dashPopularTools(), 16, QFont::Bold, DSPalette::textPrimary()));
    stack->addSpacing(12);
    m_toolsGrid = makeQuickTools();
    stack->addWidget(m_toolsGrid);
    stack->addSpacing(28);
    m_recentTitle = makeTextLabel(Strings::dashRecentTitle(), 16, QFont::Bold, DSPalette::textPrimary());
    stack->addWidget(m_recentTitle);
    stack->addSpacing(12);
    stack->addWidget(makeRecentsCard());
    // Takes up the spare height, so the blocks stay together at the top of a tall window.
    stack->addStretch(1);
    // Set once the content has its layout, since QScrollArea expects the layout to be in place by
    // then.
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
}

QString DashboardViewController::greetingText() const { return m_greeting ? m_greeting->text() : QString(); }

QWidget* DashboardViewController::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The greeting is chosen once, when the page is built.
    m_greeting = makeTextLabel(DashboardTexts::dashboardGreeting(QTime::currentTime().hour()) +
                              QStringLiteral(" \U0001F44B"),
                          24, QFont::Bold, DSPalette::textPrimary());
    texts->addWidget(m_greeting);
    texts->addWidget(makeTextLabel(Strings::dashSubtitle(), 13, QFont::Normal, DSPalette::textSecondary()));
    row->addLayout(texts, 1);
    m_searchField = new DSInputField({.placeholder = Strings::dashSearchPlaceholder(), .iconID = QStringLiteral("ui-search")});
    // Wide enough for the whole placeholder beside the search icon.
    const int placeholderRoom = QFontMetrics(m_searchField->editor()->font())
                                    .horizontalAdvance(Strings::dashSearchPlaceholder()) + 50;
    // Both limits rise with a long placeholder: one that needs 330 pixels fixes the field at 330,
    // while one that needs 180 leaves it free to range from 200 to 280.
    m_searchField->setMinimumWidth(std::max(200, placeholderRoom));
    m_searchField->setMaximumWidth(std::max(280, placeholderRoom));
    // A QPointer turns null when the page is destroyed, so a call that comes later does nothing.
    m_searchField->onChange = [weak = QPointer(this)](const QString& text) {
        if (weak)
            weak->reloadRecents(text);
    };
    // The blank query is passed on directly instead of being read back from the field, and the
    // focus returns there so the user can type the next search.
    m_searchField->enableClearButton(Strings::commonClear(), weakly(this, [](auto* p) {
                                         p->reloadRecents(QString());
                                         p->m_searchField->focus();
                                     }));
    row->addWidget(m_searchField);
    return header;
}

QWidget* DashboardViewController::makeDropZone()
{
    auto* zone = new DropZoneView;
    zone->setFixedHeight(196);
    zone->onFiles = [weak = QPointer(this)](const QStringList& paths) {
        if (weak)
            weak->openDroppedFiles(paths);
    };
    auto* column = new QVBoxLayout(zone);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(4);
    column->addStretch(1);
    auto* circle = new DSLayerView;
    circle->setFixedSize(52, 52);
    // Half of the 52 pixel side, which makes the square a full circle.
    circle->layer().setCornerRadius(26);
    ThemeCenter::shared().registerView(circle, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::accentSoft()); });
    auto* icon = new VexaIconView(circle);
    icon->setImage(iconImageForID(QStringLiteral("ui-cloud-up")));
    // The circle has no layout, so the icon is centred by hand: (52 - 30) / 2 leaves 11 pixels on
    // each side.
    icon->setGeometry(11, 11, 30, 30);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(makeTextLabel(Strings::dashDropTitle(), 15, QFont::DemiBold, DSPalette::textPrimary()), 0,
                      Qt::AlignHCenter);
    auto* subtitle = makeTextLabel(Strings::dashDropSubtitle(), 12.5, QFont::Normal, DSPalette::textSecondary());
    subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new DSButton(Strings::dashChooseFile(), QStringLiteral("ui-import"), DSButton::Style::primary,
                                   false, weakly(this, [](auto* p) { p->choosePDF(); }), 32),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return zone;
}

AdaptiveCardGrid* DashboardViewController::makeQuickTools()
{
    // The action receives the page as an argument instead of capturing it, so the table holds no
    // pointer to the page and weakly() supplies one when a card is clicked.
    struct Tool {
        const char* icon;
        QString title, subtitle;
        std::function<void(DashboardViewController*)> action;
    };
    // Merge and split both open the chosen file with the page manager, editing opens it with no
    // launch action, and a new document is the one tool that asks for no file.
    const std::vector<Tool> tools{
        {"ui-doc-plus", Strings::dashNewDocTitle(), Strings::dashNewDocSub(), [](auto* p) { p->createNewDocument(); }},
        {"tool-editText", Strings::dashEditTitle(), Strings::dashEditSub(), [](auto* p) { p->choosePDF(); }},
        {"tool-merge", Strings::dashMergeTitle(), Strings::dashMergeSub(),
         [](auto* p) { p->choosePDF(EditorLaunchAction::pageManager()); }},
        {"tool-split", Strings::dashSplitTitle(), Strings::dashSplitSub(),
         [](auto* p) { p->choosePDF(EditorLaunchAction::pageManager()); }},
        {"tool-sign", Strings::dashSignTitle(), Strings::dashSignSub(),
         [](auto* p) { p->choosePDF(EditorLaunchAction::signature()); }},
    };
    std::vector<QWidget*> cards;
    for (const Tool& tool : tools)
        cards.push_back(new ToolCardView(QString::fromLatin1(tool.icon), tool.title, tool.subtitle,
                                         weakly(this, tool.action)));
    return new AdaptiveCardGrid(std::move(cards));
}

QWidget* DashboardViewController::makeRecentsCard()
{
    auto* card = new DSCardView(12, true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 12, 0, 6);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    // The 16 lines the captions up with the rows, whose content starts after 6 from the stack's
    // insets and 10 from the row's own margin.
    header->setContentsMargins(16, 0, 16, 0);
    header->setSpacing(12);
    header->addWidget(makeCaptionLabel(Strings::dashColName()), 1);
    auto* date = makeCaptionLabel(Strings::dashColDate());
    // The widths 150 and 90 and the gaps of 12 are repeated in makeRecentRow(). Change them in
    // both places, or the columns no longer stand under their captions.
    date->setFixedWidth(150);
    auto* size = makeCaptionLabel(Strings::dashColSize());
    size->setFixedWidth(90);
    header->addWidget(date);
    header->addWidget(size);
    column->addLayout(header);
    column->addSpacing(10);
    auto* divider = new DSLayerView;
    divider->setFixedHeight(1);
    ThemeCenter::shared().registerView(divider, QStringLiteral("bg"), &applyDividerColor);
    column->addWidget(divider);
    column->addSpacing(6);
    m_recentStack = new DSStackView(DSStackView::Orientation::vertical);
    m_recentStack->setSpacing(0);
    m_recentStack->setAlignment(DSStackView::Alignment::fill);
    m_recentStack->setEdgeInsets(QMargins(6, 0, 6, 0));
    column->addWidget(m_recentStack);
    return card;
}

QWidget* DashboardViewController::makeRecentRow(const QString& path, bool searching)
{
    // The path is captured by value, so a row does not depend on m_shownPaths, which the next
    // reload replaces.
    auto* row = new RecentRowView(weakly(this, [path](auto* p) { p->open(path, std::nullopt); }));
    row->setFixedHeight(44);
    // The full path tells apart files that share a name in different folders, and shows what the
    // name label cuts out of its middle.
    row->setToolTip(path);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(0);
    auto* icon = new VexaIconView;
    icon->setImage(iconImageForID(QStringLiteral("ui-pdf")));
    icon->setFixedSize(20, 20);
    layout->addWidget(icon);
    layout->addSpacing(10);
    auto* name = makeTextLabel(QFileInfo(path).fileName(), 13, QFont::Medium, DSPalette::textPrimary());
    name->setLineBreak(DSLabel::LineBreak::truncateMiddle);
    layout->addWidget(name, 1);
    layout->addSpacing(12);
    // A search also finds files never opened here: under "date opened" they
    // show when they were opened, or nothing, never when they were changed.
    const QString dateText = searching
        ? DashboardTexts::openedDateText(recentOpenedDate ? recentOpenedDate(path) : std::nullopt)
        : DashboardTexts::recentDateText(path);
    auto* date = makeTextLabel(dateText, 12.5, QFont::Normal, DSPalette::textSecondary());
    date->setFixedWidth(150);
    layout->addWidget(date);
    layout->addSpacing(12);
    auto* size = makeTextLabel(DashboardTexts::recentSizeText(path), 12.5, QFont::Normal, DSPalette::textSecondary());
    size->setFixedWidth(90);
    layout->addWidget(size);
    // The children let mouse events through, so a press anywhere on the row reaches RecentRowView.
    // Without this a child could take the press, or show its own tooltip and cursor.
    for (QWidget* child : {static_cast<QWidget*>(icon), static_cast<QWidget*>(name), static_cast<QWidget*>(date),
                           static_cast<QWidget*>(size)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

// Replaces all rows, even if the paths are the same as before. The work is done on the calling
// thread at each change of the search text, including the walk over Documents for a query that is
// not blank, so keep slow steps out of here.
void DashboardViewController::reloadRecents(const QString& query)
{
    for (QWidget* view : m_recentStack->arrangedSubviews()) {
        m_recentStack->removeArrangedSubview(view);
        // Deletion waits for the event loop, so a row is not destroyed while its own press handler
        // is still running, should opening a file lead back here.
        view->deleteLater();
    }
    const QString trimmed = query.trimmed();
    m_recentTitle->setText(trimmed.isEmpty() ? Strings::dashRecentTitle() : Strings::dashSearchResults());
    const QStringList recents = recentDocuments ? recentDocuments() : QStringList();
    // recentRows() does not look at the folder for a blank query, so none is passed then. A query
    // of only spaces counts as blank, in the title as well as in the rows.
    m_shownPaths = DashboardTexts::recentRows(recents, trimmed, trimmed.isEmpty() ? QString() : Paths::documentsFolder());
    if (m_shownPaths.isEmpty()) {
        auto* empty = new QWidget;
        auto* layout = new QHBoxLayout(empty);
        layout->setContentsMargins(10, 12, 10, 12);
        layout->addWidget(makeTextLabel(trimmed.isEmpty() ? Strings::dashNoRecent()
                                                     : Strings::format(Strings::dashNoMatchFormat(), trimmed),
                                   12.5, QFont::Normal, DSPalette::textSecondary()));
        // The message row is not a path, so m_shownPaths stays empty while it is on show.
        m_recentStack->addArrangedSubview(empty);
        return;
    }
    // The flag decides which date a row shows: the recorded opening time in a search, the file's
    // modification time otherwise.
    for (const QString& path : m_shownPaths)
        m_recentStack->addArrangedSubview(makeRecentRow(path, !trimmed.isEmpty()));
}

// Files from every control on the page pass through here. Without onOpenPDF the request is dropped
// silently.
void DashboardViewController::open(const QString& path, std::optional<EditorLaunchAction> action)
{
    if (onOpenPDF)
        onOpenPDF(path, std::move(action));
}

void DashboardViewController::choosePDF(std::optional<EditorLaunchAction> action)
{
    std::optional<QString> path;
    // The callback replaces the dialog altogether. When it answers with no path, that counts as
    // cancelling and nothing opens.
    if (choosePDFPath) {
        path = choosePDFPath();
    } else {
        const QString chosen = QFileDialog::getOpenFileName(window(), QString(), Paths::documentsFolder(),
                                                            QStringLiteral("PDF (*.pdf *.PDF)"));
        // The dialog returns an empty string when it is cancelled, so path stays unset and the
        // launch action is discarded with it.
        if (!chosen.isEmpty())
            path = chosen;
    }
    if (path)
        open(*path, std::move(action));
}

void DashboardViewController::createNewDocument()
{
    // No path back means there is no document to open, and the page stays as it is.
    if (auto path = BlankDocument::createBlankPDF(Paths::documentsFolder(), Strings::fbNewDocument()))
        open(*path, std::nullopt);
}

void DashboardViewController::openDroppedFiles(const QStringList& paths)
{
    // Several files dropped together are opened one by one, in the order given, each with no
    // launch action.
    for (const QString& path : paths)
        open(path, std::nullopt);
}

void DashboardViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs each time the page is shown, with the text still in the search field, so files opened,
    // added or deleted in the meantime are taken into account without losing the search.
    reloadRecents(m_searchField->text());
}

// Inside std::move(), onClick is the parameter, which hides the member of the same name; the
// member outside it receives the callback.
RecentRowView::RecentRowView(std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), onClick(std::move(onClick))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void RecentRowView::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    // update() only schedules a repaint; paintEvent() then reads the new hover state.
    update();
}

void RecentRowView::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

// The event is accepted before the callback runs, and nothing after the callback touches the row
// or the event. Keep it that way, as the callback may change the page.
void RecentRowView::mousePressEvent(QMouseEvent* event)
{
    // Rows act on the press, before the button is released.
    if (event->button() == Qt::LeftButton && onClick) {
        event->accept();
        onClick();
    }
}

void RecentRowView::paintEvent(QPaintEvent*)
{
    // The labels and the icon paint themselves, so a row without the pointer over it needs nothing
    // drawn here.
    if (!m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolvedCGColor(this, DSPalette::hover()));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace davu
