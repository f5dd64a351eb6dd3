/*
 * Builds a row whose text and switch share one action. A left click released on the text column
 * runs its closure, which calls tapped(), and that flips the switch if it is enabled; clicks on
 * the switch go straight to it. The caller's onChange is handed to the switch, so the row keeps no
 * on/off state of its own.
 */
#include "design/DSToggleRow.h"

#include "design/DSFont.h"
#include "design/DSStackView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace davu {
namespace {

// The text column: a click anywhere on it runs its closure.
class TapColumn : public QWidget {
public:
    std::function<void()> onTap;

protected:
    // Taking the press makes this widget receive the matching release too, even when the pointer
    // has left the column by then.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the column does nothing, so a click can be cancelled by dragging off
        // the text.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        event->accept();
    }
};

} // namespace

DSToggleRow::DSToggleRow(const QString& title, const std::optional<QString>& subtitle, bool isOn, bool switchLeading,
                         std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent), m_toggle(new DSToggle(isOn, title)), m_title(new DSLabel(title))
{
    m_toggle->onChange = std::move(onChange);
    m_title->setFont(DSFont::system(13, QFont::Medium));
    m_title->setTextColor(DSPalette::textPrimary());
    m_title->setLineBreak(DSLabel::LineBreak::truncateTail);
    auto* column = new TapColumn;
    auto* colLayout = new QVBoxLayout(column);
    colLayout->setContentsMargins(0, 0, 0, 0);
    colLayout->setSpacing(2);
    colLayout->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new DSLabel(*subtitle);
        m_subtitle->setFont(DSFont::system(11.5));
        m_subtitle->setTextColor(DSPalette::textTertiary());
        m_subtitle->setLineBreak(DSLabel::LineBreak::wrap);
        colLayout->addWidget(m_subtitle);
    }
    // The labels let the mouse through, so the column gets the whole click. This has to follow the
    // addWidget calls, because the search finds just the children the column has by now.
    for (QWidget* label : column->findChildren<QWidget*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<DSToggleRow> weak(this);
    column->onTap = [weak] {
        if (weak)
            weak->tapped();
    };
    m_column = column;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (switchLeading) {
        row->addWidget(m_toggle, 0, Qt::AlignVCenter);
        row->addWidget(column, 1, Qt::AlignVCenter);
    } else {
        // The spacer takes the spare width and pushes the switch to the far end; with a leading
        // switch spacer() stays null.
        m_spacer = makeSpacer();
        row->addWidget(column, 0, Qt::AlignVCenter);
        row->addWidget(m_spacer, 1);
        row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    }
}

void DSToggleRow::tapped()
{
    // The check is made here so that the text goes dead together with a disabled switch.
    if (m_toggle->isEnabled())
        m_toggle->toggle();
}

} // namespace davu
