#pragma once
// The small dialog in which an outline item's name and target page are
// entered.
#include <QDialog>

#include <optional>

class QLineEdit;

namespace davu {

class OutlineItemSheetController : public QDialog {
    Q_OBJECT
public:
    struct Result {
        QString label;  // trimmed; may be empty
        int pageIndex;  // 0-based, inside the document
        bool pageEdited; // the page differs from the one prefilled
    };

    OutlineItemSheetController(const QString& title, const QString& name, int pageIndex, int pageCount,
                               QWidget* parent = nullptr);

    // The digits of text as a page number clamped to 1 … pageCount; 1 when
    // there are none or they do not read as a number.
    static int parsePage(const QString& text, int pageCount);

    void stepPage(int delta);
    std::optional<Result> result() const { return m_result; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* pageField() const { return m_page; }
    // Save: records the result and closes with Accepted.
    void commit();

    // Runs the sheet; nothing when it was cancelled.
    static std::optional<Result> ask(QWidget* parent, const QString& title, const QString& name, int pageIndex,
                                     int pageCount);

private:
    QLineEdit* m_name;
    QLineEdit* m_page;
    int m_pageCount;
    int m_initialPage;
    std::optional<Result> m_result;
};

} // namespace davu
