/*
 * Shows the library and its folders as a grid or a list, and is itself the data source its
 * collection view asks for items, headers and sizes. Navigation changes m_trail, the paths from
 * the outermost folder to the current one, where an empty trail means the library home. Each such
 * change, like a new sort key or search text, goes through reload(), which computes a listing and
 * hands it to applyListing(). That stores the listing in m_sections, from which the data source
 * methods answer. Changing the view mode only lays out the same sections again.
 */
#include "home/FileBrowserViewController.h"

#include "design/BrowserSectionHeader.h"
#include "design/ChromeIconButton.h"
#include "design/DSButton.h"
#include "design/DSCardView.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSMenuButton.h"
#include "design/DSPalette.h"
#include "design/DSSegmentButton.h"
#include "design/DSSegmentedView.h"
#include "design/DSStackView.h"
#include "design/DesignIcons.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "home/LibraryHeaderFitter.h"
#include "home/library/LibraryFolders.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/WeakCall.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace davu {

namespace {
const QString viewModeKey = QStringLiteral("LibraryViewMode");
const QString sortKeyKey = QStringLiteral("LibrarySortKey");

// Makes two spellings of one folder comparable by making the path absolute and cleaning it:
// "/a/b/../c/" becomes "/a/c". Symbolic links are not resolved.
QString standardized(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

FileBrowserViewController::ViewMode FileBrowserViewController::storedViewMode()
{
    // Only a stored 1 means list; a missing or other value gives the grid.
    return Settings::shared().integer(viewModeKey).value_or(0) == 1 ? ViewMode::list : ViewMode::grid;
}

FileBrowserViewController::SortKey FileBrowserViewController::storedSortKey()
{
    // The range is checked before the cast, so a missing or damaged setting gives the modification
    // date instead of a value outside the enum.
    const auto raw = Settings::shared().integer(sortKeyKey);
    if (!raw || *raw < 0 || *raw > 2)
        return SortKey::modified;
    return SortKey(int(*raw));
}

FileBrowserViewController::FileBrowserViewController(QWidget* parent)
    : QWidget(parent), m_viewMode(storedViewMode()), m_sortKey(storedSortKey())
{
    buildView();
}

// The collection is a child widget, which QWidget's destructor deletes only after m_sections is
// gone and this class's overrides no longer apply. It has to forget its data source before that.
FileBrowserViewController::~FileBrowserViewController()
{
    // Items ask this page for their data until they go.
    if (m_collection)
        m_collection->setDataSource(nullptr);
}

void FileBrowserViewController::buildView()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);
    setAutoFillBackground(false);
    root->addWidget(buildHeaderBar());

    m_collection = new BrowserCollectionView;
    m_collection->setDataSource(this);
    m_collection->onDoubleClick = [weak = QPointer(this)](BrowserIndexPath index) {
        if (weak)
            weak->handleDoubleClick(index);
    };
    m_collection->onContextMenu = [weak = QPointer(this)](std::optional<BrowserIndexPath> index) -> QMenu* {
        return weak ? weak->contextMenu(index) : nullptr;
    };
    m_emptyLabel = new DSLabel;
    m_emptyLabel->setFont(DSFont::system(13));
    m_emptyLabel->setTextColor(DSPalette::textSecondary());
    m_emptyLabel->setLineBreak(DSLabel::LineBreak::wrap);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setFixedWidth(360);
    m_emptyLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_emptyLabel->hide();
    // Both widgets share one grid cell, so the message lies centred over the collection and takes
    // no space of its own. Being created later, the label is stacked on top.
    auto* body = new QGridLayout;
    body->addWidget(m_collection, 0, 0);
    body->addWidget(m_emptyLabel, 0, 0, Qt::AlignCenter);
    root->addLayout(body, 1);
}

QWidget* FileBrowserViewController::buildHeaderBar()
{
    auto* bar = new DSLayerView;
    ThemeCenter::shared().registerView(bar, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::surface()); });
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    auto* row = new QHBoxLayout;
    m_headerRow = row;
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(10);
    barLayout->addLayout(row);
    auto* divider = new DSLayerView;
    divider->setFixedHeight(1);
    ThemeCenter::shared().registerView(divider, QStringLiteral("bg"), &applyDividerColor);
    barLayout->addWidget(divider);

    m_backButton = new ChromeIconButton(QString(), weakly(this, [](auto* p) { p->goBack(); }));
    m_backButton->setImage(iconImageForID(QStringLiteral("ui-chevron-left")).withSize({24, 24}).withTemplate(true));
    m_backButton->setContentTintColor(DSPalette::iconTint());
    m_backButton->setToolTip(Strings::fbBack());
    m_backButton->setAccessibleName(Strings::fbBack());
    m_backButton->layer().setCornerRadius(7);
    m_backButton->setFixedSize(30, 30);
    row->addWidget(m_backButton);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(3);
    m_crumbs = new DSStackView(DSStackView::Orientation::horizontal);
    m_crumbs->setSpacing(4);
    m_titleLabel = new DSLabel;
    m_titleLabel->setFont(DSFont::system(20, QFont::Bold));
    m_titleLabel->setTextColor(DSPalette::textPrimary());
    titleBlock->addWidget(m_crumbs, 0, Qt::AlignLeft);
    titleBlock->addWidget(m_titleLabel);
    row->addLayout(titleBlock, 0);
    // The stretch takes the spare width, which keeps the title at the left and the controls at the
    // right.
    row->addStretch(1);

    m_searchField = new DSInputField({.placeholder = Strings::fbSearchPlaceholder(), .iconID = QStringLiteral("ui-search")});
    m_searchField->setFixedWidth(LibraryHeaderFitter::searchWidest);
    // reload() reads the query from the field itself, so the text passed in is not used.
    m_searchField->onChange = [weak = QPointer(this)](const QString&) {
        if (weak)
            weak->reload();
    };
    m_searchField->enableClearButton(Strings::commonClear(), weakly(this, [](auto* p) {
                                         p->reload();
                                         p->m_searchField->focus();
                                     }));
    row->addWidget(m_searchField);

    // The order of the entries must match the numbers of SortKey, since int(m_sortKey) serves as
    // the menu index and selectSortKey() maps the index back: 0 name, 1 modified, 2 size.
    m_sortMenu = new DSMenuButton({Strings::fbSortName(), Strings::fbSortModified(), Strings::fbSortSize()},
                                  int(m_sortKey), [weak = QPointer(this)](int index) {
                                      if (weak)
                                          weak->selectSortKey(index);
                                  });
    m_sortMenu->setToolTip(Strings::fbSort());
    // Wide enough for the longest sort key ("Date Modified" and its translations).
    m_sortMenu->setFixedWidth(std::max(118, m_sortMenu->fittingWidth()));
    row->addWidget(m_sortMenu);

    m_modeTabs = new DSSegmentedView({{QString(), std::nullopt, QStringLiteral("sf:square.grid.2x2")},
                                      {QString(), std::nullopt, QStringLiteral("sf:list.bullet")}},
                                     false, false);
    m_modeTabs->buttons()[0]->setToolTip(Strings::fbViewGrid());
    m_modeTabs->buttons()[1]->setToolTip(Strings::fbViewList());
    // The stored mode is selected before onSelect is set, so building the page cannot run
    // selectViewMode() and write the setting again.
    m_modeTabs->setSelectedIndex(int(m_viewMode));
    m_modeTabs->onSelect = [weak = QPointer(this)](int index) {
        if (weak)
            weak->selectViewMode(index);
    };
    row->addWidget(m_modeTabs);

    m_newFolderButton = new DSButton(Strings::fbNewFolder(), QStringLiteral("ui-folder"), DSButton::Style::outline,
                                     false, weakly(this, [](auto* p) { p->newFolder(); }), 30);
    m_addFolderButton = new DSButton(Strings::fbAddFolder(), QStringLiteral("ui-folder"), DSButton::Style::outline,
                                     false, weakly(this, [](auto* p) { p->addFolder(); }), 30);
    m_newDocumentButton = new DSButton(Strings::fbNewDocument(), QStringLiteral("ui-plus"), DSButton::Style::primary,
                                       false, weakly(this, [](auto* p) { p->newDocument(); }), 30);
    row->addWidget(m_newFolderButton);
    row->addWidget(m_addFolderButton);
    row->addWidget(m_newDocumentButton);
    return bar;
}

// Needs the title, the crumbs and the visible buttons to be up to date, since the fitter works on
// those widgets. The pointers to the crumb lists are used only during this call.
void FileBrowserViewController::fitHeader()
{
    LibraryHeaderFitter::Parts parts;
    parts.row = m_headerRow;
    parts.title = m_titleLabel;
    parts.crumbs = m_crumbs;
    parts.crumbButtons = &m_crumbButtons;
    parts.crumbTitles = &m_crumbTitles;
    parts.crumbSeparators = &m_crumbSeparators;
    parts.crumbCurrent = m_crumbCurrent;
    parts.searchField = m_searchField;
    parts.newFolderButton = m_newFolderButton;
    parts.addFolderButton = m_addFolderButton;
    parts.newDocumentButton = m_newDocumentButton;
    // Inside a folder the title is a folder's name, which can be of any length; at the home it is
    // the fixed library title.
    parts.titleMayBeCut = !m_trail.isEmpty();
    // The header bar spans the page without margins, so the page's width is also the bar's.
    LibraryHeaderFitter(parts).fit(width());
}

void FileBrowserViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeader();
}

void FileBrowserViewController::showEvent(QShowEvent* event)
{
    // The constructor lists nothing, so this fills the page the first time, and on later shows it
    // picks up what changed on disk.
    QWidget::showEvent(event);
    reload();
}

bool FileBrowserViewController::isDocumentsFolder(const QString& path) const
{
    return standardized(path) == standardized(Paths::documentsFolder());
}

QString FileBrowserViewController::titleText() const
{
    if (m_trail.isEmpty())
        return Strings::fbLibrary();
    // The Documents folder goes by a translated title instead of its name on disk.
    return isDocumentsFolder(m_trail.last()) ? Strings::fmMyFiles() : QFileInfo(m_trail.last()).fileName();
}

// Brings the header up to date at once and then requests a new listing. Until that arrives,
// m_sections and the collection both keep the old entries, so the data source still answers for
// what is on screen.
void FileBrowserViewController::reload()
{
    // The title is set before refreshCrumbs(), which copies its text into the last crumb.
    m_titleLabel->setText(titleText());
    m_titleLabel->setToolTip(QString());
    refreshCrumbs();
    const bool home = m_trail.isEmpty();
    // The home has no parent to go back to and is no folder to create one in, so it offers adding
    // a folder instead.
    m_backButton->setVisible(!home);
    m_newFolderButton->setVisible(!home);
    m_addFolderButton->setVisible(home);
    // Measured with this folder's buttons, not the previous one's.
    fitHeader();

    // Everything the listing needs is copied into inputs first, so the work given to
    // Dispatch::async touches neither widgets nor members of the page.
    LibraryListing::Inputs inputs;
    inputs.trail = m_trail;
    inputs.sortKey = m_sortKey;
    inputs.searchText = m_searchField->text();
    inputs.documentsFolder = Paths::documentsFolder();
    // Library folders and recents are filled in only at the home; inside a folder both stay empty.
    if (home) {
        inputs.libraryFolders = LibraryFolders::libraryFolderURLs();
        inputs.recentPaths = recentDocuments ? recentDocuments() : QStringList();
    }
    // Counts up in synchronous mode too, so an asynchronous result still on its way is outdated by
    // it. If request 6 starts before the result of 5 arrives, 5 no longer equals the counter and
    // is dropped.
    const quint64 generation = ++m_listingGeneration;
    if (listingMode == ListingMode::synchronous) {
        applyListing(LibraryListing::computeSections(inputs));
        return;
    }
    // Only the newest listing is shown: a keystroke's result that arrives
    // after the next one is dropped.
    Dispatch::async(
        this, [inputs] { return LibraryListing::computeSections(inputs); },
        [this, generation](LibraryListing::Listing listing) {
            if (generation == m_listingGeneration)
                applyListing(std::move(listing));
        });
}

void FileBrowserViewController::applyListing(LibraryListing::Listing listing)
{
    // Asked before the sections are moved out, as the listing could look empty afterwards.
    const bool empty = listing.isEmpty();
    m_sections = std::move(listing.sections);
    m_emptyLabel->setText(listing.emptyMessage);
    m_emptyLabel->setVisible(empty);
    // Comes after m_sections is replaced, because the collection asks this page for the new counts
    // and items.
    m_collection->reloadData();
    // Sent last, so receivers find the sections, the message and the collection already updated.
    emit listingApplied();
}

// Names the levels above the current folder, and a title's index is the depth goToDepth() expects.
// For a trail of A, B, C the result is Library, A, B: index 0 leads to the home and index 1 to A.
// C is left out because refreshCrumbs() adds it as plain text.
QStringList FileBrowserViewController::crumbTitles() const
{
    if (m_trail.isEmpty())
        return {};
    QStringList titles{Strings::fbLibrary()};
    for (qsizetype i = 0; i + 1 < m_trail.size(); ++i)
        titles.append(isDocumentsFolder(m_trail[i]) ? Strings::fmMyFiles() : QFileInfo(m_trail[i]).fileName());
    return titles;
}

void FileBrowserViewController::refreshCrumbs()
{
    for (QWidget* view : m_crumbs->arrangedSubviews()) {
        m_crumbs->removeArrangedSubview(view);
        // A click on a crumb leads here through goToDepth() and reload(), so the button must
        // outlive its own click handler; deleteLater() puts off its end until the event loop runs.
        view->deleteLater();
    }
    // These lists point to the views just removed, so they are emptied before anything can pass
    // them to the fitter.
    m_crumbButtons.clear();
    m_crumbTitles.clear();
    m_crumbSeparators.clear();
    m_crumbCurrent = nullptr;
    m_crumbs->setVisible(!m_trail.isEmpty());
    if (m_trail.isEmpty())
        return;
    const QStringList titles = crumbTitles();
    // Each pass adds one button, one title and one separator, so the same index in the three lists
    // belongs to the same crumb.
    for (int depth = 0; depth < titles.size(); ++depth) {
        auto* crumb = new DSButton(titles[depth], std::nullopt, DSButton::Style::ghost, false,
                                   weakly(this, [depth](auto* p) { p->goToDepth(depth); }), 20);
        m_crumbs->addArrangedSubview(crumb);
        m_crumbButtons.append(crumb);
        m_crumbTitles.append(titles[depth]);
        auto* separator = new DSLabel(QString(QChar(0x203A)));
        separator->setFont(DSFont::system(13, QFont::Medium));
        separator->setTextColor(DSPalette::textTertiary());
        separator->setCompressible(false);
        m_crumbs->addArrangedSubview(separator);
        m_crumbSeparators.append(separator);
    }
    // The current folder is a label, not a button, as there is nowhere for it to lead.
    m_crumbCurrent = new DSLabel(m_titleLabel->text());
    m_crumbCurrent->setCompressible(false);
    m_crumbCurrent->setFont(DSFont::system(12.5, QFont::DemiBold));
    m_crumbCurrent->setTextColor(DSPalette::textPrimary());
    m_crumbs->addArrangedSubview(m_crumbCurrent);
}

// All navigation ends here, which keeps the trail, the selection and the listing in step. The
// selection is cleared first, so one made in the old folder is not carried over to the new one.
void FileBrowserViewController::setTrail(QStringList trail)
{
    m_trail = std::move(trail);
    m_collection->deselectAll();
    reload();
}

void FileBrowserViewController::goBack()
{
    // At the home there is no level to remove, and removeLast() must not be called on an empty
    // list.
    if (m_trail.isEmpty())
        return;
    QStringList trail = m_trail;
    trail.removeLast();
    setTrail(trail);
}

// Keeps the first depth paths, so 0 goes home. A negative depth is treated as 0, because mid()
// with a length of -1 would return the whole trail.
void FileBrowserViewController::goToDepth(int depth) { setTrail(m_trail.mid(0, std::max(depth, 0))); }

void FileBrowserViewController::pushFolder(const QString& folder) { setTrail(m_trail + QStringList{folder}); }

void FileBrowserViewController::selectSortKey(int index)
{
    // Any index other than 0 and 2 falls back to the modification date, the same default
    // storedSortKey() uses.
    m_sortKey = index == 0 ? SortKey::name : index == 2 ? SortKey::size : SortKey::modified;
    Settings::shared().setInteger(sortKeyKey, int(m_sortKey));
    m_sortMenu->select(int(m_sortKey), false);
    // Sorting is part of computing the listing, so a new key needs a full reload.
    reload();
}

void FileBrowserViewController::selectViewMode(int index)
{
    m_viewMode = index == 1 ? ViewMode::list : ViewMode::grid;
    Settings::shared().setInteger(viewModeKey, int(m_viewMode));
    // The tabs are set only when they show another mode, as after a call that did not come from
    // them.
    if (m_modeTabs->selectedIndex() != int(m_viewMode))
        m_modeTabs->setSelectedIndex(int(m_viewMode));
    // The entries stay the same in both modes; only their style, size and spacing differ, so no
    // new listing is needed.
    m_collection->invalidateLayout();
}

// Returns a copy, or nothing for an index outside the present sections, so callers must check the
// result.
std::optional<BrowserEntry> FileBrowserViewController::entryAt(BrowserIndexPath index) const
{
    if (index.section < 0 || index.section >= int(m_sections.size()))
        return std::nullopt;
    const auto& entries = m_sections[index.section].entries;
    if (index.item < 0 || index.item >= int(entries.size()))
        return std::nullopt;
    return entries[index.item];
}

BrowserGridItem::Style FileBrowserViewController::cellStyle(int section) const
{
    // List mode overrides the section's own style, so folders and documents then share one kind of
    // row.
    if (m_viewMode == ViewMode::list)
        return BrowserGridItem::Style::listRow;
    // A section out of range counts as folders here instead of being read.
    const bool documents = section >= 0 && section < int(m_sections.size()) &&
                           m_sections[section].style == BrowserSection::Style::documents;
    return documents ? BrowserGridItem::Style::docCard : BrowserGridItem::Style::folderCard;
}

QSizeF FileBrowserViewController::itemSize(BrowserIndexPath index) const
{
    return itemSizeFor(cellStyle(index.section), m_collection->viewport()->width());
}

QSizeF FileBrowserViewController::itemSizeFor(BrowserGridItem::Style style, qreal viewWidth)
{
    // The lower limit of 300 keeps sizes positive in a very narrow view, where width - 48 could
    // drop below zero.
    const qreal available = std::max(viewWidth - 48, qreal(300));
    switch (style) {
    case BrowserGridItem::Style::folderCard: {
        // Fits as many cards of at least 200 as possible, with gaps of 12: n cards need n * 212 -
        // 12. A view 900 wide has 852 available, and 864 / 212 gives 4 cards.
        const int n = std::max(1, int((available + 12) / 212));
        // The width left after the gaps is shared out, here (852 - 36) / 4 = 204. Rounding down
        // keeps the cards and gaps of one line from adding up to more than is available.
        return {std::floor((available - (n - 1) * 12) / n), 58};
    }
    case BrowserGridItem::Style::docCard:
        return {153, 236};
    case BrowserGridItem::Style::listRow:
        return {available, 52};
    }
    return {};
}

int FileBrowserViewController::numberOfSections() const { return int(m_sections.size()); }

int FileBrowserViewController::numberOfItems(int section) const
{
    return section < int(m_sections.size()) ? int(m_sections[section].entries.size()) : 0;
}

void FileBrowserViewController::configureItem(BrowserGridItem* item, BrowserIndexPath index) const
{
    // An index that no longer has an entry leaves the item as it was.
    if (auto entry = entryAt(index))
        item->configure(*entry, cellStyle(index.section));
}

void FileBrowserViewController::configureHeader(BrowserSectionHeader* header, int section) const
{
    // Read without a range check, so section must be at least 0 and less than numberOfSections().
    const auto& title = m_sections[section].title;
    header->label()->setText(title ? QLocale().toUpper(*title) : QString());
}

qreal FileBrowserViewController::interitemSpacing(int section) const
{
    // The 12 for folder cards has to equal the gap itemSizeFor() counts with, or a line would no
    // longer hold the number of cards computed there.
    return cellStyle(section) == BrowserGridItem::Style::docCard ? 16 : 12;
}

qreal FileBrowserViewController::lineSpacing(int section) const
{
    if (m_viewMode == ViewMode::list)
        return 2;
    return cellStyle(section) == BrowserGridItem::Style::docCard ? 18 : 12;
}

QSizeF FileBrowserViewController::headerSize(int section) const
{
    // A section without a title gets a header of no size, so it takes up no room above its items.
    if (section >= int(m_sections.size()) || !m_sections[section].title)
        return {0, 0};
    return {qreal(m_collection->viewport()->width()), 34};
}

} // namespace davu
