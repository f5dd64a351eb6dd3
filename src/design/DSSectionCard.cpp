/*
 * Builds a rounded card around a vertical stack, with an optional caption row as the stack's first
 * entry. Fill and border colours are applied through a callback registered with ThemeCenter, while
 * the border width is settled once in the constructor. The label helpers return labels without a
 * parent, which the caller places.
 */
#include "design/DSSectionCard.h"

#include "design/DSFont.h"
#include "design/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace davu {

DSSectionCard::DSSectionCard(const Options& options, QWidget* parent)
    : DSLayerView(parent), m_stack(new DSStackView(DSStackView::Orientation::vertical))
{
    // These names bind by position, so they must follow the field order of Options. Swapping
    // subtle and bordered there would still compile, as both are bool.
    const auto& [title, accessory, subtle, bordered, inset, spacing] = options;
    layer().setCornerRadius(12);
    layer().setBorderWidth(bordered && !subtle ? 1 : 0);
    // The flag is copied into the callback, which must not depend on the options reference after
    // construction.
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"), [subtle = options.subtle](QWidget* v) {
        static_cast<DSSectionCard*>(v)->applyTheme(subtle);
    });
    m_stack->setSpacing(int(std::lround(spacing)));
    m_stack->setAlignment(DSStackView::Alignment::leading);
    auto* lay = new QVBoxLayout(this);
    // Rounded to whole pixels for the layout: an inset of 12.5 becomes 13.
    const int i = int(std::lround(inset));
    lay->setContentsMargins(i, i, i, i);
    lay->addWidget(m_stack);
    // Tests whether a title was given, not its length, so an empty string still creates the row.
    if (title || accessory) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        if (title) {
            m_titleLabel = makeCaptionLabel(*title);
            rowLayout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
        }
        // Added even without a title, so that a lone accessory still sits at the right end.
        rowLayout->addWidget(makeSpacer(), 1);
        if (accessory)
            rowLayout->addWidget(accessory, 0, Qt::AlignVCenter);
        row->setMinimumHeight(20);
        m_captionRow = row;
        addFullWidthArrangedSubview(row, m_stack);
    }
}

void DSSectionCard::applyTheme(bool subtle)
{
    layer().setBackgroundColor((subtle ? DSPalette::subtleBackground() : DSPalette::surface()).current());
    layer().setBorderColor(DSPalette::border().current());
}

void addFullWidthArrangedSubview(QWidget* view, DSStackView* stack)
{
    if (!view || !stack)
        return;
    // Spans the stack's width, which the caption row needs for its spacer to have room to push the
    // accessory right.
    stack->addSpanningArrangedSubview(view);
}

DSLabel* makeCaptionLabel(const QString& text)
{
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(11.5, QFont::DemiBold));
    label->setTextColor(DSPalette::textTertiary());
    label->setLineBreak(DSLabel::LineBreak::truncateTail);
    return label;
}

DSLabel* makeMonospacedLabel(const QString& text, qreal size, QFont::Weight weight)
{
    auto* label = new DSLabel(text);
    label->setTextColor(DSPalette::textPrimary());
    label->setLineBreak(DSLabel::LineBreak::truncateTail);
    label->setFont(DSFont::monospacedDigit(size, weight));
    return label;
}

} // namespace davu
