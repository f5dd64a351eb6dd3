/*
 * Hosts the page view under a bar of zoom and display controls, and turns input from buttons,
 * popover, menus, wheel and pinch into calls on m_display, which holds the zoom, direction and
 * theme. A document arrives in two steps: setPendingDocument parks it, and loadPendingDocument
 * shows it and then hands over a waiting launch action. The zoom controls only mirror m_display,
 * so refreshZoomControls has to follow a zoom change. Menu commands are looked up by action name
 * in one table that serves both validation and execution.
 */
#include "app/EditorViewController.h"

#include "app/EditorDisplayOptionsPopover.h"
#include "design/ChromeIconButton.h"
#include "design/DesignIcons.h"
#include "design/DSPalette.h"
#include "design/RoundIconButton.h"
#include "design/ZoomPercentField.h"
#include "strings/Strings.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/ui/PageView.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace davu {

EditorViewController::EditorViewController(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pageView = new PageView(this);
    m_pageView->setAutoScales(true);
    m_pageView->setBackgroundColor(DSPalette::canvas().current());
    // Must exist before buildViewControls, which ends by reading the zoom from it.
    m_display = new EditorDisplayController(m_pageView, this);
    connect(m_display, &EditorDisplayController::zoomControlsNeedRefresh, this,
            &EditorViewController::refreshZoomControls);
    // Wheel and gesture events reach the scroll area's viewport, not the page view itself, so the
    // filter sits there.
    m_pageView->viewport()->installEventFilter(this);
    buildViewControls();
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 6, 12, 6);
    bar->addStretch(1);
    bar->addWidget(m_viewControls);
    layout->addLayout(bar);
    layout->addWidget(m_pageView, 1);
    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->hide();
    layout->addWidget(m_emptyLabel);
}

EditorViewController::~EditorViewController() = default;

void EditorViewController::setPendingDocument(PdfDocument document)
{
    m_pendingDocument = std::move(document);
    m_hasPending = true;
}

// Takes the parked document once; further calls do nothing until setPendingDocument is called
// again. A waiting launch action is sent on even when the document is null.
void EditorViewController::loadPendingDocument()
{
    if (!m_hasPending)
        return;
    // Cleared before any other work, so a nested call returns at once.
    m_hasPending = false;
    m_document = std::move(m_pendingDocument);
    m_pendingDocument = {};
    if (m_document.isNull()) {
        // Never bind an unreadable file: a later save must not overwrite it.
        m_pdfFileURL.clear();
        m_pageView->hide();
        m_emptyLabel->show();
    } else {
        m_pageView->setDocument(m_document);
        m_pageView->show();
        m_emptyLabel->hide();
        // Comes after setDocument, so the defaults are applied to the new document.
        m_display->restoreDisplayDefaults();
    }
    refreshZoomControls();
    m_loaded = true;
    if (launchAction) {
        // Copied and cleared first, so the action runs once even if handling it leads back here.
        const EditorLaunchAction action = *launchAction;
        launchAction.reset();
        applyLaunchAction(action);
    }
}

void EditorViewController::applyLaunchAction(const EditorLaunchAction& action)
{
    // The action goes through the main-thread dispatcher, and the editor may be closed before it
    // runs; the weak pointer then drops it.
    QPointer<EditorViewController> self(this);
    Dispatch::toMain(this, [self, action] {
        if (self)
            self->runLaunchAction(action);
    });
}

void EditorViewController::runLaunchAction(const EditorLaunchAction& action)
{
    // Without a handler the action is lost, because loadPendingDocument has already cleared it.
    // Set onLaunchAction before loading.
    if (onLaunchAction)
        onLaunchAction(action);
}

// Signals only the change from clean to edited: three edits in a row emit editedChanged(true)
// once, and the next comes after markSaved.
void EditorViewController::markEdited()
{
    if (m_hasEdits)
        return;
    m_hasEdits = true;
    emit editedChanged(true);
}

void EditorViewController::markSaved()
{
    if (!m_hasEdits)
        return;
    m_hasEdits = false;
    emit editedChanged(false);
}

bool EditorViewController::closeCheck() { return true; }

void EditorViewController::saveOnQuit()
{
    if (!m_hasEdits)
        return;
    davuLog("[Editor]", "unsaved edits of %s are kept in memory only", qPrintable(m_pdfFileURL));
}

void EditorViewController::buildViewControls()
{
    // The buttons and the field keep these callbacks, so they hold the editor weakly.
    QPointer<EditorViewController> self(this);
    m_viewControls = new QWidget(this);
    auto* row = new QHBoxLayout(m_viewControls);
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
    m_zoomField->onCommit = [self](double percent) {
        if (!self)
            return;
        self->m_display->setZoomPercent(percent);
        // Puts the percentage really in effect back into the field, which may differ from the one
        // typed.
        self->refreshZoomControls();
    };
    // Gives the keyboard back to the pages once typing is over.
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
    // The layout already leaves 6 between the two buttons, so adding 6 makes a gap of 12.
    // viewControlsWidth counts the same 12.
    row->addSpacing(12 - 6);
    row->addWidget(m_displayButton);
    refreshZoomControls();
}

void EditorViewController::refreshZoomControls()
{
    const int percent = m_display->displayedZoomPercent();
    m_zoomField->setPercent(percent);
    // Without a fit-width scale there is nothing to zoom against, so both buttons are off.
    // Otherwise each goes off exactly at its own limit: at minimumPercent only zooming in remains.
    const bool canZoom = m_display->fitWidthScale().has_value();
    m_zoomOutButton->setEnabled(canZoom && percent > EditorDisplayController::minimumPercent);
    m_zoomInButton->setEnabled(canZoom && percent < EditorDisplayController::maximumPercent);
}

// Passing true shows the two zoom buttons and the field, and false hides them. The display options
// button stays as it is.
void EditorViewController::setZoomControlsHidden(bool visible)
{
    // Asks isHidden, not isVisible: it reflects the explicit hide state, so the test also holds
    // while the editor itself is not on screen.
    if (m_zoomField->isHidden() == !visible)
        return;
    // Moves focus to the pages before the field goes, or Qt would pass it to some other widget.
    if (!visible && m_zoomField->isEditing())
        m_pageView->setFocus();
    m_zoomOutButton->setVisible(visible);
    m_zoomField->setVisible(visible);
    m_zoomInButton->setVisible(visible);
}

// Room needed by the zoom controls, without the display options button: three size hints, two gaps
// of 6 and the 12 in front of that button. Hints of 28, 60 and 28 give 116 + 24 = 140. Keep the
// numbers in step with buildViewControls.
double EditorViewController::viewControlsWidth() const
{
    return m_zoomOutButton->sizeHint().width() + m_zoomField->sizeHint().width()
        + m_zoomInButton->sizeHint().width() + 2 * 6 + 12;
}

// Opens the popover at the anchor, else at the display options button, else at the editor itself.
// The returned view belongs to the popover and is deleted with it on closing, so callers must not
// keep the pointer.
EditorDisplayOptionsPopover* EditorViewController::showDisplayOptions(QWidget* anchor)
{
    auto* options = new EditorDisplayOptionsPopover(m_display->viewDirection(), m_display->pageTheme(),
                                                    m_display->displayedZoomPercent(), m_display->fitActive());
    QPointer<EditorViewController> self(this);
    // Weak, because applying a fit might outlive the popover; the callback is also stored in the
    // very object it points to.
    QPointer<EditorDisplayOptionsPopover> weakOptions(options);
    options->onDirection = [self](EditorDisplayDirection direction) {
        if (self)
            self->m_display->applyDisplayDirection(direction, true);
    };
    options->onTheme = [self](EditorPageTheme theme) {
        if (self)
            self->m_display->applyPageTheme(theme, true);
    };
    options->onFit = [self, weakOptions](EditorFit fit) {
        if (!self)
            return;
        self->m_display->applyFit(fit);
        // A fit changes the percentage without the popover knowing, so the new value is pushed to
        // it.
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
    // Closing deletes the popover and, as its child, the options view.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->showRelativeTo(anchor ? anchor : (m_displayButton ? static_cast<QWidget*>(m_displayButton) : this));
    return options;
}

namespace {
using Check = std::function<bool(EditorViewController&, MenuCommand&)>;
using Run = std::function<void(EditorViewController&, const MenuCommand&)>;
// One menu command: check tells whether it is enabled and may set its check mark, run carries it
// out.
struct MenuHandler {
    Check check;
    Run run;
};

// Maps action names to handlers. The names, colon included, must match MenuCommand::action
// exactly. The table is built on the first call and shared by all editors, so handlers take the
// editor as an argument and capture none.
const QHash<QString, MenuHandler>& menuHandlers()
{
    // Enabled only while a document is present, despite the name.
    auto always = [](EditorViewController& e, MenuCommand&) { return !e.document().isNull(); };
    // Captured by value below, since the static table outlives this local. The navigation commands
    // that use it ask the page view alone whether they are possible.
    auto page = [](EditorViewController& e) { return e.pageView(); };
    static const QHash<QString, MenuHandler> handlers{
        {QStringLiteral("menuZoomIn:"), {always, [](EditorViewController& e, const MenuCommand&) { e.menuZoomIn(); }}},
        {QStringLiteral("menuZoomOut:"), {always, [](EditorViewController& e, const MenuCommand&) { e.menuZoomOut(); }}},
        {QStringLiteral("menuFitWidth:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              e.display()->applyFit(EditorFit::width);
              e.refreshZoomControls();
          }}},
        {QStringLiteral("menuFitPage:"),
         {always, [](EditorViewController& e, const MenuCommand&) {
              e.display()->applyFit(EditorFit::page);
              e.refreshZoomControls();
          }}},
        {QStringLiteral("menuScrollDirection:"),
         {[](EditorViewController& e, MenuCommand& c) {
              // The tag holds the raw enum value, so the row matching the current direction gets
              // the check mark, even when the command is disabled.
              c.checked = int(e.display()->viewDirection()) == c.tag;
              return !e.document().isNull();
          },
          [](EditorViewController& e, const MenuCommand& c) {
              // A tag that matches no direction is ignored.
              if (auto d = editorDisplayEnumFromRaw<EditorDisplayDirection>(c.tag))
                  e.display()->applyDisplayDirection(*d, true);
          }}},
        {QStringLiteral("menuPageTheme:"),
         {[](EditorViewController& e, MenuCommand& c) {
              c.checked = int(e.display()->pageTheme()) == c.tag;
              return !e.document().isNull();
          },
          [](EditorViewController& e, const MenuCommand& c) {
              if (auto t = editorDisplayEnumFromRaw<EditorPageTheme>(c.tag))
                  e.display()->applyPageTheme(*t, true);
          }}},
        {QStringLiteral("menuDisplayOptions:"),
         {always, [](EditorViewController& e, const MenuCommand&) { e.showDisplayOptions(); }}},
        {QStringLiteral("menuGoBack:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoBack(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goBack(); }}},
        {QStringLiteral("menuGoForward:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoForward(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goForward(); }}},
        {QStringLiteral("menuPreviousPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToPreviousPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToPreviousPage(); }}},
        {QStringLiteral("menuNextPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToNextPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToNextPage(); }}},
        {QStringLiteral("menuFirstPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToFirstPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToFirstPage(); }}},
        {QStringLiteral("menuLastPage:"),
         {[page](EditorViewController& e, MenuCommand&) { return page(e)->canGoToLastPage(); },
          [page](EditorViewController& e, const MenuCommand&) { page(e)->goToLastPage(); }}},
    };
    return handlers;
}
} // namespace

// An unknown action is reported as disabled. The command is not const because the check may set
// its checked flag.
bool EditorViewController::validateMenuCommand(MenuCommand& command)
{
    const auto it = menuHandlers().constFind(command.action);
    return it != menuHandlers().constEnd() && it->check(*this, command);
}

// The result tells whether the action is known, not whether it changed something: a theme command
// with an unusable tag still returns true. The check is not run here, so callers that care must
// validate first.
bool EditorViewController::performMenuCommand(const MenuCommand& command)
{
    const auto it = menuHandlers().constFind(command.action);
    if (it == menuHandlers().constEnd())
        return false;
    it->run(*this, command);
    return true;
}

bool EditorViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pageView->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // Touchpads report pixels, which are passed on as they are. Otherwise the angle
                // counts 120 per wheel notch, so 240 becomes 2 steps.
                const bool precise = !wheel->pixelDelta().isNull();
                const double delta = precise ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0;
                m_display->zoomByCommandScroll(delta, precise, wheel->inverted(), wheel->position());
                // Consumes the event, or the pages would scroll while they zoom. A wheel turn
                // without Ctrl falls through and scrolls normally.
                return true;
            }
        } else if (event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            // Only pinch zoom is taken; other native gestures go on to the page view.
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                m_display->magnify(gesture->value(), gesture->position());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditorViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs after the base class has handled the new size. The controls are refreshed last, so they
    // show the zoom left by both calls.
    m_display->keepZoomOnResize();
    m_display->applyZoomLimits();
    refreshZoomControls();
}

} // namespace davu
