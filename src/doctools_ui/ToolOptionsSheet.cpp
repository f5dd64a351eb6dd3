/*
 * Builds a modal option sheet from row descriptions and turns the entries into one
 * ToolOptionValues. Building the body makes a view and a control per description, kept in vectors
 * parallel to the descriptions, and fills a list of collectors that read the controls later. A new
 * selection in a segmented row decides anew which dependent rows are visible. Pressing the action
 * button collects the values and lets the validation refuse them; accepted values reach the caller
 * after the sheet has finished. The presenting function sets up such a sheet for one tool and ties
 * its deletion to its dismissal.
 */
#include "doctools_ui/ToolOptionsSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/DesignIcons.h"
#include "strings/Strings.h"

#include <QKeySequence>
#include <QPointer>
#include <QTimer>

namespace davu {

ToolOptionsSheetController::ToolOptionsSheetController(const QString& title, const std::optional<QString>& subtitle,
                                                       const std::optional<QString>& iconID,
                                                       std::vector<ToolOptionRow> rows, QString actionTitle,
                                                       Validate validate, Submit onSubmit, QObject* parent)
    : DSSheetController(title, subtitle, iconID, sheetWidthPoints, true, parent), m_rows(std::move(rows)),
      m_actionTitle(std::move(actionTitle)), m_validate(std::move(validate)), m_onSubmit(std::move(onSubmit)),
      m_errorLabel(new DSLabel)
{
    m_errorLabel->setLineBreak(DSLabel::LineBreak::wrap);
    m_errorLabel->setFont(DSFont::system(12, QFont::Medium));
    m_errorLabel->setTextColor(DSColor::fixed(QColor::fromRgbF(0.898f, 0.282f, 0.302f)));
    m_errorLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // Ignoring the text's own width lets a long refusal wrap within the sheet instead of widening
    // it.
    m_errorLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ToolOptionsSheetController::buildBody(DSStackView* body)
{
    body->setSpacing(16);
    for (const ToolOptionRow& row : m_rows) {
        QWidget* control = nullptr;
        QWidget* view = makeRowView(row, control);
        addFullWidthArrangedSubview(view, body);
        m_rowViews.push_back(view);
        // Pushed even when null, so that index i means the same row in m_rows, m_rowViews and
        // m_rowControls.
        m_rowControls.push_back(control);
    }
    m_errorLabel->hide();
    addFullWidthArrangedSubview(m_errorLabel, body);
    QPointer<ToolOptionsSheetController> weak(this);
    // Hooked up after the loop above, when the rows all exist, because one selection may show or
    // hide rows before or after its own.
    for (QWidget* control : m_rowControls) {
        if (auto* segmented = dynamic_cast<DSSegmentedView*>(control)) {
            segmented->onSelect = [weak](int) {
                if (weak)
                    weak->showRowsForSelections();
            };
        }
    }
    showRowsForSelections();
}

// Hiding affects the view alone: a hidden row's collector still runs, so its value stays in what
// collect() returns.
void ToolOptionsSheetController::showRowsForSelections()
{
    for (std::size_t i = 0; i < m_rows.size() && i < m_rowViews.size(); ++i) {
        const ToolOptionRow& row = m_rows[i];
        if (row.shownWithRow.isEmpty())
            continue;
        // Stays empty when no segmented row carries the id in shownWithRow; the dependent row is
        // then visible.
        std::optional<int> selected;
        for (std::size_t k = 0; k < m_rows.size() && k < m_rowControls.size(); ++k) {
            if (m_rows[k].id == row.shownWithRow && m_rows[k].kind == ToolOptionRow::Kind::segmented) {
                if (auto* segmented = dynamic_cast<DSSegmentedView*>(m_rowControls[k]))
                    selected = segmented->selectedIndex();
            }
        }
        // With shownWithOptions holding 1 and 2, selecting option 0 hides the row and selecting 2
        // shows it.
        m_rowViews[i]->setVisible(!selected || row.shownWithOptions.contains(*selected));
    }
}

void ToolOptionsSheetController::buildFooter(DSStackView*, DSStackView* footerRight)
{
    QPointer<ToolOptionsSheetController> weak(this);
    m_cancelButton = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
                                  [weak] {
                                      if (weak)
                                          weak->finish(responseCancel);
                                  },
                                  32);
    m_cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    m_actionButton = new DSButton(m_actionTitle, std::nullopt, DSButton::Style::primary, false,
                                  [weak] {
                                      if (weak)
                                          weak->submit();
                                  },
                                  32);
    m_actionButton->setDefault(true);
    footerRight->addArrangedSubview(m_cancelButton);
    footerRight->addArrangedSubview(m_actionButton);
}

// Runs the collectors that makeRowView registered; info and file-list rows register none and so
// leave no key.
ToolOptionValues ToolOptionsSheetController::collect() const
{
    ToolOptionValues values;
    for (const Collector& collector : m_collectors)
        collector(values);
    return values;
}

void ToolOptionsSheetController::submit()
{
    // A second trigger after the sheet has finished would otherwise queue onSubmit again.
    if (finishedResponse())
        return;
    ToolOptionValues values = collect();
    if (m_validate) {
        if (std::optional<QString> refusal = m_validate(values)) {
            // A refusal leaves the sheet open with its entries; the label stays visible, and a
            // later refusal replaces its text.
            m_errorLabel->setText(*refusal);
            m_errorLabel->show();
            return;
        }
    }
    // Finishing comes first, so a repeated submit stops at the check above; the timer's closure
    // owns its callback and values and needs nothing from the sheet.
    finish(responseOK);
    // The caller may present its progress sheet from here: never from inside
    // the button's own action, and never through this sheet, which may be gone.
    QTimer::singleShot(0, [onSubmit = m_onSubmit, values = std::move(values)] {
        if (onSubmit)
            onSubmit(values);
    });
}

QWidget* ToolOptionsSheetController::rowView(int index) const
{
    return index >= 0 && index < int(m_rowViews.size()) ? m_rowViews[size_t(index)] : nullptr;
}

QWidget* ToolOptionsSheetController::rowControl(int index) const
{
    return index >= 0 && index < int(m_rowControls.size()) ? m_rowControls[size_t(index)] : nullptr;
}

ToolOptionsSheetController* presentToolOptionsSheet(QWidget* presenter, const ToolTask& task,
                                                    const ToolOptionsRequest& request)
{
    // The header tile shows the tool's own symbol in its category's tint; the
    // subtitle says where the tool sits on the Tools page.
    const QString subtitle = Strings::toolsTitle() + QStringLiteral(" \u00B7 ") + toolTaskCategoryTitle(task.category);
    auto* sheet = new ToolOptionsSheetController(task.title, subtitle, task.sfSymbol, request.rows,
                                                 request.actionTitle, request.validate, request.submit, presenter);
    // Replaces the picture on each DSIconTile found in the sheet's view tree, so a row containing
    // one would be restyled too.
    for (QWidget* child : sheet->view()->findChildren<QWidget*>()) {
        if (auto* tile = dynamic_cast<DSIconTile*>(child)) {
            tile->icon()->setImage(systemSymbolImage(task.sfSymbol, 18, SystemIcons::Weight::semibold, task.title));
            tile->icon()->setTintColor(DSColor::fixed(task.tint()));
        }
    }
    // deleteLater puts the deletion off to the event loop, so the sheet is not destroyed while its
    // own onDismiss closure runs.
    QPointer<ToolOptionsSheetController> weak(sheet);
    sheet->onDismiss = [weak](int) {
        if (weak)
            weak->deleteLater();
    };
    sheet->present(presenter);
    return sheet;
}

QWidget* makeTitledOptionRow(const QString& caption, QWidget* control, QWidget* accessory)
{
    auto* header = new DSStackView(DSStackView::Orientation::horizontal);
    header->setSpacing(6);
    header->addArrangedSubview(makeCaptionLabel(caption));
    if (accessory) {
        header->addArrangedSubview(makeSpacer());
        header->addArrangedSubview(accessory);
    }
    auto* column = new DSStackView(DSStackView::Orientation::vertical);
    column->setSpacing(8);
    column->setAlignment(DSStackView::Alignment::leading);
    addFullWidthArrangedSubview(header, column);
    addFullWidthArrangedSubview(control, column);
    return column;
}

} // namespace davu
