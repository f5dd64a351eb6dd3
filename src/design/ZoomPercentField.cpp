/*
 * Lets a percentage be typed into a small field and reports it through onCommit. Focus drives the
 * session: gaining it begins editing, losing it finishes, and Return and Escape normally finish by
 * dropping focus. A typed value is not stored here; setPercent is what changes the number, and the
 * text is rewritten from it at the end.
 */
#include "design/ZoomPercentField.h"

#include "design/DSFont.h"
#include "design/DesignTexts.h"
#include "design/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace davu {

SelectAllTextField::SelectAllTextField(ZoomPercentField* owner) : m_owner(owner) {}

void SelectAllTextField::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // Comes after the base handler, which places the cursor and would otherwise undo the
    // selection.
    if (hasFocus())
        selectAll();
}

void SelectAllTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_owner->cancelEditing();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_owner->endByReturn();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SelectAllTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_owner->beginEditing();
}

void SelectAllTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup such as the context menu borrows the focus only for a while, so editing goes on
    // behind it.
    if (event->reason() != Qt::PopupFocusReason)
        m_owner->finishEditing();
}

ZoomPercentField::ZoomPercentField(QWidget* parent) : DSLayerView(parent), m_field(new SelectAllTextField(this))
{
    layer().setCornerRadius(7);
    // The closure runs at once, so m_field must already exist. The border colour set here shows
    // only while editing, when the width is above 0.
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"), [](QWidget* v) {
        auto* self = static_cast<ZoomPercentField*>(v);
        self->layer().setBackgroundColor(DSPalette::accentSoft().current());
        self->layer().setBorderColor(DSPalette::accent().current());
        QPalette pal = self->m_field->palette();
        pal.setColor(QPalette::Text, DSPalette::accent().current());
        pal.setColor(QPalette::Base, Qt::transparent);
        self->m_field->setPalette(pal);
    });
    setToolTip(designtexts::editorZoomCaption());
    m_field->setAccessibleName(designtexts::editorZoomCaption());
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setFont(DSFont::system(12, QFont::Bold));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setParent(this);
    m_field->setTextMargins(0, 0, 0, 0);
    setFixedSize(54, 24);
    const int fh = m_field->sizeHint().height();
    // Centres the line edit vertically: a height of 18 lands at y = 3.
    m_field->setGeometry(4, (24 - std::min(fh, 24)) / 2, 54 - 8, std::min(fh, 24));
    setPercent(100);
}

bool ZoomPercentField::isEditing() const
{
    return m_editing;
}

QString ZoomPercentField::percentText(double percent)
{
    return QString::number(static_cast<long long>(std::round(percent))) + QLatin1Char('%');
}

// Accepts a comma or a point as the decimal mark and ignores percent signs: " 12,5 %" gives 12.5.
// Unusable input gives nullopt.
std::optional<double> ZoomPercentField::parsePercent(const QString& input)
{
    QString text = input;
    text.remove(QLatin1Char('%'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    text = text.mid(begin, end - begin);
    // strtod skips leading white space of its own accord, so kinds not trimmed above, such as a
    // newline, are refused here.
    if (text.isEmpty() || text[0].isSpace())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // The C locale's number syntax whatever the process locale is.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* stop = nullptr;
    const double value = strtod_l(bytes.constData(), &stop, cLocale);
    // Parsing must use up the whole text: "12abc" stops after 12 and is refused.
    if (stop != bytes.constData() + bytes.size())
        return std::nullopt;
    // strtod also reads "inf" and "nan", which are no zoom, just like zero and negatives.
    if (!std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

void ZoomPercentField::setPercent(double percent)
{
    m_percent = percent;
    // During editing only the number is stored, so an outside zoom change does not overwrite what
    // is being typed.
    if (!isEditing())
        m_field->setText(percentText(percent));
}

void ZoomPercentField::beginEditing()
{
    // Focus coming back from a popup continues the same session.
    if (m_editing)
        return;
    m_editing = true;
    m_cancelled = false;
    layer().setBorderWidth(1.5);
}

void ZoomPercentField::cancelEditing()
{
    // Must be set before focus is dropped, because clearFocus leads straight into finishEditing,
    // which reads it.
    m_cancelled = true;
    if (window() && m_field->hasFocus())
        m_field->clearFocus();
    else
        finishEditing();
}

void ZoomPercentField::endByReturn()
{
    if (window() && m_field->hasFocus())
        m_field->clearFocus();
    else
        finishEditing();
}

void ZoomPercentField::finishEditing()
{
    if (!m_editing)
        return;
    // Cleared before the callbacks, so a setPercent call from onCommit updates the text and a
    // nested finish returns at once.
    m_editing = false;
    layer().setBorderWidth(0);
    if (m_cancelled)
        m_field->setText(percentText(m_percent));
    else
        commit(m_field->text());
    if (onEndEditing)
        onEndEditing();
}

void ZoomPercentField::commit(const QString& text)
{
    if (const std::optional<double> value = parsePercent(text)) {
        if (onCommit)
            onCommit(*value);
    }
    // Shows the number now held: the one set during onCommit, or the previous one if the input was
    // refused.
    m_field->setText(percentText(m_percent));
}

} // namespace davu
