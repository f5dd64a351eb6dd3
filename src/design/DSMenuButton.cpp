/*
 * Shows one item of a list and lets the user pick another from a popup menu. A click runs
 * openMenu, which builds a new menu from m_items; a triggered entry goes back through select,
 * which updates the index, label and accessible name before calling onSelect. Callbacks that can
 * outlive the button hold a QPointer and do nothing once it is gone.
 */
#include "design/DSMenuButton.h"

#include "design/DSFont.h"
#include "design/DSStackView.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/WidgetText.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>

namespace davu {

DSMenuButton::DSMenuButton(const QStringList& items, int selectedIndex, std::function<void(int)> onSelectHandler, QWidget* parent)
    : ChromeHoverButton(QString(), [] {}, parent), m_label(new DSLabel), m_chevron(new VexaIconView)
{
    m_label->setFont(DSFont::system(13, QFont::Medium));
    m_label->setTextColor(DSPalette::textPrimary());
    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_items = items;
    // Keeps the index inside the list: 5 with three items becomes 2, and an empty list gives 0. In
    // the empty case index 0 is still not a valid item, hence the size check before the label text
    // is read.
    m_selectedIndex = std::clamp(selectedIndex, 0, std::max<int>(int(items.size()) - 1, 0));
    onSelect = std::move(onSelectHandler);
    layer().setCornerRadius(8);
    layer().setBorderWidth(1);
    m_chevron->setImage(systemSymbolImage(QStringLiteral("chevron.down"), 9, SystemIcons::Weight::semibold));
    m_chevron->setFixedSize(10, 10);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 9, 0);
    row->setSpacing(6);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addWidget(makeSpacer(), 1);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    setFixedHeight(32);
    QPointer<DSMenuButton> weak(this);
    // The base class was constructed with an empty action; the real one is installed here, where
    // it can hold a guarded pointer to the button.
    replaceAction([weak] {
        if (weak)
            weak->openMenu();
    });
    const QString current = m_selectedIndex < m_items.size() ? m_items[m_selectedIndex] : QString();
    m_label->setText(current);
    setAccessibleName(current);
    refreshLook();
    collapseHitTesting();
}

int DSMenuButton::fittingWidth() const
{
    // Measured in the label's own font, so the result holds only while that font stays. With a
    // widest item of 80 the sum is 10 + 80 + 1 + 12 + 10 + 9 = 122.
    const QFontMetrics metrics(m_label->font());
    int widest = 0;
    for (const QString& item : m_items)
        widest = std::max(widest, metrics.horizontalAdvance(item));
    const QMargins margins = layout()->contentsMargins();
    // Label, spacer and chevron with the row's two gaps; one spare pixel for rounding.
    return margins.left() + widest + 1 + 2 * layout()->spacing() + m_chevron->width() + margins.right();
}

void DSMenuButton::refreshLook()
{
    layer().setBackgroundColor(resolvedCGColor(this, isHovering() ? DSPalette::hover() : DSPalette::surface()));
    layer().setBorderColor(resolvedCGColor(this, DSPalette::border()));
    m_label->setTextColor(DSPalette::textPrimary());
    m_chevron->setTintColor(DSPalette::textSecondary());
    m_chevron->update();
    setViewAlpha(this, isEnabled() ? 1.0 : 0.45);
}

void DSMenuButton::select(int index, bool notify)
{
    // An index outside the list leaves the current choice as it is and reports nothing.
    if (index < 0 || index >= m_items.size())
        return;
    m_selectedIndex = index;
    m_label->setText(m_items[index]);
    setAccessibleName(m_items[index]);
    // Runs last, so a handler that reads selectedIndex() sees the new choice. Picking the current
    // item again is reported too.
    if (notify && onSelect)
        onSelect(index);
}

QMenu* DSMenuButton::buildMenu()
{
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed, so callers must not keep the pointer beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<DSMenuButton> weak(this);
    for (int i = 0; i < m_items.size(); ++i) {
        QAction* action = menu->addAction(mnemonicSafe(m_items[i]));
        action->setCheckable(true);
        action->setChecked(i == m_selectedIndex);
        action->setData(i);
        QObject::connect(action, &QAction::triggered, menu, [weak, i] {
            if (weak)
                weak->select(i, true);
        });
    }
    return menu;
}

void DSMenuButton::openMenu()
{
    QMenu* menu = buildMenu();
    const QList<QAction*> actions = menu->actions();
    // With no items there is no action to align, and the menu simply opens at the button's top
    // left corner. popup returns at once; the choice arrives later through the action's triggered
    // signal.
    QAction* at = m_selectedIndex < actions.size() ? actions[m_selectedIndex] : nullptr;
    // The current choice opens over the button.
    menu->popup(mapToGlobal(QPoint(0, 0)), at);
}

} // namespace davu
