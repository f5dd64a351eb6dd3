/*
 * Builds the row of zoom buttons, percentage field and display options button, and passes what the
 * user does there to the display controller. That controller holds the zoom, direction and theme;
 * the widgets here only show its state, which refresh() reads back. So refresh() has to run after
 * a zoom change made elsewhere. The display options popover acts on the same controller through
 * callbacks, and keyboard focus returns to the pages when the percentage field is done.
 */
#include "editor/EditorZoomControls.h"

#include "editor/EditorDisplayController.h"

#include "editor/EditorDisplayOptionsPopover.h"
#include "design/ChromeIconButton.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/RoundIconButton.h"
#include "design/ZoomPercentField.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPointer>

#include <algorithm>

namespace davu {

namespace {

// Centred under the display button at the window's right end, the popover
// would reach past the window's edge: it moves in, as far as it fits.
void keepInsideWindow(QWidget* popover, const QWidget* anchor)
{
    // Works in global coordinates and moves the popover sideways only. With a window at x 100,
    // 1000 wide, and a popover 300 wide, x may run from 100 to 800, so 900 becomes 800. For a
    // popover wider than the window, the inner max keeps the upper bound at the left edge;
    // std::clamp needs a lower bound no greater than the upper one.
    const QWidget* window = anchor->window();
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    QPoint at = popover->pos();
    at.setX(std::clamp(at.x(), frame.left(), std::max(frame.left(), frame.left() + frame.width() - popover->width())));
    popover->move(at);
}

} // namespace

// Both pointers are borrowed and used without a null check. The display controller must be ready
// already, as the closing refresh() reads from it.
EditorZoomControls::EditorZoomControls(EditorDisplayController* display, PageView* pageView, QWidget* parent)
    : QWidget(parent), m_display(display), m_pageView(pageView)
{
    QPointer<EditorZoomControls> self(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_zoomOutButton = new RoundIconButton(QStringLiteral("minus"), Strings::editorZoomOutTip(), [self] {
        if (self)
            self->m_display->stepZoom(-1);
    }, 28);
    m_zoomOutButton->setToolTip(Strings::editorZoomOutTip() + QStringLiteral(" (Ctrl+\u2212)"));
    m_zoomInButton = new RoundIconButton(QStringLiteral("plus"), Strings::editorZoomInTip(), [self] {
        if (self)
            self->m_display->stepZoom(+1);
    }, 28);
    m_zoomInButton->setToolTip(Strings::editorZoomInTip() + QStringLiteral(" (Ctrl++)"));
    m_zoomField = new ZoomPercentField;
    // The refresh replaces the typed number with the percentage the controller now reports.
    m_zoomField->onCommit = [self](double percent) {
        if (!self)
            return;
        self->m_display->setZoomPercent(percent);
        self->refresh();
    };
    m_zoomField->onEndEditing = [self] {
        if (self)
            self->m_pageView->setFocus();
    };
    m_displayButton = new ChromeIconButton(QString(), [self] {
        if (self)
            self->showDisplayOptions();
    });
    m_displayButton->setImage(toolIconImage(QStringLiteral("nav-view"), false).withSize({24, 24}).withTemplate(true));
    m_displayButton->setContentTintColor(DSPalette::iconTint());
    m_displayButton->setToolTip(Strings::readerDisplayOptions());
    m_displayButton->setAccessibleName(Strings::readerDisplayOptions());
    m_displayButton->setFixedSize(30, 30);
    m_displayButton->refreshLook();
    row->addWidget(m_zoomOutButton);
    row->addWidget(m_zoomField);
    row->addWidget(m_zoomInButton);
    // The row's own spacing already gives 6, so adding 6 more makes the gap before the display
    // button 12. zoomWidth() counts on the same figures.
    row->addSpacing(12 - 6);
    row->addWidget(m_displayButton);
    refresh();
}

// Without a fit-width scale both buttons are off, though the field still gets its number. At
// exactly the minimum only zooming out is off, and at the maximum only zooming in.
void EditorZoomControls::refresh()
{
    const int percent = m_display->displayedZoomPercent();
    m_zoomField->setPercent(percent);
    const bool canZoom = m_display->fitWidthScale().has_value();
    m_zoomOutButton->setEnabled(canZoom && percent > EditorDisplayController::minimumPercent);
    m_zoomInButton->setEnabled(canZoom && percent < EditorDisplayController::maximumPercent);
}

// Hides or shows the zoom part and leaves the display button alone. isHidden() tells the field's
// own state, so the early return is also right while the window itself is not on screen.
void EditorZoomControls::setZoomShown(bool visible)
{
    if (m_zoomField->isHidden() == !visible)
        return;
    // Focus leaves the field before it is hidden; otherwise Qt would pass it on to another widget.
    if (!visible && m_zoomField->isEditing())
        m_pageView->setFocus();
    m_zoomOutButton->setVisible(visible);
    m_zoomField->setVisible(visible);
    m_zoomInButton->setVisible(visible);
}

// Uses size hints, so the width is known even while the zoom part is hidden. Hints of 28, 60 and
// 28 give 116, plus two gaps of 6 and the 12 before the display button: 140.
double EditorZoomControls::zoomWidth() const
{
    return m_zoomOutButton->sizeHint().width() + m_zoomField->sizeHint().width()
        + m_zoomInButton->sizeHint().width() + 2 * 6 + 12;
}

// The popover owns the returned options and deletes itself on closing, so callers must not keep
// the pointer beyond that.
EditorDisplayOptionsPopover* EditorZoomControls::showDisplayOptions(QWidget* anchor)
{
    auto* options = new EditorDisplayOptionsPopover(m_display->viewDirection(), m_display->pageTheme(),
                                                    m_display->displayedZoomPercent(), m_display->fitActive());
    QPointer<EditorZoomControls> self(this);
    QPointer<EditorDisplayOptionsPopover> weakOptions(options);
    options->onDirection = [self](EditorDisplayDirection direction) {
        if (self)
            self->m_display->applyDisplayDirection(direction, true);
    };
    options->onTheme = [self](EditorPageTheme theme) {
        if (self)
            self->m_display->applyPageTheme(theme, true);
    };
    // A fit changes the percentage without the popover's doing, so the new number is sent back to
    // it, provided it is still open.
    options->onFit = [self, weakOptions](EditorFit fit) {
        if (!self)
            return;
        self->m_display->applyFit(fit);
        if (weakOptions)
            weakOptions->showZoomPercent(self->m_display->displayedZoomPercent());
    };
    options->onZoom = [self](double percent) {
        if (self)
            self->m_display->setZoomPercent(percent);
    };
    auto* popover = new SolidPopover(options);
    options->setParent(popover);
    options->setPopover(popover);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* at = anchor ? anchor : (m_displayButton ? static_cast<QWidget*>(m_displayButton) : this);
    popover->showRelativeTo(at);
    // Runs after showRelativeTo(), which sets the position that is corrected here.
    keepInsideWindow(popover, at);
    return options;
}

} // namespace davu
