/*
 * Hosts a controller's content in a popup window and keeps the popup's size in step with it. The
 * controller creates its root view at once but fills it on the first view() call, which
 * SolidPopover makes when it is constructed. Later layout passes of the root view come back
 * through viewDidLayout, which updates the preferred size and has the popover apply it. The view
 * moves into the popover while shown and is handed back when the popover is destroyed, so one
 * controller can serve several showings.
 */
#include "design/SolidPopoverController.h"

#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace davu {
namespace {

// Reports layout passes of the root view to its controller.
class RootView : public DSLayerView {
public:
    explicit RootView(SolidPopoverController* controller) : m_controller(controller) {}

protected:
    bool event(QEvent* e) override
    {
        // The base class handles the event first, so the controller measures after that work is
        // done.
        const bool r = DSLayerView::event(e);
        if ((e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize) && m_controller)
            m_controller->viewDidLayout();
        return r;
    }

private:
    QPointer<SolidPopoverController> m_controller;
};

} // namespace

SolidPopoverController::SolidPopoverController(QObject* parent)
    : QObject(parent), m_container(new QWidget), m_view(new RootView(this))
{
    // The root view owns the container from the start, built or not.
    m_container->setParent(m_view);
}

// The weak pointer is null if the view was already destroyed, and a view with a parent is left to
// that parent, so it is not deleted twice.
SolidPopoverController::~SolidPopoverController()
{
    // A view shown in a popover belongs to it; one never shown, to us.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void SolidPopoverController::buildContent(QWidget*) {}

QWidget* SolidPopoverController::view()
{
    if (!m_built)
        loadView();
    return m_view;
}

void SolidPopoverController::loadView()
{
    QWidget* root = m_view;
    ThemeCenter::shared().registerView(root, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::surface()); });
    auto* lay = new QVBoxLayout(root);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_container);
    // Set before buildContent, so a subclass that calls view() while filling the container gets
    // the root view instead of starting a second build.
    m_built = true;
    buildContent(m_container);
    const QSize fitting = root->sizeHint();
    m_preferred = QSize(fitting.width() + 26, fitting.height() + 26);
}

void SolidPopoverController::viewDidLayout()
{
    if (!m_popover || !m_view)
        return;
    const QSize fitting = m_view->sizeHint();
    // Sizes are whole pixels, so a difference of one already counts. Storing the new size before
    // resizing ends the cycle: the resize triggers another layout pass, which then finds nothing
    // changed.
    if (std::abs(fitting.width() - m_preferred.width()) > 0.5 || std::abs(fitting.height() - m_preferred.height()) > 0.5) {
        m_preferred = fitting;
        m_popover->followContentSize();
    }
}

SolidPopover::SolidPopover(SolidPopoverController* controller, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_controller(controller)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(controller->view());
    // The controller must know its popover before viewDidLayout has any effect.
    controller->setPopover(this);
    followContentSize();
}

SolidPopover::~SolidPopover()
{
    // The controller keeps its view for a later showing.
    if (m_controller && m_controller->view()->parent() == this)
        m_controller->view()->setParent(nullptr);
}

void SolidPopover::followContentSize()
{
    if (m_controller)
        resize(m_controller->preferredContentSize());
}

void SolidPopover::showRelativeTo(QWidget* anchor)
{
    QPoint at;
    if (anchor) {
        const QPoint bottomLeft = anchor->mapToGlobal(QPoint(0, anchor->height()));
        // Centres the popover under the anchor with a gap of 4: for an anchor 100 wide at x 300
        // and a popover 200 wide, x is 300 + (100 - 200) / 2 = 250.
        at = QPoint(bottomLeft.x() + (anchor->width() - width()) / 2, bottomLeft.y() + 4);
        if (const QScreen* screen = anchor->screen()) {
            const QRect area = screen->availableGeometry();
            // The inner max keeps the upper bound from falling below the lower one when the
            // popover is wider than the screen, which std::clamp requires.
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        }
    }
    move(at);
    show();
}

} // namespace davu
