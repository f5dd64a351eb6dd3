/*
 * Keeps the page manager's edits in a list of page items and makes a document of that list on
 * request. The constructor puts each annotation on its page's item, and the editing methods then
 * work on the items while the source's pages stay untouched. Positions count through the whole
 * list even when the filter hides some items, while the selection holds ids, so it survives moves.
 * buildResult() picks one of the two builders, has the annotations of turned pages read again, and
 * last adds the annotations that were on no page and each page's origin.
 */
#include "pages/PageManagerModel.h"

#include "interchange/ReadersLook.h"
#include "interchange/TurnedReading.h"
#include "model/AnnotationDuplicate.h"
#include "pages/PageItemsDocument.h"
#include "pages/PageItemsInPlace.h"
#include "platform/core/Log.h"

#include <QDateTime>

#include <algorithm>
#include <set>

namespace davu {

namespace {

// The size the page view gives a page it cannot read: the readable page's
// before it, the first readable page's before the first, else a letter
// page's.
QList<QSizeF> placeholderSizes(const QList<PdfPage>& pages)
{
    // Unreadable pages at the start have nothing before them, so they take the first readable
    // size. For the pages unreadable, A, unreadable, B the list is A's size, empty, A's size,
    // empty.
    const auto first = std::find_if(pages.begin(), pages.end(), [](const PdfPage& p) { return !p.isNull(); });
    QSizeF beside = first == pages.end() ? QSizeF(612, 792) : first->displaySize();
    QList<QSizeF> sizes;
    for (const PdfPage& page : pages) {
        if (!page.isNull())
            beside = page.displaySize();
        sizes.append(page.isNull() ? beside : QSizeF());
    }
    return sizes;
}

} // namespace

// How the annotations show is taken here once; duplicateSelected() later adds entries for its
// copies.
PageManagerModel::PageManagerModel(const PdfDocument& source, const std::vector<AnyAnnotation>& annotations,
                                   const NativeOriginals& originals)
    : m_source(source), m_showing(originals.showing())
{
    const QList<PdfPage> pages = source.isNull() ? QList<PdfPage>() : source.pages();
    const QList<QSizeF> sizes = placeholderSizes(pages);
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i) {
        const PdfPage& page = pages[i];
        // An unreadable page starts at rotation 0, having no page to ask. The number is 1-based,
        // so index 0 gets number 1.
        PageItem item{QUuid::createUuid(), page, page.isNull() ? 0 : page.rotation(), {}, i + 1, {}, sizes[i]};
        for (const AnyAnnotation& a : annotations) {
            if (a.pageIndex() != i)
                continue;
            item.annotations.push_back(a);
            if (const NativeOriginal* original = originals.find(a.id()))
                item.originals.insert(a.id(), *original);
        }
        m_items.append(std::move(item));
    }
    // Annotations whose index fits no page are set aside, which is all of them when the source is
    // null. buildResult() puts them back with their index unchanged.
    for (const AnyAnnotation& a : annotations)
        if (a.pageIndex() < 0 || a.pageIndex() >= count)
            m_orphans.push_back(a);
}

// Grid rows map to positions through this list: with annotations only on items 1 and 3, the
// annotated filter gives [1, 3], so row 1 is position 3.
QList<int> PageManagerModel::visibleIndexes() const
{
    QList<int> out;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_filter == PageFilter::all || !m_items[i].annotations.empty())
            out.append(i);
    return out;
}

// Walks the items rather than the set, so the positions ascend whatever the order of selection,
// and selected items the filter hides are included.
QList<int> PageManagerModel::selectedIndices() const
{
    QList<int> out;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_selected.contains(m_items[i].id))
            out.append(i);
    return out;
}

int PageManagerModel::indexOf(const QUuid& id) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id)
            return i;
    return -1;
}

int PageManagerModel::annotatedCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const PageItem& i) { return !i.annotations.empty(); }));
}

void PageManagerModel::toggleSelection(const QUuid& id)
{
    // remove() tells whether the id was there, so one call both tests and deselects.
    if (!m_selected.remove(id))
        m_selected.insert(id);
}

bool PageManagerModel::allVisibleSelected() const
{
    const QList<int> visible = visibleIndexes();
    // all_of is true for an empty range, so an empty grid has to be answered first or it would
    // count as fully selected.
    if (visible.isEmpty())
        return false;
    return std::all_of(visible.begin(), visible.end(), [&](int i) { return m_selected.contains(m_items[i].id); });
}

void PageManagerModel::toggleSelectAll()
{
    // Decided once before the loop, since the loop changes what the answer is based on. Selected
    // items hidden by the filter keep their state.
    const bool deselect = allVisibleSelected();
    for (int i : visibleIndexes()) {
        if (deselect)
            m_selected.remove(m_items[i].id);
        else
            m_selected.insert(m_items[i].id);
    }
}

// `to` names a gap in the list as it stands before the move. Moving 0 and 2 of [A, B, C, D] to 3
// leaves [B, D]; two of the moved stood before the gap, so they go in at 3 - 2 = 1, giving [B, A,
// C, D].
void PageManagerModel::moveItems(const QList<int>& from, int to)
{
    // The positions may come in any order, repeated or out of range; they are sorted and reduced
    // to valid, distinct ones first, as the counting and removal below need.
    QList<int> sources = from;
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [&](int i) { return i < 0 || i >= m_items.size(); }),
                  sources.end());
    if (sources.isEmpty())
        return;
    QList<PageItem> moving;
    for (int i : sources)
        moving.append(m_items[i]);
    const int before = int(std::count_if(sources.begin(), sources.end(), [&](int i) { return i < to; }));
    // Removing from the back keeps the smaller positions still to be removed valid.
    for (auto it = sources.rbegin(); it != sources.rend(); ++it)
        m_items.removeAt(*it);
    // The clamp also takes a `to` outside the list: below 0 means the front, past the end means
    // the end.
    int at = std::clamp(to - before, 0, int(m_items.size()));
    for (PageItem& item : moving)
        m_items.insert(at++, std::move(item));
    m_didChange = true;
}

int PageManagerModel::insertPosition() const
{
    const QList<int> selected = selectedIndices();
    const int at = selected.isEmpty() ? int(m_items.size()) : selected.last() + 1;
    return std::min(at, int(m_items.size()));
}

void PageManagerModel::insertPages(const QList<PdfPage>& pages)
{
    if (pages.isEmpty())
        return;
    // Read before the selection is cleared, because the position depends on it.
    int at = insertPosition();
    // No original number is given, which marks the item as made here: its entry in sourcePages
    // becomes -1.
    for (const PdfPage& page : pages)
        m_items.insert(at++, PageItem{QUuid::createUuid(), page, page.rotation(), {}, std::nullopt, {}});
    m_selected.clear();
    // New pages carry no annotations, so the annotated filter would hide them.
    m_filter = PageFilter::all;
    m_didChange = true;
}

PdfStatus PageManagerModel::addBlankPage()
{
    // The size follows the last page of the list, not the page the new one lands beside; an empty
    // media box leaves the default size.
    QSizeF size(612, 792);
    if (!m_items.isEmpty()) {
        const QRectF box = m_items.last().page.mediaBox();
        if (box.width() > 0 && box.height() > 0)
            size = box.size();
    }
    if (m_scratch.isNull())
        m_scratch = PdfDocument::create();
    // The order within the scratch document has no meaning, as items refer to their page directly;
    // new pages simply go at its end.
    auto page = m_scratch.insertBlankPage(QRectF(QPointF(0, 0), size), m_scratch.pageCount());
    if (!page.ok())
        return PdfStatus::failure(page.error());
    insertPages({page.value()});
    return {};
}

// Null images and those that fail to become a page are skipped, so the count can be lower than the
// number of images. At 0 the items, selection and filter stay as they were.
int PageManagerModel::addImagePages(const QList<QImage>& images)
{
    if (m_scratch.isNull())
        m_scratch = PdfDocument::create();
    QList<PdfPage> pages;
    for (const QImage& image : images) {
        if (image.isNull())
            continue;
        auto page = m_scratch.insertImagePage(image, QSizeF(), m_scratch.pageCount());
        if (page.ok())
            pages.append(page.value());
    }
    insertPages(pages);
    return int(pages.size());
}

int PageManagerModel::addPdfPages(const QStringList& paths, QList<LeftOut>* leftOut)
{
    QList<PdfPage> pages;
    for (const QString& path : paths) {
        auto opened = PdfDocument::openFile(path);
        // A file that does not open or is still locked is passed over without an entry in
        // `leftOut`.
        if (!opened.ok() || opened.value().isLocked())
            continue;
        const PdfDocument& doc = opened.value();
        LeftOut unread{path, {}};
        const QList<PdfPage> all = doc.pages();
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].isNull())
                unread.pages.append(i);
            else
                pages.append(all[i]);
        }
        if (leftOut && !unread.pages.isEmpty())
            leftOut->append(unread);
        m_imported.append(doc);
    }
    insertPages(pages);
    return int(pages.size());
}

// Positions outside the list are dropped, and the rest keep the order they were given in.
QList<int> PageManagerModel::unreadableAmong(const QList<int>& positions) const
{
    QList<int> out;
    for (int i : positions) {
        if (i >= 0 && i < m_items.size() && m_items[i].unreadable())
            out.append(i);
    }
    return out;
}

void PageManagerModel::rotateSelected()
{
    if (m_selected.isEmpty())
        return;
    for (PageItem& item : m_items)
        if (m_selected.contains(item.id) && !item.unreadable())
            item.rotation = (item.rotation + 90) % 360;
    m_didChange = true;
}

void PageManagerModel::duplicateSelected()
{
    QList<int> indices = selectedIndices();
    if (indices.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Goes from the back so that an inserted copy does not shift selected positions still to come:
    // with 0 and 2 of [A, B, C] selected, C's copy goes in at 3, then A's at 1.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const PageItem& source = m_items[*it];
        if (source.unreadable())
            continue;
        PageItem copy{QUuid::createUuid(), source.page, source.rotation, {}, std::nullopt, {}};
        for (const AnyAnnotation& a : source.annotations) {
            // An annotation that cannot be duplicated is left out of the copied page.
            std::optional<AnyAnnotation> dup = AnnotationDuplicate::duplicate(a, 0, now);
            if (!dup)
                continue;
            // A copy of an annotation left as it was read is the native
            // copied as it was, as the page is.
            if (const auto original = source.originals.constFind(a.id()); original != source.originals.cend()) {
                // The builders compare asRead with the annotation to tell whether it was left
                // untouched. For an untouched one asRead must therefore become the duplicate; for
                // an edited one it stays as it was, so the copy counts as changed too.
                NativeOriginal copied = *original;
                if (original->asRead == a)
                    copied.asRead = *dup;
                copy.originals.insert(dup->id(), std::move(copied));
            }
            // The showing is looked up by annotation id, so a duplicate needs entries under its
            // own id to be drawn like the annotation it copies.
            if (!m_showing.shows(a.id()))
                m_showing.hidden.insert(dup->id());
            if (m_showing.clippedToPage.contains(a.id()))
                m_showing.clippedToPage.insert(dup->id());
            if (const auto look = m_showing.drawnByReaders.constFind(a.id()); look != m_showing.drawnByReaders.cend())
                m_showing.drawnByReaders.insert(dup->id(), *look);
            copy.annotations.push_back(std::move(*dup));
        }
        m_items.insert(*it + 1, std::move(copy));
    }
    m_selected.clear();
    m_didChange = true;
}

bool PageManagerModel::canDeleteSelection() const
{
    return !m_selected.isEmpty() && selectedIndices().size() < m_items.size();
}

void PageManagerModel::removeSelected()
{
    // Checked here as well as by the caller, so the list cannot be emptied this way.
    if (!canDeleteSelection())
        return;
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&](const PageItem& i) { return m_selected.contains(i.id); }),
                  m_items.end());
    m_selected.clear();
    m_didChange = true;
}

PdfResult<PageManagerResult> PageManagerModel::buildDocument() const
{
    // A damaged file's saves append to it: its own page tree changes where
    // it stands, so that no page the user did not touch is written again.
    // A document made anew from MuPDF's reading would write what other
    // readers read apart (a page listed twice, pages the damage hides) as
    // MuPDF reads it: where the tree cannot take the change, nothing does.
    if (!m_source.isNull() && m_source.isDamaged()) {
        auto inPlace = PageItemsInPlace::build(m_source, m_items);
        if (!inPlace.ok())
            davuLog("[Pages]", "the page tree cannot be changed in place (%s)",
                    qUtf8Printable(inPlace.error().message));
        return inPlace;
    }
    // A null source comes here too; the builder then starts from an empty document.
    return PageItemsDocument::build(m_source, m_items);
}

QString PageManagerModel::thumbnailKey(const PageItem& item)
{
    // The id keeps a page and its duplicate apart. Four quarter turns lead back to the first key,
    // so the image drawn for it can be used again.
    return item.id.toString(QUuid::WithoutBraces) + QLatin1Char('-') + QString::number(item.rotation)
           + QLatin1Char('-') + QString::number(item.annotations.size());
}

std::vector<AnyAnnotation> PageManagerModel::shownAnnotations(const PageItem& item) const
{
    return ReadersLook::shown(item.annotations, m_showing);
}

PdfResult<PageManagerResult> PageManagerModel::buildResult(ImageStorageService* images) const
{
    auto result = buildDocument();
    if (!result.ok())
        return result;
    // Holds positions in the result, which match the items one to one. A page turned all the way
    // round has its own rotation again and is not listed.
    std::set<int> turned;
    for (int p = 0; p < m_items.size(); ++p)
        if (!m_items[p].unreadable() && m_items[p].rotation != m_items[p].page.rotation())
            turned.insert(p);
    // Works on the placed annotations; those that were on no page are appended only afterwards.
    TurnedReading::readAgain(result.value().document, turned, result.value().annotations, result.value().originals,
                             images);
    for (const AnyAnnotation& a : m_orphans)
        result.value().annotations.push_back(a);
    // Items numbered 3, none and 1 give [2, -1, 0].
    for (const PageItem& item : m_items)
        result.value().sourcePages.append(item.originalNumber ? *item.originalNumber - 1 : -1);
    return result;
}

} // namespace davu
