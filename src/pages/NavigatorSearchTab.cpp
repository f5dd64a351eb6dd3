/*
 * Turns the text in the field into a list of hits and steps through them into the page view.
 * Typing restarts a 250 ms timer, and its timeout calls performSearch, which drops what is listed,
 * raises the generation and hands the work to a worker. The outcome comes back through finished,
 * which ignores it unless its generation is still the current one, and showResults then rebuilds
 * hits, rows and snippets together. The model and the delegate keep no rows of their own: they
 * read them from the tab and draw the current result from m_current.
 */
#include "pages/NavigatorSearchTab.h"

#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSPalette.h"
#include "design/DSToggleRow.h"
#include "design/RoundIconButton.h"
#include "pages/PagesLook.h"
#include "pages/SearchSnippetLayout.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>
#include <utility>

namespace davu {

// Shared by the tab and the running search, so replacing m_copy does not pull the document from
// under a worker. The clone is made inside the first get(), which the search calls on the worker,
// and call_once lets a second search that arrives meanwhile wait for that same clone. A clone that
// fails leaves a null document. The source is kept so that performSearch can tell whether the copy
// still belongs to the current document.
struct NavigatorSearchTab::CopyHolder {
    PdfDocument source;
    std::once_flag once;
    PdfDocument copy;
    PdfDocument get()
    {
        std::call_once(once, [this] {
            auto c = source.clone();
            copy = c.ok() ? c.value() : PdfDocument();
        });
        return copy;
    }
};

namespace {
constexpr int kindRole = Qt::UserRole + 1;
constexpr int htmlRole = NavigatorSearchTab::snippetHtmlRole;
constexpr int currentRole = Qt::UserRole + 3;

// The summary wraps where its row is too narrow for it (a long document
// and a narrow panel), and then only after a separator, so that each count
// stays on one line with its word.
QString breakBetweenCounts(const QString& summary)
{
    const QString separator = QStringLiteral(" \u00B7 ");
    QStringList parts = summary.split(separator);
    if (parts.size() < 2)
        return summary; // worded otherwise: it wraps where it may
    // Spaces inside a part become no-break spaces, and so does the one before the dot, which
    // leaves the space after the dot as the one place to wrap. "12 results · 3 pages" can
    // therefore break only between the dot and "3".
    for (QString& part : parts)
        part.replace(QLatin1Char(' '), QChar(0x00A0));
    return parts.join(QStringLiteral("\u00A0\u00B7 "));
}

// Copies the snippet piece by piece: the plain text up to a match, the match inside a styled span,
// then the rest. Each piece is escaped on its own because the match offsets count characters of
// the raw text, and escaping first would shift them. For "a<b" and the query "b" the match is at
// 2, so the result is "a&lt;" followed by the marked "b". The walk relies on matches that come in
// ascending order and do not overlap.
QString snippetHtml(const SearchHit& hit, const QString& query, bool matchDiacritics)
{
    const QString text = hit.snippet;
    QString html;
    int at = 0;
    const QString mark = QStringLiteral("<span style=\"background:#FDE68A;color:#1F2733;font-weight:600\">");
    for (const TextMatch& m : SearchMatching::findAll(text, query, matchDiacritics)) {
        html += text.mid(at, m.location - at).toHtmlEscaped();
        html += mark + text.mid(m.location, m.length).toHtmlEscaped() + QStringLiteral("</span>");
        at = m.location + m.length;
    }
    html += text.mid(at).toHtmlEscaped();
    return html;
}

class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(kindRole).toInt() == int(SearchRow::Kind::header))
            return QSize(option.rect.width(), 28);
        // The 24 is what paint takes off the row's width: 4 on each side for the box and 16 inside
        // it. A row 300 wide is measured at 276 and painted at 292 - 16 = 276. If the two
        // differed, the text would wrap differently from the height reserved for it. 184 stands in
        // while the view has given no width yet.
        const int width = option.rect.width() > 0 ? option.rect.width() - 24 : 184;
        QTextDocument doc;
        SearchSnippetLayout::layOut(doc, index.data(htmlRole).toString(), width);
        return QSize(option.rect.width(), SearchSnippetLayout::rowHeight(doc));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (index.data(kindRole).toInt() == int(SearchRow::Kind::header)) {
            p->setFont(DSFont::system(11.5, QFont::DemiBold));
            p->setPen(DSPalette::textTertiary().current());
            p->drawText(option.rect.adjusted(10, 0, -4, -5), Qt::AlignLeft | Qt::AlignBottom,
                        index.data(Qt::DisplayRole).toString());
            p->restore();
            return;
        }
        const QRect box = option.rect.adjusted(4, 2, -4, -2);
        if (index.data(currentRole).toBool()) {
            p->setPen(Qt::NoPen);
            p->setBrush(DSPalette::accentSoft().current());
            p->drawRoundedRect(box, 8, 8);
        }
        QTextDocument doc;
        SearchSnippetLayout::layOut(doc, index.data(htmlRole).toString(), box.width() - 16);
        p->translate(box.left() + 8, box.top() + 7);
        // The clip is set after the translation, so its origin is the corner of the text and not
        // that of the row.
        p->setClipRect(QRect(0, 0, box.width() - 16, box.height() - 12));
        doc.drawContents(p);
        p->restore();
    }
};
} // namespace

// Serves the tab's rows to the list and stores only the snippets, one for each hit and indexed by
// result number, not by row. The rows are read live, so code that replaces them has to call reset
// too, or the view goes on with the old row count.
class SearchResultsModel : public QAbstractListModel {
public:
    SearchResultsModel(NavigatorSearchTab& tab) : QAbstractListModel(&tab), m_tab(tab) {}

    void reset(QStringList html)
    {
        beginResetModel();
        m_html = std::move(html);
        endResetModel();
    }
    // Has one row asked for and painted again when it gains or loses the current mark. No result,
    // or one that is not listed, is ignored.
    void changedResult(std::optional<int> result)
    {
        if (!result)
            return;
        const int row = rowOf(*result);
        if (row >= 0)
            emit dataChanged(index(row), index(row));
    }
    // Page headers stand between the results, so a result's number is not its row. With the rows
    // header, 0, 1, header, 2, result 2 is found at row 4. Returns -1 when the result is not
    // listed.
    int rowOf(int result) const
    {
        const QList<SearchRow>& rows = m_tab.rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].kind == SearchRow::Kind::result && rows[i].value == result)
                return i;
        return -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_tab.rows().size());
    }
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QList<SearchRow>& rows = m_tab.rows();
        if (index.row() < 0 || index.row() >= rows.size())
            return {};
        const SearchRow& row = rows[index.row()];
        switch (role) {
        case kindRole:
            return int(row.kind);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            if (row.kind == SearchRow::Kind::header)
                return Strings::format(Strings::navSearchResultPageFormat(), row.value);
            return m_tab.hits().value(row.value).snippet;
        case htmlRole:
            return row.kind == SearchRow::Kind::result ? m_html.value(row.value) : QString();
        case currentRole:
            // An empty optional equals no number, so no row is marked while nothing is chosen.
            return row.kind == SearchRow::Kind::result && m_tab.currentResult() == row.value;
        default:
            return {};
        }
    }

private:
    NavigatorSearchTab& m_tab;
    QStringList m_html;
};

NavigatorSearchTab::NavigatorSearchTab(NavigatorContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_field(new DSInputField({QString(), Strings::navSearchPlaceholder(), QStringLiteral("ui-search")}, this))
    , m_diacritics(new DSToggleRow(Strings::navSearchMatchDiacritics(), std::nullopt, matchDiacritics(), true,
                                   [this](bool on) {
                                       // Stored before the search starts, since performSearch
                                       // reads the choice back from the settings. The timer is
                                       // stopped because its timeout would only repeat the search
                                       // made here.
                                       Settings::shared().setBoolean(QString::fromLatin1(matchDiacriticsKey), on);
                                       m_debounce->stop();
                                       performSearch(m_field->text());
                                   },
                                   this))
    , m_summary(new QLabel(this))
    , m_empty(new QLabel(this))
    , m_prev(new RoundIconButton(QStringLiteral("chevron.left"), Strings::navSearchPrevTip(),
                                 [this] { stepOrWait(-1); }, 24, this))
    , m_next(new RoundIconButton(QStringLiteral("chevron.right"), Strings::navSearchNextTip(),
                                 [this] { stepOrWait(+1); }, 24, this))
    , m_list(new QListView(this))
    , m_model(new SearchResultsModel(*this))
    , m_debounce(new QTimer(this))
{
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(250);
    connect(m_debounce, &QTimer::timeout, this, [this] { performSearch(m_field->text()); });
    // A typed text shows no other text's results while it waits for the
    // pause: the panel says it is searching. The earlier text's results are
    // kept aside until the pause is over, for a step asked for within it.
    m_field->onChange = [this](const QString& text) {
        // Starting a running timer restarts it, so the search comes 250 ms after the last change
        // and not after the first.
        m_debounce->start();
        // A change of blanks at either end, such as "foo" to "foo ", asks for the same query, so
        // the results listed still fit and stay.
        if (text.trimmed() == m_query) {
            updateUI();
            return;
        }
        // Has to come before dropResults, which empties the hits. Only the first change of a burst
        // stores anything: going from "foo" to "foob" and on to "fooba" keeps the results of
        // "foo", since the later changes find no hits left to keep.
        if (!m_earlier && !m_searching && !m_hits.isEmpty())
            m_earlier = Earlier{m_query, m_hits, m_current};
        dropResults();
    };
    // Return steps through the results there are: within the typing pause,
    // those of the earlier text, whose search the pause was for is dropped.
    // With none, it searches now.
    m_field->onSubmit = [this] {
        // Left running, the timer would soon start a search that clears the very results being
        // stepped through.
        m_debounce->stop();
        if (bringBackEarlier() || m_searching || !m_hits.isEmpty())
            stepOrWait(+1);
        else
            performSearch(m_field->text());
    };
    m_field->enableClearButton(Strings::commonClear(), [this] { performSearch(QString()); });
    m_prev->setToolTip(Strings::navSearchPrevTip());
    m_next->setToolTip(Strings::navSearchNextTip());

    m_list->setModel(m_model);
    m_list->setItemDelegate(new ResultDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // The view's own selection stays off because the current result is m_current, which the
    // delegate paints through currentRole. Clicks still arrive, as the rows are enabled.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Snippet heights depend on the width they wrap at, so the rows have to be laid out again when
    // the panel is resized.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() < m_rows.size() && m_rows[index.row()].kind == SearchRow::Kind::result)
            selectResult(m_rows[index.row()].value);
    });

    m_summary->setFont(DSFont::system(12, QFont::Medium));
    m_summary->setWordWrap(true);
    m_empty->setFont(DSFont::system(12));
    // The design's switch and label follow the appearance; a plain check box
    // kept the light style's box and was barely visible on dark panels.
    m_diacritics->titleLabel()->setFont(DSFont::system(12));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    PagesLook::textColor(m_summary, DSPalette::textSecondary());
    PagesLook::textColor(m_empty, DSPalette::textSecondary());

    auto* summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(14, 0, 12, 0);
    summaryRow->setSpacing(6);
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(m_prev);
    summaryRow->addWidget(m_next);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(8);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(12, 0, 12, 0);
    fieldRow->addWidget(m_field);
    layout->addLayout(fieldRow);
    auto* toggleRow = new QHBoxLayout;
    toggleRow->setContentsMargins(14, 0, 12, 0);
    toggleRow->addWidget(m_diacritics);
    layout->addLayout(toggleRow);
    layout->addLayout(summaryRow);
    m_empty->setContentsMargins(18, 12, 18, 0);
    layout->addWidget(m_empty);
    layout->addWidget(m_list, 1);
    updateUI();
}

// The running search is asked to stop. It holds its own references to the flag and to the document
// copy, so both outlive the tab for as long as the worker needs them.
NavigatorSearchTab::~NavigatorSearchTab()
{
    if (m_cancel)
        m_cancel->store(true);
}

bool NavigatorSearchTab::matchDiacritics() const
{
    return Settings::shared().boolean(QString::fromLatin1(matchDiacriticsKey)).value_or(false);
}

void NavigatorSearchTab::reload()
{
    // Dropped even if the document still compares equal to the copy's source, because the copy
    // would hold the content from before the change.
    m_copy.reset();
    performSearch(m_field->text());
}

// Makes a running search harmless in two ways: the flag asks it to stop, and the new generation
// makes finished ignore a result that arrives all the same. The state is cleared before
// showResults, which updates the labels from it. m_earlier is left alone on purpose, as the
// field's change handler fills it just before calling this.
void NavigatorSearchTab::dropResults()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    ++m_generation;
    m_searching = false;
    m_pendingStep.reset();
    m_query.clear();
    showResults({});
}

bool NavigatorSearchTab::bringBackEarlier()
{
    if (!m_earlier)
        return false;
    Earlier earlier = std::move(*m_earlier);
    m_earlier.reset();
    // The query is set before showResults, which marks the matches with it, and the chosen result
    // after, since showResults clears it. The second updateUI is needed because the previous
    // button depends on that choice. The field keeps the newly typed text, so callers stop the
    // timer first.
    m_query = earlier.query;
    showResults(std::move(earlier.hits));
    m_current = earlier.current;
    updateUI();
    return true;
}

void NavigatorSearchTab::performSearch(const QString& query)
{
    m_earlier.reset();
    dropResults();
    // Read after dropResults has raised it, so that this search carries the number finished will
    // compare with.
    const quint64 generation = m_generation;
    m_query = query.trimmed();
    const PdfDocument document = m_context.document();
    // Nothing to search still goes through finished, so searchFinished is emitted here too, before
    // this call returns.
    if (m_query.isEmpty() || document.isNull()) {
        finished(generation, {});
        return;
    }
    // The copy is kept from one query to the next, so the document is cloned again only after it
    // was replaced or reloaded.
    if (!m_copy || !(m_copy->source == document)) {
        m_copy = std::make_shared<CopyHolder>();
        m_copy->source = document;
    }
    // Each search has its own flag: cancelling an earlier one cannot stop this one, nor can
    // starting this one revive the earlier.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    m_searching = true;
    updateUI();
    // The text, the diacritics choice and the shared pointers are captured by value here, so the
    // worker touches no member of the tab.
    Dispatch::async(
        this,
        [copy = m_copy, cancel = m_cancel, text = m_query, md = matchDiacritics()] {
            return DocumentSearch::run(copy->get(), text, md, cancel.get());
        },
        [this, generation](QList<SearchHit> hits) { finished(generation, std::move(hits)); });
}

// Takes a search's hits only while it is the latest. If search 5 is still running when the text
// changes, the generation becomes 6, and the hits of 5 are dropped without a signal.
void NavigatorSearchTab::finished(quint64 generation, QList<SearchHit> hits)
{
    if (generation != m_generation)
        return;
    m_searching = false;
    showResults(std::move(hits));
    // The waiting step is taken only now, because showResults has just cleared the current result
    // and the step needs the new hits. The exchange empties it first, so it is applied once.
    if (const std::optional<int> step = std::exchange(m_pendingStep, std::nullopt))
        moveCurrent(*step);
    emit searchFinished();
}

void NavigatorSearchTab::showResults(QList<SearchHit> hits)
{
    m_current.reset(); // a row chosen meanwhile was one of the previous query's
    m_hits = std::move(hits);
    // Rows and snippets are both derived from m_hits and refer to hits by index, so the three are
    // replaced together. m_query must already be the text these hits were found with, or the marks
    // would be wrong.
    m_rows = DocumentSearch::rows(m_hits);
    QStringList html;
    html.reserve(m_hits.size());
    const bool md = matchDiacritics();
    for (const SearchHit& hit : m_hits)
        html.append(snippetHtml(hit, m_query, md));
    m_model->reset(std::move(html));
    updateUI();
}

bool NavigatorSearchTab::isSearchPending() const
{
    return m_debounce->isActive();
}

bool NavigatorSearchTab::hasSearchText() const
{
    QString text = m_field->text();
    return !text.remove(QLatin1Char('\n')).trimmed().isEmpty();
}

void NavigatorSearchTab::setSearchText(const QString& text)
{
    // A pause left over from typing would otherwise run a second search after this one.
    m_debounce->stop();
    m_field->setText(text);
    m_field->updateClearButton();
    performSearch(text);
}

void NavigatorSearchTab::stepSearchResult(int delta)
{
    m_debounce->stop();
    // The earlier results are tried first. When a search has to be started, m_searching is set by
    // the time stepOrWait runs, so the step is held until the hits arrive.
    if (!bringBackEarlier() && !m_searching && m_hits.isEmpty())
        performSearch(m_field->text());
    stepOrWait(delta);
}

void NavigatorSearchTab::stepOrWait(int delta)
{
    // The hits held while a search runs are the previous query's: the step
    // waits for the running search's own.
    if (m_searching) {
        // One step is held and a later one replaces it: asking for the next result twice during a
        // search moves once when it ends.
        m_pendingStep = delta;
        return;
    }
    moveCurrent(delta);
}

void NavigatorSearchTab::moveCurrent(int delta)
{
    if (const auto next = SearchMatching::step(m_current, delta, int(m_hits.size())))
        selectResult(*next);
}

// Makes a result current, shows it in the page view if there is one, and scrolls the list to it.
// An index out of range changes nothing.
void NavigatorSearchTab::selectResult(int index)
{
    if (index < 0 || index >= m_hits.size())
        return;
    // Remembered so that the row losing the mark is repainted along with the one gaining it.
    const std::optional<int> previous = m_current;
    m_current = index;
    const SearchHit& hit = m_hits[index];
    if (m_context.pageView) {
        std::vector<PageSelectionRect> rects;
        for (const QRectF& r : DocumentSearch::rectsOf(m_context.document(), hit))
            rects.push_back({hit.pageIndex, r});
        // A hit for which no rectangles are found still leads to its page.
        if (rects.empty())
            m_context.pageView->navigator().goToPage(hit.pageIndex);
        else
            m_context.pageView->navigator().goToSelection(rects);
        m_context.pageView->setCurrentSelection(rects, QColor(255, 204, 0));
        m_context.pageView->scrollSelectionToVisible();
    }
    m_model->changedResult(previous);
    m_model->changedResult(index);
    const int row = m_model->rowOf(index);
    if (row >= 0)
        m_list->scrollTo(m_model->index(row));
    updateUI();
}

void NavigatorSearchTab::focusField()
{
    m_field->focus();
}

// Derives labels and buttons from the hits, the field's text and whether a search is running or
// due, so it has to be called after a change to any of these.
void NavigatorSearchTab::updateUI()
{
    const int n = int(m_hits.size());
    const bool typed = !m_field->text().trimmed().isEmpty();
    // A typed text waiting for the pause, or searched for now.
    const bool working = typed && (m_searching || m_debounce->isActive());
    const int pages = DocumentSearch::pageCount(m_hits);
    // Results are never fewer than the pages that hold them.
    const QString& summary = n == 1       ? Strings::navSearchSummaryOneFormat()
                             : pages == 1 ? Strings::navSearchSummaryOnePageFormat()
                                          : Strings::navSearchSummaryFormat();
    if (n > 0)
        m_summary->setText(breakBetweenCounts(Strings::format(summary, n, pages)));
    else if (working)
        m_summary->setText(Strings::navSearchSearching());
    else
        m_summary->setText(typed ? Strings::navSearchNoResults() : QString());
    // With a single result, previous is of use only until that result is chosen, while next stays
    // enabled and can show it again.
    m_prev->setEnabled(n > 1 || (n == 1 && !m_current));
    m_next->setEnabled(n > 0);
    m_prev->setVisible(n > 0);
    m_next->setVisible(n > 0);
    // While a search is due or running the summary says so, and the hint stays hidden so as not to
    // report that nothing was found too early.
    m_empty->setVisible(n == 0 && !working);
    m_empty->setText(typed ? Strings::navSearchNoResultsHint() : Strings::navSearchEmptyHint());
}

} // namespace davu
