/*
 * Edits a link target as either a web address or a page, with m_isURL deciding which half is
 * active. setURLKind switches the mode and applyKind carries it over to opacity, editability and
 * focus. submit turns the active field into m_result and then finishes the sheet; the Remove
 * button sets its result directly. The fields are created in the constructor, the rest of the
 * controls in buildBody and buildFooter.
 */
#include "editor/sheets/LinkEditSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/DSStackView.h"
#include "design/RoundIconButton.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace davu {

namespace {
void setAlpha(QWidget* view, double alpha)
{
    // Reuses an effect already on the view, so switching back and forth does not create a new one
    // each time.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}
} // namespace

// The page field shows the 0-based index as a 1-based number after clamping: with 12 pages, index
// 20 becomes 11 and is shown as 12. Taking at least one page keeps the upper clamp bound from
// falling below 0. setup.existing picks the title here and the footer buttons later.
LinkEditSheet::LinkEditSheet(const Setup& setup, QObject* parent)
    : DSSheetController(setup.existing ? Strings::linkEditTarget() : Strings::linkNew(), std::nullopt,
                        QStringLiteral("link"), 400, true, parent),
      m_pageCount(std::max(1, setup.pageCount)), m_canRemove(setup.existing), m_isURL(setup.isURL),
      m_urlField(new DSInputField({.text = setup.urlText, .placeholder = Strings::linkWebURLPlaceholder(),
                                   .iconID = QStringLiteral("ui-link")},
                                  body())),
      m_pageField(new DSInputField(
          {.text = QString::number(std::clamp(setup.pageIndex, 0, std::max(1, setup.pageCount) - 1) + 1),
           .alignment = Qt::AlignCenter},
          body()))
{
    m_pageField->setFixedWidth(64);
    QPointer<LinkEditSheet> self(this);
    m_urlField->onSubmit = [self] {
        if (self)
            self->submit();
    };
    m_pageField->onSubmit = [self] {
        if (self)
            self->submit();
    };
}

int LinkEditSheet::currentPage() const
{
    QString digits;
    for (const QChar c : m_pageField->text()) {
        if (c.isDigit())
            digits.append(c);
    }
    bool ok = false;
    const int value = digits.toInt(&ok);
    // toInt fails on empty text and on a number too large for int, and both read as page 1. With
    // 12 pages, 0 becomes 1 and 40 becomes 12.
    return std::min(std::max(ok ? value : 1, 1), m_pageCount);
}

void LinkEditSheet::stepPage(int delta)
{
    // The step buttons are dimmed but not disabled in web mode, so the step is ignored here.
    if (m_isURL)
        return;
    m_pageField->setText(QString::number(std::clamp(currentPage() + delta, 1, m_pageCount)));
}

void LinkEditSheet::setURLKind(bool isURL, bool focusing)
{
    m_isURL = isURL;
    // Segment 0 is the web address and 1 the page, the same order as in buildBody. The control is
    // null before that has run.
    if (m_kind)
        m_kind->setSelectedIndex(isURL ? 0 : 1);
    applyKind(focusing);
}

void LinkEditSheet::applyKind(bool focusing)
{
    if (m_urlBlock)
        setAlpha(m_urlBlock, m_isURL ? 1.0 : 0.45);
    if (m_pageBlock)
        setAlpha(m_pageBlock, m_isURL ? 0.45 : 1.0);
    // Editors are switched before focus is requested, because a disabled widget cannot take
    // keyboard focus.
    m_urlField->editor()->setEnabled(m_isURL);
    m_pageField->editor()->setEnabled(!m_isURL);
    if (focusing)
        (m_isURL ? m_urlField : m_pageField)->focus();
}

void LinkEditSheet::submit()
{
    if (!m_isURL) {
        // The result is stored before finish, so whoever reacts to the end of the sheet can
        // already read it. The shown page goes back to a 0-based index.
        m_result = Page{currentPage() - 1};
        finish(responseOK);
        return;
    }
    const QString text = m_urlField->text().trimmed();
    // An address of nothing but spaces marks the field and keeps the sheet open, with m_result
    // unchanged.
    if (text.isEmpty()) {
        m_urlField->setShowsError(true);
        m_urlField->update();
        return;
    }
    m_result = Url{text};
    finish(responseOK);
}

void LinkEditSheet::buildBody(DSStackView* body)
{
    QPointer<LinkEditSheet> self(this);
    m_kind = new DSSegmentedView({{Strings::linkKindWeb(), std::nullopt, std::nullopt},
                                  {Strings::linkKindPage(), std::nullopt, std::nullopt}},
                                 true, false);
    m_kind->setSelectedIndex(m_isURL ? 0 : 1);
    m_kind->onSelect = [self](int index) {
        if (self)
            self->setURLKind(index == 0, true);
    };
    addFullWidthArrangedSubview(m_kind, body);

    auto* urlStack = new DSStackView(DSStackView::Orientation::vertical);
    urlStack->setSpacing(8);
    addFullWidthArrangedSubview(makeCaptionLabel(Strings::linkAddressCaption()), urlStack);
    addFullWidthArrangedSubview(m_urlField, urlStack);
    m_urlBlock = urlStack;
    addFullWidthArrangedSubview(urlStack, body);

    auto* pageStack = new DSStackView(DSStackView::Orientation::vertical);
    pageStack->setSpacing(8);
    addFullWidthArrangedSubview(makeCaptionLabel(Strings::linkGoToPageCaption()), pageStack);
    auto* row = new DSStackView(DSStackView::Orientation::horizontal);
    row->setSpacing(8);
    m_minus = new RoundIconButton(QStringLiteral("minus"), QString(), [self] {
        if (self)
            self->stepPage(-1);
    }, 28);
    m_plus = new RoundIconButton(QStringLiteral("plus"), QString(), [self] {
        if (self)
            self->stepPage(+1);
    }, 28);
    auto* total = new DSLabel(QStringLiteral("/ ") + QString::number(m_pageCount));
    total->setFont(DSFont::system(13, QFont::Medium));
    total->setTextColor(DSPalette::textSecondary());
    row->addArrangedSubview(m_minus);
    row->addArrangedSubview(m_pageField);
    row->addArrangedSubview(m_plus);
    row->addArrangedSubview(total);
    addFullWidthArrangedSubview(row, pageStack);
    m_pageBlock = pageStack;
    addFullWidthArrangedSubview(pageStack, body);
    // Sets the dimming and editability for the starting mode; focus waits for didPresent.
    applyKind(false);
}

void LinkEditSheet::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    if (m_canRemove) {
        m_remove = SheetButtons::make(this, Strings::linkRemove(), std::nullopt, DSButton::Style::danger,
                                      [](LinkEditSheet& s) {
                                          // Skips submit, so an empty address field does not stop
                                          // the removal. It finishes with responseOK like a save,
                                          // and result() tells the two apart.
                                          s.m_result = Remove{};
                                          s.finish(responseOK);
                                      });
        footerLeft->addArrangedSubview(m_remove);
    }
    footerRight->addArrangedSubview(SheetButtons::cancel(this));
    m_primary = SheetButtons::make(this, m_canRemove ? Strings::commonSave() : Strings::linkAdd(), std::nullopt,
                                   DSButton::Style::primary, [](LinkEditSheet& s) { s.submit(); });
    m_primary->setDefault(true);
    footerRight->addArrangedSubview(m_primary);
}

// Puts the focus into the field of the active kind once the sheet is presented.
void LinkEditSheet::didPresent() { applyKind(true); }

} // namespace davu
