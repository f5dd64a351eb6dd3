/*
 * Takes a new password twice, rates it while it is typed, and releases it only when both entries
 * match. The constructor creates the fields, bars and marks and wires their handlers; buildBody
 * only arranges them. Each edit runs refresh, which derives the whole display from the two field
 * texts, so no separate state can go stale. canSubmit is the single rule behind the check mark,
 * the primary button and submit. submit copies the password into m_password and then finishes the
 * sheet.
 */
#include "editor/sheets/PasswordSetSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTextBoundaryFinder>

namespace davu {

namespace {
void paintBar(QWidget* bar, const QColor& color)
{
    // HexArgb keeps the alpha channel, so a translucent colour stays translucent in the style
    // sheet.
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name(QColor::HexArgb)));
}
} // namespace

PasswordSetSheet::PasswordSetSheet(bool isChange, QObject* parent)
    : DSSheetController(isChange ? Strings::passwordChangeTitle() : Strings::passwordSetTitle(), std::nullopt,
                        QStringLiteral("password"), 400, true, parent),
      m_isChange(isChange),
      m_newField(new DSInputField({.placeholder = Strings::passwordNewPlaceholder(),
                                   .iconID = QStringLiteral("password"), .secure = true},
                                  body())),
      m_confirmField(new DSInputField({.placeholder = Strings::passwordConfirmPlaceholder(),
                                       .iconID = QStringLiteral("password"), .secure = true},
                                      body())),
      m_strengthLabel(new DSLabel(QString(), body())), m_matchMark(new VexaIconView(body()))
{
    m_strengthLabel->setTextFormat(Qt::PlainText);
    m_strengthLabel->setFont(DSFont::system(11.5, QFont::Medium));
    // The loop variable is a reference to the pointer; a copy would leave the slots of m_bars
    // null.
    for (QWidget*& bar : m_bars) {
        bar = new QWidget(body());
        bar->setFixedHeight(4);
    }
    m_matchMark->setImage(iconImageForID(QStringLiteral("ui-checkmark")));
    m_matchMark->setTintColor(DSPalette::success());
    m_matchMark->setFixedSize(16, 16);
    QPointer<PasswordSetSheet> self(this);
    // Both fields share this handler, because an edit in either one can change the match, the
    // error mark and the button.
    const auto changed = [self](const QString&) {
        if (self)
            self->refresh();
    };
    m_newField->onChange = changed;
    m_confirmField->onChange = changed;
    // Return in the second field submits directly, without passing through the primary button.
    m_confirmField->onSubmit = [self] {
        if (self)
            self->submit();
    };
}

int PasswordSetSheet::characterCount(const QString& text)
{
    // Each step moves to the end of the next grapheme and -1 marks the end of the text. An "e"
    // followed by a combining accent counts as 1, although the QString holds 2 units; an empty
    // text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int PasswordSetSheet::strengthScore(const QString& text)
{
    // Must come before the clamp below, which would lift an empty text to 1.
    if (text.isEmpty())
        return 0;
    int score = 0;
    const int length = characterCount(text);
    // The two length points add up: 8 to 11 characters give one, 12 or more give two.
    score += length >= 8 ? 1 : 0;
    score += length >= 12 ? 1 : 0;
    bool upper = false, lower = false, number = false, other = false;
    // Whole code points are needed here: the surrogate halves of a letter outside the basic plane
    // would be taken for characters that are neither letter nor number.
    for (const uint c : text.toUcs4()) {
        upper = upper || QChar::isUpper(c);
        lower = lower || QChar::isLower(c);
        const bool isNumber = QChar::isNumber(c);
        number = number || isNumber;
        other = other || (!QChar::isLetter(c) && !isNumber);
    }
    score += (upper && lower) ? 1 : 0;
    score += number ? 1 : 0;
    score += other ? 1 : 0;
    // The points can sum to 5, and a short lower-case word earns none, hence the limits.
    // "Summer2024" gets 1 for its 10 characters, 1 for mixed case and 1 for digits, so 3; "abc"
    // sums to 0 and is raised to 1.
    return std::clamp(score, 1, 4);
}

QColor PasswordSetSheet::strengthColor(int score, const QWidget* view)
{
    // Score 0 shares the red of score 1, but refresh then lights no bar and shows no level.
    if (score < 2)
        return QColor::fromRgbF(0.898f, 0.282f, 0.302f);
    if (score == 2)
        return QColor::fromRgbF(0.91f, 0.537f, 0.047f);
    if (score == 3)
        return QColor::fromRgbF(0.918f, 0.702f, 0.031f);
    return resolvedCGColor(view, DSPalette::success());
}

bool PasswordSetSheet::canSubmit() const
{
    const QString typed = m_newField->text();
    // Both sides are normalized, so an "é" typed as one code point matches one typed as "e" plus
    // accent. The empty check keeps two blank fields from counting as a match.
    return !typed.isEmpty()
        && typed.normalized(QString::NormalizationForm_C) == m_confirmField->text().normalized(QString::NormalizationForm_C);
}

void PasswordSetSheet::refresh()
{
    const QString typed = m_newField->text();
    const int score = strengthScore(typed);
    const QColor color = strengthColor(score, m_newField);
    // The first score bars take the level's colour and the rest the track colour: a score of 3
    // lights bars 0 to 2.
    for (int i = 0; i < 4; ++i)
        paintBar(m_bars[size_t(i)], i < score ? color : resolvedCGColor(m_newField, DSPalette::track()));
    if (typed.isEmpty()) {
        // A space shows nothing, yet still gives the label a line of text to measure.
        m_strengthLabel->setText(QStringLiteral(" "));
    } else {
        const QString& level = score < 2 ? Strings::passwordStrengthWeak()
            : score == 2                 ? Strings::passwordStrengthFair()
            : score == 3                 ? Strings::passwordStrengthGood()
                                         : Strings::passwordStrengthStrong();
        m_strengthLabel->setText(Strings::format(Strings::passwordStrengthFormat(), level, characterCount(typed)));
    }
    m_strengthLabel->setTextColor(DSColor::fixed(color));
    m_matchMark->setVisible(canSubmit());
    const QString confirm = m_confirmField->text();
    // While the second entry is still a prefix of the first, no error shows. With "secret" above,
    // "sec" is fine and "set" is marked; an empty entry is never marked.
    m_confirmField->setShowsError(!confirm.isEmpty() && !typed.startsWith(confirm));
    m_confirmField->update();
    // The field handlers exist from construction, but the button only from buildFooter on, so
    // refresh may run without it.
    if (m_primary)
        m_primary->setEnabled(canSubmit());
}

void PasswordSetSheet::submit()
{
    // Checked again because Return in the second field and outside callers get here whatever the
    // button's state.
    if (!canSubmit())
        return;
    // The text is kept as typed; normalization serves only the comparison.
    m_password = m_newField->text();
    finish(responseOK);
}

void PasswordSetSheet::buildBody(DSStackView* body)
{
    body->setSpacing(12);
    auto* message = new DSLabel(Strings::passwordSetMsg());
    message->setLineBreak(DSLabel::LineBreak::wrap);
    message->setFont(DSFont::system(12.5));
    message->setTextColor(DSPalette::textSecondary());
    message->setFixedWidth(int(sheetWidth() - 40));
    addFullWidthArrangedSubview(message, body);
    m_newField->enableReveal(Strings::passwordShow(), Strings::passwordHide());

    auto* barRow = new QWidget;
    auto* barLayout = new QHBoxLayout(barRow);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4);
    // Equal stretch gives the four bars the same width. Adding them to this layout also moves them
    // from body() to barRow.
    for (QWidget* bar : m_bars)
        barLayout->addWidget(bar, 1);

    auto* newGroup = new DSStackView(DSStackView::Orientation::vertical);
    newGroup->setSpacing(6);
    addFullWidthArrangedSubview(makeCaptionLabel(Strings::passwordNewPlaceholder()), newGroup);
    addFullWidthArrangedSubview(m_newField, newGroup);
    addFullWidthArrangedSubview(barRow, newGroup);
    newGroup->addArrangedSubview(m_strengthLabel);
    addFullWidthArrangedSubview(newGroup, body);

    auto* confirmRow = new QWidget;
    auto* confirmLayout = new QHBoxLayout(confirmRow);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    confirmLayout->setSpacing(6);
    confirmLayout->addWidget(m_confirmField, 1);
    // Qt layouts skip hidden widgets, so the field takes the mark's space until the entries match.
    confirmLayout->addWidget(m_matchMark, 0, Qt::AlignVCenter);
    auto* confirmGroup = new DSStackView(DSStackView::Orientation::vertical);
    confirmGroup->setSpacing(6);
    addFullWidthArrangedSubview(makeCaptionLabel(Strings::passwordConfirmPlaceholder()), confirmGroup);
    addFullWidthArrangedSubview(confirmRow, confirmGroup);
    addFullWidthArrangedSubview(confirmGroup, body);

    auto* warning = new QWidget;
    warning->setAttribute(Qt::WA_StyledBackground);
    // A style sheet holds a fixed colour, so the tint has to be resolved and written again
    // whenever the appearance changes.
    ThemeCenter::shared().registerView(warning, QStringLiteral("bg"), [](QWidget* view) {
        const DSColor tint(QColor::fromRgbF(1.0f, 0.969f, 0.929f), QColor::fromRgbF(0.27f, 0.18f, 0.08f));
        view->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                .arg(resolvedCGColor(view, tint).name()));
    });
    auto* warningLayout = new QHBoxLayout(warning);
    warningLayout->setContentsMargins(10, 10, 10, 10);
    warningLayout->setSpacing(8);
    auto* icon = new VexaIconView(warning);
    icon->setImage(iconImageForID(QStringLiteral("note-warning")));
    icon->setFixedSize(18, 18);
    auto* text = new DSLabel(Strings::passwordNoRecoveryWarning(), warning);
    text->setLineBreak(DSLabel::LineBreak::wrap);
    text->setFont(DSFont::system(12, QFont::Medium));
    text->setTextColor(DSPalette::textPrimary());
    warningLayout->addWidget(icon, 0, Qt::AlignTop);
    warningLayout->addWidget(text, 1);
    addFullWidthArrangedSubview(warning, body);
}

void PasswordSetSheet::buildFooter(DSStackView*, DSStackView* footerRight)
{
    footerRight->addArrangedSubview(SheetButtons::cancel(this));
    m_primary = SheetButtons::make(this, Strings::passwordSetTitle(), std::nullopt, DSButton::Style::primary,
                                   [](PasswordSetSheet& s) { s.submit(); });
    m_primary->setDefault(true);
    footerRight->addArrangedSubview(m_primary);
    // The meter's colours follow the appearance; this also runs it once now.
    QPointer<PasswordSetSheet> self(this);
    // Registered after m_primary is assigned, because this first run of refresh also sets the
    // button's initial enabled state and the check mark's visibility.
    ThemeCenter::shared().registerView(m_newField, QStringLiteral("strengthMeter"), [self](QWidget*) {
        if (self)
            self->refresh();
    });
}

void PasswordSetSheet::didPresent() { m_newField->focus(); }

} // namespace davu
