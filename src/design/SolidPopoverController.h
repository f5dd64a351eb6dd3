#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QSize>

namespace davu {

class SolidPopover;

// The base of popovers whose content sits on an opaque palette surface. It
// builds the root view, asks the subclass for the content and keeps the
// popover sized to the content.
class SolidPopoverController : public QObject {
public:
    explicit SolidPopoverController(QObject* parent = nullptr);
    ~SolidPopoverController() override;

    // Fills the container; called once, when the view is built.
    virtual void buildContent(QWidget* container);

    QWidget* view();
    QWidget* contentContainer() const { return m_container; }
    SolidPopover* popover() const { return m_popover; }
    void setPopover(SolidPopover* popover) { m_popover = popover; }
    QSize preferredContentSize() const { return m_preferred; }

    // After a layout pass: follow the content's fitting size while shown.
    void viewDidLayout();

private:
    void loadView();

    QWidget* m_container;
    QPointer<QWidget> m_view;
    QPointer<SolidPopover> m_popover;
    QSize m_preferred;
    bool m_built = false;
};

// A transient popover window that closes on a click outside it; it shows its
// controller's view below an anchor view.
class SolidPopover : public QFrame {
public:
    explicit SolidPopover(SolidPopoverController* controller, QWidget* parent = nullptr);
    ~SolidPopover() override;
    SolidPopoverController* contentViewController() const { return m_controller; }
    void showRelativeTo(QWidget* anchor);
    // Applies the controller's preferred content size.
    void followContentSize();

private:
    QPointer<SolidPopoverController> m_controller;
};

} // namespace davu
