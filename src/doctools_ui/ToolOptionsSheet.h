#pragma once
// The one modal sheet in which every document tool asks for its options. The
// caller describes the rows, the action title, an optional validation and
// what to do with the accepted values; the sheet draws a row per
// description, collects the values when the action button is pressed, shows
// a refusal of the validation in its red error line and otherwise closes and
// hands the values on, on the next turn of the event loop.

#include "design/DSSheetController.h"
#include "doctools_ui/ToolCatalogue.h"
#include "doctools_ui/ToolOptionRow.h"

#include <functional>
#include <optional>
#include <vector>

namespace davu {

class DSButton;

class ToolOptionsSheetController : public DSSheetController {
public:
    // Returns the text to show to refuse the values, none to accept them.
    using Validate = std::function<std::optional<QString>(const ToolOptionValues&)>;
    using Submit = std::function<void(const ToolOptionValues&)>;

    static constexpr qreal sheetWidthPoints = 460;

    ToolOptionsSheetController(const QString& title, const std::optional<QString>& subtitle,
                               const std::optional<QString>& iconID, std::vector<ToolOptionRow> rows,
                               QString actionTitle, Validate validate, Submit onSubmit, QObject* parent = nullptr);

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;

    // What the action button does.
    void submit();
    // The current values of every row, in row order (a later id wins).
    ToolOptionValues collect() const;

    const std::vector<ToolOptionRow>& rows() const { return m_rows; }
    QString actionTitle() const { return m_actionTitle; }
    DSLabel* errorLabel() const { return m_errorLabel; }
    // The view built for row i (after the view was built), and its control.
    QWidget* rowView(int index) const;
    QWidget* rowControl(int index) const;
    DSButton* actionButton() const { return m_actionButton; }
    DSButton* cancelButton() const { return m_cancelButton; }

private:
    using Collector = std::function<void(ToolOptionValues&)>;
    QWidget* makeRowView(const ToolOptionRow& row, QWidget*& control);
    // Shows the rows whose segmented row has one of their options selected.
    void showRowsForSelections();

    std::vector<ToolOptionRow> m_rows;
    QString m_actionTitle;
    Validate m_validate;
    Submit m_onSubmit;
    std::vector<Collector> m_collectors;
    std::vector<QWidget*> m_rowViews;
    std::vector<QWidget*> m_rowControls;
    DSLabel* m_errorLabel;
    DSButton* m_actionButton = nullptr;
    DSButton* m_cancelButton = nullptr;
};

// Shows the sheet of `request` for `task` (its title and symbol in the
// header) as a sheet on the presenter's window, or on its own without one.
// The sheet deletes itself once it has ended.
ToolOptionsSheetController* presentToolOptionsSheet(QWidget* presenter, const ToolTask& task,
                                                    const ToolOptionsRequest& request);

// A caption over a control, with an optional accessory at the caption's right end.
QWidget* makeTitledOptionRow(const QString& caption, QWidget* control, QWidget* accessory = nullptr);

} // namespace davu
