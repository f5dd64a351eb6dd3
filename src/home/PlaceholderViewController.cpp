/*
 * Lays out a symbol, a title and a message as one column in the middle of the page. Equal
 * stretches above and below the column centre it vertically, and each item is centred horizontally
 * by its own alignment. Everything is built in the constructor; the stored strings serve the
 * getters.
 */
#include "home/PlaceholderViewController.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/VexaIconView.h"

#include <QVBoxLayout>

namespace davu {

PlaceholderViewController::PlaceholderViewController(const QString& symbol, const QString& titleText,
                                                     const QString& message, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_title(titleText), m_message(message)
{
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    auto* icon = new VexaIconView;
    icon->setImage(systemSymbolImage(symbol, 40));
    icon->setTintColor(DSPalette::textTertiary());
    icon->setFixedSize(48, 48);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new DSLabel(titleText);
    title->setFont(DSFont::system(18, QFont::DemiBold));
    title->setTextColor(DSPalette::textPrimary());
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* text = new DSLabel(message);
    text->setFont(DSFont::system(13));
    text->setTextColor(DSPalette::textSecondary());
    // Wrapping works together with the limits below: a long message breaks within 360 pixels and
    // shows at most three lines, rather than stretching across the page.
    text->setLineBreak(DSLabel::LineBreak::wrap);
    text->setMaximumLines(3);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(360);
    column->addWidget(text, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
}

} // namespace davu
