/*
 * Shows a progress sheet that turns down the user's Escape and close requests. The content view is
 * built on first use and owned by the controller; present puts it into a new dialog and dismiss
 * takes it out again, so text and bar position carry over from one dialog to the next. Progress
 * can be updated with or without a dialog on screen. The event filter refuses to close the sheet
 * until dismiss has cleared the sheet pointer.
 */
#include "doctools_ui/ToolProgressController.h"

#include "strings/Strings.h"

#include <QDialog>
#include <QKeyEvent>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace davu {

ToolProgressController::ToolProgressController(QObject* parent) : QObject(parent) {}

ToolProgressController::~ToolProgressController()
{
    // Takes the view out of the sheet first, so that the dialog and the delete below do not both
    // destroy it.
    dismiss();
    delete m_view;
}

void ToolProgressController::buildView()
{
    m_view = new QWidget;
    m_view->setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(m_view);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(10);
    stack->setAlignment(Qt::AlignLeft);

    m_label = new QLabel(Strings::toolsHudWorking(), m_view);
    QFont font = m_label->font();
    font.setWeight(QFont::Medium);
    font.setPointSizeF(12);
    m_label->setFont(font);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setWordWrap(false);

    m_bar = new QProgressBar(m_view);
    m_bar->setRange(0, barSteps);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(sheetWidth - 40);

    stack->addWidget(m_label);
    stack->addWidget(m_bar);
}

QWidget* ToolProgressController::view()
{
    if (!m_view)
        buildView();
    return m_view;
}

QProgressBar* ToolProgressController::bar()
{
    view();
    return m_bar;
}

QLabel* ToolProgressController::label()
{
    view();
    return m_label;
}

double ToolProgressController::fraction() const
{
    return m_bar ? double(m_bar->value()) / barSteps : 0.0;
}

void ToolProgressController::update(double fraction, const std::optional<QString>& text)
{
    // std::clamp would pass a not-a-number through, and rounding that has no defined result, hence
    // the test first.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // 0.4567 becomes step 457, so fraction() then returns 0.457.
    bar()->setValue(int(std::lround(clamped * barSteps)));
    if (text)
        m_label->setText(*text);
}

void ToolProgressController::present(QWidget* parent)
{
    if (m_sheet)
        return;
    QWidget* window = parent ? parent->window() : nullptr;
    auto* sheet = new QDialog(window, Qt::Sheet | Qt::CustomizeWindowHint);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), as Qt does not apply a change of modality to a visible window.
    sheet->setWindowModality(window && window->isVisible() ? Qt::WindowModal : Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view());
    sheet->setFixedWidth(sheetWidth);
    // No buttons and no Esc: the run ends the sheet, never the user.
    sheet->installEventFilter(this);
    m_sheet = sheet;
    sheet->show();
}

void ToolProgressController::dismiss()
{
    if (!m_sheet)
        return;
    QDialog* sheet = m_sheet;
    // Cleared before close(): the event filter refuses a Close while the watched object is
    // m_sheet, so with the pointer still set this close would be ignored too.
    m_sheet = nullptr;
    // Keep the view: it belongs to this controller, not to the sheet.
    if (m_view)
        m_view->setParent(nullptr);
    sheet->close();
}

bool ToolProgressController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sheet) {
        // QDialog would answer Escape with reject(), which hides the sheet, so the key is
        // swallowed before it gets there.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        if (event->type() == QEvent::Close && m_sheet) {
            event->ignore(); // only dismiss() ends the sheet
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ToolProgressController::isPresented() const
{
    return !m_sheet.isNull();
}

} // namespace davu
