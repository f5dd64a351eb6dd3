/*
 * Runs a dialog whose content view outlives the panel that shows it. view builds the content once,
 * makePanel wraps it in a SheetPanel, and runModal or present puts that on screen. Buttons, Esc
 * and window closing lead to finish, which records the first response. In a modal run finish only
 * ends the loop and runModal cleans up; for a presented sheet finish does the cleanup itself.
 * Either way the view is detached before its panel is deleted.
 */
#include "design/DSSheetController.h"

#include "design/ChromeIconButton.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DesignIcons.h"
#include "design/DesignTexts.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace davu {

// The labels and stacks exist from here on, before any layout does, so their accessors and
// setSubtitle work on a sheet that has not been built yet.
DSSheetController::DSSheetController(const QString& title, const std::optional<QString>& subtitle,
                                     const std::optional<QString>& iconID, qreal width, bool closeable, QObject* parent)
    : QObject(parent), m_sheetTitle(title),
      m_iconID(iconID),
      m_sheetWidth(width),
      m_closeable(closeable),
      m_body(new DSStackView(DSStackView::Orientation::vertical)),
      m_footerLeft(new DSStackView(DSStackView::Orientation::horizontal)),
      m_footerRight(new DSStackView(DSStackView::Orientation::horizontal)),
      m_titleLabel(new DSLabel(title)),
      m_subtitleLabel(new DSLabel),
      m_view(new DSFlippedView)
{
    // The root view owns every part from the start, so nothing is deleted by
    // hand whether or not the view is ever built.
    for (QWidget* part : std::initializer_list<QWidget*>{m_body, m_footerLeft, m_footerRight, m_titleLabel, m_subtitleLabel})
        part->setParent(m_view);
    m_subtitleLabel->setFont(DSFont::system(12));
    m_subtitleLabel->setTextColor(DSPalette::textSecondary());
    m_titleLabel->setFont(DSFont::system(16, QFont::Bold));
    m_titleLabel->setTextColor(DSPalette::textPrimary());
    setSubtitle(subtitle);
}

DSSheetController::~DSSheetController()
{
    // The panel would delete the view as its child, so the view is taken out first. It then has no
    // parent and is deleted by the last check below.
    if (m_presentedPanel)
        detachView();
    delete m_presentedPanel.data();
    // A view shown in a window belongs to it; one never shown, to us.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

// These hooks may stay empty: a subclass that overrides none of them gets a header-only sheet,
// since loadView drops a footer with nothing in it.
void DSSheetController::buildBody(DSStackView*) {}
void DSSheetController::buildFooter(DSStackView*, DSStackView*) {}
void DSSheetController::didPresent() {}

void DSSheetController::setSubtitle(const std::optional<QString>& subtitle)
{
    m_subtitle = subtitle;
    updateSubtitle();
}

void DSSheetController::updateSubtitle()
{
    const QString text = m_subtitle.value_or(QString());
    m_subtitleLabel->setText(text);
    // A hidden label takes no room in the layout, so an absent subtitle and an empty one both
    // leave just the title.
    m_subtitleLabel->setVisible(!text.isEmpty());
}

QWidget* DSSheetController::view()
{
    if (!m_viewBuilt)
        loadView();
    return m_view;
}

// Lays out header, body and footer from top to bottom. m_viewBuilt is set only at the end, so
// buildBody and buildFooter must not call view: it would start building again. They should use the
// stacks they are given.
void DSSheetController::loadView()
{
    auto* root = static_cast<DSFlippedView*>(m_view.data());
    ThemeCenter::shared().registerView(root, QStringLiteral("bg"), [](QWidget* v) {
        static_cast<DSFlippedView*>(v)->layer().setBackgroundColor(DSPalette::surface().current());
    });
    root->setFixedWidth(int(std::lround(m_sheetWidth)));
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 14, 0);
    header->setSpacing(12);
    if (m_iconID)
        header->addWidget(new DSIconTile(*m_iconID, DSPalette::subtleBackground(), 34), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->setContentsMargins(0, 0, 0, 0);
    m_titleLabel->setLineBreak(DSLabel::LineBreak::truncateTail);
    titles->addWidget(m_titleLabel, 0, Qt::AlignLeft);
    titles->addWidget(m_subtitleLabel, 0, Qt::AlignLeft);
    m_titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    header->addLayout(titles, 0);
    header->addStretch(1);
    if (m_closeable) {
        // The button's callback holds a guarded pointer, so a click that arrives after the
        // controller is gone does nothing.
        QPointer<DSSheetController> weak(this);
        m_closeButton = new ChromeIconButton(QString(), [weak] {
            if (weak)
                weak->finish(responseCancel);
        });
        IconImage close = iconImageForID(QStringLiteral("ui-close"));
        if (close)
            m_closeButton->setImage(close.withSize(QSizeF(24, 24)).withTemplate(true));
        m_closeButton->setContentTintColor(DSPalette::iconTint());
        m_closeButton->setToolTip(designtexts::commonClose());
        m_closeButton->setAccessibleName(designtexts::commonClose());
        m_closeButton->layer().setCornerRadius(7);
        m_closeButton->setFixedSize(30, 30);
        m_closeButton->refreshLook();
        header->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);
    column->addSpacing(16);

    // Body
    m_body->setSpacing(14);
    // Must come before buildBody, because DSStackView applies its alignment at the moment a member
    // is inserted.
    m_body->setAlignment(DSStackView::Alignment::leading);
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(20, 0, 20, 0);
    bodyRow->addWidget(m_body);
    column->addLayout(bodyRow);

    m_footerLeft->setSpacing(8);
    m_footerRight->setSpacing(8);
    buildBody(m_body);
    buildFooter(m_footerLeft, m_footerRight);

    // Only after both hooks have run is it known whether the sheet has a footer. Without one, the
    // unused stacks are deleted and their pointers cleared, so footerLeft, footerRight and
    // footerContainer return null from then on.
    if (m_footerLeft->arrangedSubviews().isEmpty() && m_footerRight->arrangedSubviews().isEmpty()) {
        column->addSpacing(20);
        delete m_footerLeft;
        delete m_footerRight;
        m_footerLeft = m_footerRight = nullptr;
    } else {
        column->addSpacing(18);
        m_footerContainer = new QWidget;
        auto* fc = new QVBoxLayout(m_footerContainer);
        fc->setContentsMargins(0, 0, 0, 0);
        fc->setSpacing(0);
        auto* divider = new DSLayerView;
        divider->setFixedHeight(1);
        ThemeCenter::shared().registerView(divider, QStringLiteral("bg"), [](QWidget* v) {
            static_cast<DSLayerView*>(v)->layer().setBackgroundColor(DSPalette::border().current());
        });
        fc->addWidget(divider);
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(20, 12, 20, 16);
        footer->setSpacing(8);
        footer->addWidget(m_footerLeft, 0, Qt::AlignVCenter);
        footer->addStretch(1);
        footer->addWidget(m_footerRight, 0, Qt::AlignVCenter);
        fc->addLayout(footer);
        column->addWidget(m_footerContainer);
    }
    m_viewBuilt = true;
}

SheetPanel::SheetPanel(DSSheetController* controller, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_controller(controller)
{
}

// Does not call QDialog::reject, so Esc alone never closes the panel. The controller decides, and
// finish ends the dialog if it agrees.
void SheetPanel::reject()
{
    if (m_controller)
        m_controller->cancelOperation();
}

void SheetPanel::closeEvent(QCloseEvent* event)
{
    // A window manager's close request counts as Esc; the sheet decides.
    if (m_controller && !m_controller->finishedResponse()) {
        // Ignoring the event keeps the window open until finish takes it down. On a sheet that is
        // not closeable, cancelOperation does nothing and the request has no effect.
        event->ignore();
        m_controller->cancelOperation();
        return;
    }
    QDialog::closeEvent(event);
}

SheetPanel* DSSheetController::makePanel(QWidget* parent)
{
    QWidget* parentWindow = parent ? parent->window() : nullptr;
    // A hidden or minimised parent would leave the sheet nowhere visible to hang, so it is then
    // treated like no parent at all.
    const bool attached = parentWindow && parentWindow->isVisible() && !parentWindow->isMinimized();
    auto* panel = new SheetPanel(this, attached ? parentWindow : nullptr);
    panel->setWindowTitle(m_sheetTitle);
    panel->setWindowModality(attached ? Qt::WindowModal : Qt::ApplicationModal);
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(0, 0, 0, 0);
    // Ties the panel to its layout's size hint, so it follows the content when, for example, the
    // subtitle appears or disappears.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    QWidget* v = view();
    lay->addWidget(v);
    panel->adjustSize();
    const QSize size = panel->sizeHint();
    if (attached) {
        // Like a sheet: centred across the parent, just under its top edge.
        const QRect pg = parentWindow->geometry();
        // With a parent at x 100 that is 1000 wide and a sheet 400 wide, the left edge is 100 +
        // (1000 - 400) / 2 = 400.
        panel->move(pg.x() + (pg.width() - size.width()) / 2, pg.y());
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The fixed rectangle stands in when there is no primary screen, so the centring below
        // still has an area to work with.
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        panel->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    return panel;
}

// Makes the view parentless so that deleting the panel does not delete it too. It is hidden first;
// a view that has no parent is left as it is.
void DSSheetController::detachView()
{
    if (m_view && m_view->parent()) {
        m_view->hide();
        m_view->setParent(nullptr);
    }
}

int DSSheetController::runModal(QWidget* parent)
{
    SheetPanel* panel = makePanel(parent);
    m_modalPanel = panel;
    // Clears the previous run's response. This has to happen before show and didPresent, since a
    // finish called from either must be kept for the check below.
    m_finishedResponse.reset();
    panel->show();
    didPresent();
    int response;
    if (m_finishedResponse) {
        response = *m_finishedResponse; // finished while being presented
    } else {
        // Tells finish that there is a loop to end. exec then returns the response that finish
        // passed to done.
        m_loopRunning = true;
        response = panel->exec();
        m_loopRunning = false;
    }
    panel->hide();
    // Must precede the delete, which would otherwise take the view along with the panel.
    detachView();
    delete panel;
    m_modalPanel = nullptr;
    // Runs after the panel is gone, so a handler can open another window without this one in the
    // way.
    if (onDismiss)
        onDismiss(response);
    return response;
}

void DSSheetController::present(QWidget* parent)
{
    SheetPanel* panel = makePanel(parent);
    m_presentedPanel = panel;
    // Without the reset, a response left from an earlier run would make finish return at once and
    // the sheet could not be ended.
    m_finishedResponse.reset();
    panel->open();
    didPresent();
}

void DSSheetController::finish(int response)
{
    // The first response wins: after finish(responseOK), a late Esc reaches finish(responseCancel)
    // and is dropped here.
    if (m_finishedResponse)
        return;
    m_finishedResponse = response;
    if (m_modalPanel) {
        // Before the loop starts, for instance in didPresent, there is nothing to end; runModal
        // finds the recorded response and skips exec.
        if (m_loopRunning)
            m_modalPanel->done(response);
        return; // runModal tidies up and reports
    }
    // For a presented sheet the handler runs while the panel is still up. The steps below use the
    // controller, so the handler must not delete it.
    if (onDismiss)
        onDismiss(response);
    if (m_presentedPanel) {
        QDialog* panel = m_presentedPanel;
        // Cleared before the teardown so that the destructor and later calls no longer see this
        // panel.
        m_presentedPanel = nullptr;
        panel->hide();
        detachView();
        // Deletion waits for the event loop because finish may have been called by a button inside
        // this very panel.
        panel->deleteLater();
    }
}

void DSSheetController::cancelOperation()
{
    if (m_closeable)
        finish(responseCancel);
}

} // namespace davu
