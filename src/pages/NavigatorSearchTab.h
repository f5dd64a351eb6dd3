#pragma once
// The Search tab: full-text search of the document on a worker, results
// grouped under their pages with the match highlighted in a snippet, and
// stepping through them into the page view.
#include "pages/DocumentSearch.h"
#include "pages/NavigatorContext.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QListView;
class QTimer;

namespace davu {

class DSInputField;
class DSToggleRow;
class RoundIconButton;
class SearchResultsModel;

class NavigatorSearchTab : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* matchDiacriticsKey = "documentSearch.matchDiacritics";
    // The results list's role for a result row's highlighted snippet (HTML).
    static constexpr int snippetHtmlRole = Qt::UserRole + 2;

    NavigatorSearchTab(NavigatorContext& context, QWidget* parent = nullptr);
    ~NavigatorSearchTab() override;

    // Starts a search for query now (an earlier one still running is
    // dropped); the results listed go at once.
    void performSearch(const QString& query);
    // The document changed: its copy is made again and the search repeated.
    void reload();
    bool hasSearchText() const;
    void setSearchText(const QString& text);
    // Find Next / Find Previous: a search waiting for the typing pause is
    // dropped and the step goes through the results there are, within the
    // pause the earlier text's (the text is searched first when none are).
    void stepSearchResult(int delta);
    void selectResult(int index);
    void focusField();

    const QList<SearchHit>& hits() const { return m_hits; }
    const QList<SearchRow>& rows() const { return m_rows; }
    std::optional<int> currentResult() const { return m_current; }
    bool isSearching() const { return m_searching; }
    // A search waits for the pause after typing.
    bool isSearchPending() const;
    DSInputField* field() const { return m_field; }
    QLabel* summary() const { return m_summary; }
    QLabel* emptyLabel() const { return m_empty; }
    QListView* results() const { return m_list; }
    DSToggleRow* diacriticsRow() const { return m_diacritics; }

signals:
    void searchFinished();

private:
    // A step on the results listed, or on those of the search running once
    // they are in.
    void stepOrWait(int delta);
    void moveCurrent(int delta);
    // The text changed: the results listed, and a search still running, are
    // another text's.
    void dropResults();
    // Lists again the earlier text's results kept aside during the typing
    // pause, with the result chosen among them; false when none are kept.
    bool bringBackEarlier();
    void showResults(QList<SearchHit> hits);
    void updateUI();
    void finished(quint64 generation, QList<SearchHit> hits);
    bool matchDiacritics() const;

    NavigatorContext& m_context;
    DSInputField* m_field;
    DSToggleRow* m_diacritics;
    QLabel* m_summary;
    QLabel* m_empty;
    RoundIconButton* m_prev;
    RoundIconButton* m_next;
    QListView* m_list;
    SearchResultsModel* m_model;
    QTimer* m_debounce;

    struct CopyHolder;
    std::shared_ptr<CopyHolder> m_copy;
    std::shared_ptr<std::atomic_bool> m_cancel;
    quint64 m_generation = 0;
    bool m_searching = false;
    QString m_query;
    QList<SearchHit> m_hits;
    QList<SearchRow> m_rows;
    std::optional<int> m_current;
    std::optional<int> m_pendingStep; // a step asked for while the search ran
    struct Earlier {
        QString query;
        QList<SearchHit> hits;
        std::optional<int> current;
    };
    // The results of the text before the one typed, while its pause runs.
    std::optional<Earlier> m_earlier;
};

} // namespace davu
