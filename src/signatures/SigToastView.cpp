/*
 * Builds a toast as a child of its host, keeps it centred near the bottom through an event filter
 * on the host, and removes it again. The timer, the action button and a later show on the same
 * host all end in dismiss, whose flag decides whether the expiry closure runs. The toast deletes
 * itself, so a caller must not keep the returned raw pointer beyond its end.
 */
#include "signatures/SigToastView.h"

#include "design/ClosureButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/Theme.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>

namespace davu {

SigToastView::SigToastView(QWidget* host, std::function<void()> onExpire)
    : DSLayerView(host), m_onExpire(std::move(onExpire))
{
    m_timer.setSingleShot(true);
}

SigToastView* SigToastView::show(QWidget* host, const QString& message, const std::optional<QString>& actionTitle,
                                 std::function<void()> action, std::function<void()> onExpire, qreal bottomInset,
                                 double durationSeconds)
{
    // Without a host neither closure is ever run.
    if (!host)
        return nullptr;
    // A replaced toast ends now, as if it had expired.
    for (SigToastView* old : host->findChildren<SigToastView*>(Qt::FindDirectChildrenOnly))
        old->dismiss(true);

    auto* toast = new SigToastView(host, std::move(onExpire));
    toast->m_bottomInset = bottomInset;
    toast->layer().setCornerRadius(10);
    ThemeCenter::shared().registerView(toast, QStringLiteral("hud"), [](QWidget* v) {
        static_cast<SigToastView*>(v)->layer().setBackgroundColor(resolvedCGColor(v, DSPalette::inverseBackground()));
    });

    auto* row = new QHBoxLayout(toast);
    row->setContentsMargins(14, 8, 12, 8);
    row->setSpacing(14);
    toast->m_label = new DSLabel(message);
    toast->m_label->setFont(DSFont::system(12.5, QFont::Medium));
    toast->m_label->setTextColor(DSColor::fixed(Qt::white));
    toast->m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    row->addWidget(toast->m_label, 0, Qt::AlignVCenter);

    if (actionTitle) {
        QPointer<SigToastView> weak(toast);
        toast->m_button = new ClosureButton(*actionTitle, [weak, action = std::move(action)] {
            if (!weak)
                return;
            // Dismissing first drops the expiry and detaches the toast. An action that shows a new
            // toast on the same host would otherwise find this one and run its expiry too.
            // Deletion is deferred, so the captured action is still there to call.
            weak->dismiss(false);
            if (action)
                action();
        });
        toast->m_button->setFlat(true);
        toast->m_button->setFont(DSFont::system(12.5, QFont::DemiBold));
        toast->m_button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
                                           .arg(QColor::fromRgbF(0.616f, 0.714f, 1.0f).name()));
        toast->m_button->setCursor(Qt::PointingHandCursor);
        row->addWidget(toast->m_button, 0, Qt::AlignVCenter);
    }

    host->installEventFilter(toast);
    toast->place();
    // The static show hides the inherited one, hence the qualified call.
    toast->QWidget::show();
    toast->raise();

    // Screen readers hear the message as an alert.
    toast->setAccessibleName(message);
    QAccessibleEvent alert(toast, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);

    QPointer<SigToastView> weak(toast);
    QObject::connect(&toast->m_timer, &QTimer::timeout, toast, [weak] {
        if (weak)
            weak->dismiss(true);
    });
    // Fractions of a millisecond are cut off; 2.5 seconds become 2500.
    toast->m_timer.start(int(durationSeconds * 1000));
    return toast;
}

void SigToastView::dismiss(bool runExpiry)
{
    m_timer.stop();
    // The closure is taken out and the member cleared before the call, so a dismiss from inside
    // the expiry, for instance through a new toast, can't run it again.
    std::function<void()> expire = std::move(m_onExpire);
    m_onExpire = nullptr;
    if (runExpiry && expire)
        expire();
    // Such a nested dismiss may have detached the toast already, so the parent can be null here.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    // Detaching at once keeps the next show from finding this toast while its deletion is pending.
    setParent(nullptr);
    deleteLater();
}

void SigToastView::place()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    adjustSize();
    const QSize size = sizeHint();
    // For a host of 800 × 600, a toast of 300 × 36 and an inset of 20, the position is (250, 544).
    move((host->width() - size.width()) / 2, int(host->height() - m_bottomInset - size.height()));
    resize(size);
}

bool SigToastView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only observed; returning true would keep the resize from the host.
    return false;
}

} // namespace davu
