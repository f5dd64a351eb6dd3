/*
 * Builds a row of controls that turns clicks into callbacks and mirrors the style it is given.
 * Button presses go straight to the owner's std::function members, while the font menu and the
 * colour well pass through fontChanged and colorChanged. showStyle is the way back: it sets the
 * controls without calling out. A size step leaves the label untouched until the owner answers
 * with showStyle, whereas a picked colour shows in the well at once.
 */
#include "pageedit/InlineEditStyleBar.h"

#include "design/DSButton.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "pageedit/InlineBarButton.h"
#include "strings/Strings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <cmath>

namespace davu {

namespace {

// Built on first use and kept until the program ends, so callers may hold the reference.
const DSColor& dangerRed()
{
    static const DSColor red = DSColor::fixed(QColor::fromRgbF(0.898f, 0.282f, 0.302f, 1));
    return red;
}

} // namespace

InlineEditStyleBar::InlineEditStyleBar(QWidget* parent) : DSLayerView(parent)
{
    build();
}

void InlineEditStyleBar::build()
{
    layer().setCornerRadius(10);
    layer().setBorderWidth(1);
    layer().setShadowColor(Qt::black);
    layer().setShadowOpacity(0.22);
    layer().setShadowRadius(11);
    layer().setShadowOffset(QPointF(0, 6));
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::surface()); });
    ThemeCenter::shared().registerView(this, QStringLiteral("border"), [](QWidget* v) {
        if (ViewLayer* l = layerOf(v))
            l->setBorderColor(resolvedCGColor(v, DSPalette::border()));
    });

    QPointer<InlineEditStyleBar> self(this);
    // Holds a pointer to the member, not a copy of the function, so a callback assigned after
    // construction is found at click time and an empty one is skipped. The QPointer turns null
    // when the bar is destroyed, so a late call does nothing.
    auto call = [self](std::function<void()> InlineEditStyleBar::*slot) {
        return [self, slot] {
            if (self && (self.data()->*slot))
                (self.data()->*slot)();
        };
    };

    m_fontPopup = new QComboBox(this);
    QFont small = m_fontPopup->font();
    small.setPixelSize(12);
    m_fontPopup->setFont(small);
    m_fontPopup->addItems(QFontDatabase::families());
    m_fontPopup->setFixedWidth(140);
    // The menu takes no focus, so the text being edited keeps the keyboard while a font is picked.
    m_fontPopup->setFocusPolicy(Qt::NoFocus);
    // activated fires for a user's choice but not for setCurrentIndex, which is what keeps
    // showStyle silent.
    connect(m_fontPopup, &QComboBox::activated, this, [self](int) {
        if (self)
            self->fontChanged();
    });

    auto* pill = new DSLayerView(this);
    pill->layer().setCornerRadius(7);
    ThemeCenter::shared().registerView(pill, QStringLiteral("pill"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::track()); });
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(0);
    // Makes the same checks at click time as call, with the amount bound in: minus sends -1 and
    // plus sends +1.
    auto step = [self](double by) {
        return [self, by] {
            if (self && self->onSizeStep)
                self->onSizeStep(by);
        };
    };
    m_minus = new InlineBarButton(InlineBarButton::Symbol{QStringLiteral("minus")}, Strings::inspectorFontSize(),
                                  DSPalette::textPrimary(), step(-1), pill);
    m_sizeLabel = new QLabel(QStringLiteral("14"), pill);
    QFont digits = m_sizeLabel->font();
    digits.setPixelSize(13);
    digits.setWeight(QFont::DemiBold);
    digits.setStyleHint(QFont::Monospace);
    m_sizeLabel->setFont(digits);
    m_sizeLabel->setAlignment(Qt::AlignCenter);
    // A fixed width keeps the plus button in place when the size goes from one digit to two.
    m_sizeLabel->setFixedWidth(24);
    ThemeCenter::shared().registerView(m_sizeLabel, QStringLiteral("text"), [](QWidget* v) {
        QPalette palette = v->palette();
        palette.setColor(QPalette::WindowText, resolvedCGColor(v, DSPalette::textPrimary()));
        v->setPalette(palette);
    });
    m_plus = new InlineBarButton(InlineBarButton::Symbol{QStringLiteral("plus")}, Strings::inspectorFontSize(),
                                 DSPalette::textPrimary(), step(1), pill);
    pillRow->addWidget(m_minus);
    pillRow->addWidget(m_sizeLabel);
    pillRow->addWidget(m_plus);

    QFont boldFont = font();
    boldFont.setPixelSize(14);
    boldFont.setBold(true);
    m_bold = new InlineBarButton(InlineBarButton::Letter{QStringLiteral("B"), boldFont}, Strings::inspectorBold(),
                                 DSPalette::textPrimary(), call(&InlineEditStyleBar::onBold), this);
    QFont italicFont = font();
    italicFont.setPixelSize(14);
    italicFont.setWeight(QFont::Medium);
    italicFont.setItalic(true);
    m_italic = new InlineBarButton(InlineBarButton::Letter{QStringLiteral("I"), italicFont},
                                   Strings::inspectorItalic(), DSPalette::textPrimary(),
                                   call(&InlineEditStyleBar::onItalic), this);

    m_colorWell = new QToolButton(this);
    m_colorWell->setFixedSize(34, 22);
    m_colorWell->setFocusPolicy(Qt::NoFocus);
    connect(m_colorWell, &QToolButton::clicked, this, [self] {
        if (!self)
            return;
        // The dialog runs its own event loop, in which the bar may be destroyed, so self is tested
        // again afterwards. A cancelled dialog returns an invalid colour, which is dropped.
        const QColor chosen = QColorDialog::getColor(self->m_wellColor, self->window());
        if (self && chosen.isValid())
            self->colorChanged(chosen);
    });
    // Draws the first swatch, so the tool button must already exist here.
    setWellColor(Qt::black);

    m_delete = new InlineBarButton(InlineBarButton::Symbol{QStringLiteral("trash")}, Strings::commonDelete(),
                                   dangerRed(), call(&InlineEditStyleBar::onDelete), this);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setFixedHeight(20);
    ThemeCenter::shared().registerView(separator, QStringLiteral("divider"), [](QWidget* v) {
        QPalette palette = v->palette();
        palette.setColor(QPalette::WindowText, resolvedCGColor(v, DSPalette::border()));
        v->setPalette(palette);
    });
    auto* cancel = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::ghost, false,
                                call(&InlineEditStyleBar::onCancel), 26, this);
    auto* done = new DSButton(Strings::commonDone(), std::nullopt, DSButton::Style::primary, false,
                              call(&InlineEditStyleBar::onDone), 26, this);
    cancel->setFocusPolicy(Qt::NoFocus);
    done->setFocusPolicy(Qt::NoFocus);

    m_stack = new QHBoxLayout(this);
    m_stack->setContentsMargins(7, 0, 7, 0);
    m_stack->setSpacing(4);
    for (QWidget* w : std::initializer_list<QWidget*>{m_fontPopup, pill, m_bold, m_italic, m_colorWell, m_delete})
        m_stack->addWidget(w, 0, Qt::AlignVCenter);
    m_stack->addSpacing(4);
    m_stack->addWidget(separator, 0, Qt::AlignVCenter);
    m_stack->addSpacing(4);
    m_stack->addWidget(cancel, 0, Qt::AlignVCenter);
    m_stack->addWidget(done, 0, Qt::AlignVCenter);
    // The layout puts no size limits on the bar, which leaves its size to whoever places it.
    m_stack->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize InlineEditStyleBar::preferredSize() const
{
    // The controls' own width (the layout's margins are the bar's 7 points each side).
    const int controls = m_stack->sizeHint().width() - 14;
    // The 14 taken off above is added again: a layout hint of 414 gives 400 for the controls and
    // 414 for the bar. The height is 36 whatever the controls ask for.
    return QSize(int(std::ceil(controls + 14.0)), 36);
}

// The label holds whole numbers, so 12.5 shows as 13 and 12.4 as 12, and it can differ from the
// size in use.
void InlineEditStyleBar::showStyle(const std::optional<QString>& family, double size, bool bold, bool italic,
                                   const QColor& color)
{
    // Halves round away from zero.
    m_sizeLabel->setText(QString::number(std::llround(size)));
    m_bold->setOn(bold);
    m_italic->setOn(italic);
    setWellColor(color);
    if (family) {
        // A family the menu does not list gives -1. It is then inserted at the top and stays
        // there, so the next call with that family finds it and adds no duplicate.
        int index = m_fontPopup->findText(*family, Qt::MatchExactly);
        if (index < 0) {
            m_fontPopup->insertItem(0, *family);
            index = 0;
        }
        m_fontPopup->setCurrentIndex(index);
    }
}

void InlineEditStyleBar::fontChanged()
{
    // An index of -1 means nothing is selected, and then no family is reported.
    if (m_fontPopup->currentIndex() >= 0 && onFontFamily)
        onFontFamily(m_fontPopup->currentText());
}

void InlineEditStyleBar::colorChanged(const QColor& color)
{
    // The well changes before onColor runs, so if the owner answers with showStyle, the colour it
    // passes is the one that stays.
    setWellColor(color);
    if (onColor)
        onColor(color);
}

void InlineEditStyleBar::setWellColor(const QColor& color)
{
    // An invalid colour becomes black, so the swatch and the next colour dialog start from a real
    // colour.
    m_wellColor = color.isValid() ? color : QColor(Qt::black);
    QPixmap swatch(26, 14);
    swatch.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter p(&swatch);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(m_wellColor);
        // The 1 wide pen is centred on the outline, so insetting by half a pixel makes a 25 by 13
        // rectangle fill the 26 by 14 swatch exactly, with no edge cut off.
        p.drawRoundedRect(QRectF(0.5, 0.5, 25, 13), 3, 3);
    }
    m_colorWell->setIcon(QIcon(swatch));
    m_colorWell->setIconSize(swatch.size());
}

} // namespace davu
