/*
 * Keeps one page number, m_page, in step across a text field, a slider and step or jump buttons.
 * Each input updates m_page within 1 to m_pageCount and then calls syncControls to bring the other
 * controls in line. Pages are 1-based inside the sheet, while the constructor takes and onGo
 * receives a 0-based index. The field and slider exist from construction, the step buttons from
 * buildBody on.
 */
#include "editor/sheets/GoToPageSheetController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "design/RoundIconButton.h"
#include "design/SelectablePillButton.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

#include <QPointer>
#include <QSlider>

#include <algorithm>

namespace davu {

// m_pageCount must be declared before m_page, whose initialiser uses it. An empty document counts
// as one page, and an index out of range is pulled in: with 10 pages, index 12 becomes page 10 and
// index -1 becomes page 1.
GoToPageSheetController::GoToPageSheetController(int pageCount, int currentIndex, std::function<void(int)> onGo,
                                                 QObject* parent)
    : DSSheetController(Strings::moreGoToPage(), std::nullopt, QStringLiteral("ui-last-page"), 340, true, parent),
      m_pageCount(std::max(pageCount, 1)), m_page(std::min(m_pageCount, std::max(currentIndex + 1, 1))),
      m_onGo(std::move(onGo)),
      m_field(new DSInputField({.alignment = Qt::AlignCenter, .font = DSFont::system(26, QFont::Bold), .height = 52},
                               body())),
      m_slider(new QSlider(Qt::Horizontal, body()))
{
    m_field->setFixedWidth(96);
    m_slider->setRange(1, m_pageCount);
    m_slider->setEnabled(m_pageCount >= 2);
    // The pointer turns null when the controller is destroyed, so a late callback from a control
    // does nothing.
    QPointer<GoToPageSheetController> self(this);
    m_field->onChange = [self](const QString& text) {
        if (self)
            self->fieldChanged(text);
    };
    m_field->onSubmit = [self] {
        if (self)
            self->go();
    };
    QObject::connect(m_slider, &QSlider::valueChanged, this, [self](int value) {
        if (self)
            self->sliderChanged(value);
    });
}

// Characters that are not numbers are dropped, so "p. 12" gives 12 and "-5" gives 5. Working on
// whole code points lets numbers stored as surrogate pairs be recognised too.
std::optional<qint64> GoToPageSheetController::parsePageNumber(const QString& text)
{
    QString kept;
    for (const uint c : text.toUcs4()) {
        if (QChar::isNumber(c))
            kept.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
    }
    if (kept.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : kept) {
        // isNumber also lets through characters such as a fraction or a Roman numeral sign; one of
        // these rejects the whole text instead of being skipped.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tests for overflow before multiplying. With value 922337203685477580 a next digit of 7
        // still fits and gives the largest qint64, while 8 lowers the limit to 922337203685477579
        // and is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

int GoToPageSheetController::clamped(qint64 n) const
{
    // Clamps in 64 bits before narrowing, so typing 5000000000 in a 10-page document gives 10 and
    // not a wrapped int.
    return int(std::min<qint64>(std::max<qint64>(n, 1), m_pageCount));
}

void GoToPageSheetController::syncControls(bool updateField)
{
    if (updateField)
        m_field->setText(QString::number(m_page));
    // Without the blocker setValue would emit valueChanged, and sliderChanged would rewrite the
    // field while the user is typing in it.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(m_page);
    // The buttons are null until buildBody has created them.
    if (m_minus)
        m_minus->setEnabled(m_page > 1);
    if (m_plus)
        m_plus->setEnabled(m_page < m_pageCount);
}

void GoToPageSheetController::fieldChanged(const QString& text)
{
    // Text without a usable number leaves m_page alone, so clearing the field keeps the last page.
    // The field is not rewritten either: with 10 pages, "99" stays visible while m_page is 10.
    if (const auto n = parsePageNumber(text)) {
        m_page = clamped(*n);
        syncControls(false);
    }
}

void GoToPageSheetController::stepPage(int delta)
{
    // Widened first so that adding the delta cannot overflow an int.
    m_page = clamped(qint64(m_page) + delta);
    syncControls(true);
}

void GoToPageSheetController::goToFirst()
{
    m_page = 1;
    syncControls(true);
}

void GoToPageSheetController::goToLast()
{
    m_page = m_pageCount;
    syncControls(true);
}

void GoToPageSheetController::sliderChanged(int value)
{
    m_page = clamped(value);
    syncControls(true);
}

void GoToPageSheetController::go()
{
    // Reads the field once more so that its current text decides; if it does not parse, the last
    // valid m_page is used.
    if (const auto n = parsePageNumber(m_field->text()))
        m_page = clamped(*n);
    // The sheet ends before the callback runs. m_onGo and m_page are read afterwards, so the
    // controller must still exist when finish returns.
    finish(responseOK);
    if (m_onGo)
        m_onGo(m_page - 1);
}

void GoToPageSheetController::buildBody(DSStackView* body)
{
    body->setSpacing(14);
    QPointer<GoToPageSheetController> self(this);
    auto* steps = new DSStackView(DSStackView::Orientation::horizontal);
    steps->setSpacing(14);
    m_minus = new RoundIconButton(QStringLiteral("minus"), QString(), [self] {
        if (self)
            self->stepPage(-1);
    }, 34);
    m_plus = new RoundIconButton(QStringLiteral("plus"), QString(), [self] {
        if (self)
            self->stepPage(+1);
    }, 34);
    steps->addArrangedSubview(m_minus);
    steps->addArrangedSubview(m_field);
    steps->addArrangedSubview(m_plus);
    body->addArrangedSubview(steps);

    auto* count = new DSLabel(
        Strings::countText(m_pageCount, Strings::goToPageOfOnePage(), Strings::goToPageOfPages()));
    count->setFont(DSFont::system(12.5, QFont::Medium));
    count->setTextColor(DSPalette::textSecondary());
    body->addArrangedSubview(count);

    auto* sliderRow = new DSStackView(DSStackView::Orientation::horizontal);
    sliderRow->setSpacing(10);
    const auto endLabel = [](const QString& text) {
        auto* label = new DSLabel(text);
        label->setFont(DSFont::system(11.5, QFont::Medium));
        label->setTextColor(DSPalette::textTertiary());
        return label;
    };
    sliderRow->addArrangedSubview(endLabel(QStringLiteral("1")));
    sliderRow->addArrangedSubview(m_slider);
    sliderRow->addArrangedSubview(endLabel(QString::number(m_pageCount)));
    addFullWidthArrangedSubview(sliderRow, body);

    auto* jumps = new DSStackView(DSStackView::Orientation::horizontal);
    jumps->setSpacing(6);
    auto* first = new SelectablePillButton(Strings::goToPageFirst(), std::nullopt, SelectablePillButton::Kind::chip,
                                           [self] {
                                               if (self)
                                                   self->goToFirst();
                                           });
    auto* last = new SelectablePillButton(Strings::goToPageLast(), std::nullopt, SelectablePillButton::Kind::chip,
                                          [self] {
                                              if (self)
                                                  self->goToLast();
                                          });
    first->setMinimumWidth(84);
    last->setMinimumWidth(84);
    jumps->addArrangedSubview(first);
    jumps->addArrangedSubview(last);
    body->addArrangedSubview(jumps);
    // Fills the field for the first time and sets the step buttons' enabled state, so it has to
    // follow their creation.
    syncControls(true);
}

void GoToPageSheetController::buildFooter(DSStackView*, DSStackView* footerRight)
{
    footerRight->addArrangedSubview(SheetButtons::cancel(this));
    m_go = SheetButtons::make(this, Strings::goToPageGoFull(), std::nullopt, DSButton::Style::primary,
                              [](GoToPageSheetController& s) { s.go(); });
    m_go->setDefault(true);
    footerRight->addArrangedSubview(m_go);
}

void GoToPageSheetController::didPresent() { m_field->focus(); }

} // namespace davu
