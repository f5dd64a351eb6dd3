#include "pageedit/InlineEditStyleBar.h"

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace davu {

InlineEditStyleBar::InlineEditStyleBar(const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), m_font(font), m_color(color)
{
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    m_family = new QFontComboBox(this);
    m_family->setMaximumWidth(170);
    m_size = new QDoubleSpinBox(this);
    m_size->setRange(4, 200);
    m_size->setDecimals(1);
    m_size->setSuffix(QStringLiteral(" pt"));
    auto toggle = [this](const QString& text) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_bold = toggle(QStringLiteral("B"));
    m_italic = toggle(QStringLiteral("I"));
    m_colorButton = new QToolButton(this);
    m_colorButton->setFocusPolicy(Qt::NoFocus);
    auto action = [this](const QString& text, std::function<void()> InlineEditStyleBar::*slot) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, slot] {
            if (this->*slot)
                (this->*slot)();
        });
        return button;
    };
    for (QWidget* w : std::initializer_list<QWidget*>{m_family, m_size, m_bold, m_italic, m_colorButton})
        layout->addWidget(w);
    layout->addWidget(action(tr("Delete"), &InlineEditStyleBar::onDelete));
    layout->addWidget(action(tr("Cancel"), &InlineEditStyleBar::onCancel));
    layout->addWidget(action(tr("Done"), &InlineEditStyleBar::onDone));
    setStyle(font, color);
    connect(m_family, &QFontComboBox::currentFontChanged, this, [this] { changed(); });
    connect(m_size, &QDoubleSpinBox::valueChanged, this, [this] { changed(); });
    connect(m_bold, &QToolButton::toggled, this, [this] { changed(); });
    connect(m_italic, &QToolButton::toggled, this, [this] { changed(); });
    connect(m_colorButton, &QToolButton::clicked, this, [this] { showColor(); });
}

void InlineEditStyleBar::setStyle(const QFont& font, const QColor& color)
{
    m_updating = true;
    m_font = font;
    m_color = color.isValid() ? color : QColor(Qt::black);
    m_family->setCurrentFont(QFont(font.family()));
    m_size->setValue(font.pointSizeF() > 0 ? font.pointSizeF() : 12);
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    QPixmap swatch(14, 14);
    swatch.fill(m_color);
    m_colorButton->setIcon(QIcon(swatch));
    m_updating = false;
}

void InlineEditStyleBar::changed()
{
    if (m_updating)
        return;
    QFont font(m_family->currentFont().family());
    font.setPointSizeF(m_size->value());
    font.setBold(m_bold->isChecked());
    font.setItalic(m_italic->isChecked());
    m_font = font;
    if (onStyleChanged)
        onStyleChanged();
}

void InlineEditStyleBar::showColor()
{
    const QColor chosen = QColorDialog::getColor(m_color, window());
    if (!chosen.isValid())
        return;
    setStyle(m_font, chosen);
    if (onStyleChanged)
        onStyleChanged();
}

} // namespace davu
