/*
 * Assembles the settings page and keeps its controls in step with the stored settings. The
 * constructor creates the shared labels and fields, has the card builders place them and register
 * their own controls, then calls refreshState(). Many control handlers store a value and call
 * refreshState() again, so the display is derived from the settings rather than from the click.
 * Language changes go through changeLanguage(), which may end the application.
 */
#include "home/settings/SettingsViewController.h"

#include "design/DSCardView.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSMenuButton.h"
#include "design/DSPalette.h"
#include "design/DSSegmentButton.h"
#include "design/DSSegmentedView.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"
#include "editor/sheets/EditorDisplayKeys.h"
#include "home/settings/AutoWrapLabel.h"
#include "home/settings/InterfaceLanguage.h"
#include "home/settings/LanguageRestartSheet.h"
#include "home/settings/PageThemeOptionButton.h"
#include "home/settings/ThemeOptionButton.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace davu {

namespace {

const QString pageSizeKey = QStringLiteral("PDFDefaultPageSize");
const QString compressKey = QStringLiteral("ToolsCompressPreset");

// Clamping comes before narrowing to int and keeps the result usable as an index into three
// entries: a stored 7 gives 2, -1 gives 0, and an absent value gives the fallback.
int storedChoice(const QString& key, int fallback)
{
    const auto value = Settings::shared().integer(key);
    return value ? int(std::clamp<qint64>(*value, 0, 2)) : fallback;
}

void markSegment(DSSegmentedView* tabs, int index)
{
    // The tab pointers start as null and are set by the card builders.
    if (tabs)
        tabs->setSelectedIndex(index);
}

} // namespace

SettingsViewController::SettingsViewController(bool showsTitle, QWidget* parent)
    : QWidget(parent), m_showsTitle(showsTitle), m_pageSizeHint(new DSLabel),
      m_compressNote(new AutoWrapLabel(DSPalette::textSecondary(), 12)),
      m_commentAuthorField(new DSInputField({.placeholder = Strings::commentAuthorPlaceholder()})),
      m_signatureHost(new QWidget)
{
    m_pageSizeHint->setFont(DSFont::system(11.5));
    m_pageSizeHint->setTextColor(DSPalette::textTertiary());
    m_pageSizeHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll);
    auto* document = new QWidget;
    document->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(document);
    const int margin = int(sideMargin());
    outer->setContentsMargins(margin, 20, margin, 32);
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    // As wide as the page allows up to 640 points, centred in wider pages.
    auto* columnHost = new QWidget;
    columnHost->setMaximumWidth(640);
    columnHost->setLayout(column);
    outer->addStretch(1);
    // The stretch of 1000 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum. With 836 points inside the margins it stops at 640, and each side gets
    // about 98.
    outer->addWidget(columnHost, 1000);
    outer->addStretch(1);
    if (m_showsTitle) {
        auto* title = new DSLabel(Strings::stTitle());
        title->setFont(DSFont::system(22, QFont::Bold));
        title->setTextColor(DSPalette::textPrimary());
        column->addWidget(title);
    }
    // The braced list runs the builders from left to right, which is also the order of the cards.
    // They must run before refreshState(), since they fill the card and button lists it walks.
    for (QWidget* card : {makeAboutCard(), makeAppearanceCard(), makeEditorCard(), makeDocumentsCard(),
                          makeSignaturesCard()})
        column->addWidget(card);
    column->addStretch(1);
    scroll->setWidget(document);
    refreshState();
}

void SettingsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Settings may have changed while the page was hidden, so they are read again each time it
    // appears.
    refreshState();
}

void SettingsViewController::refreshState()
{
    const AppTheme theme = AppTheme::current();
    for (ThemeOptionButton* card : m_themeCards) {
        card->isSelectedOption = card->theme() == theme;
        card->refreshLook();
    }
    markSegment(m_scrollTabs, storedChoice(EditorDisplayKeys::scrollDirection, 0));
    const int pageTheme = storedChoice(EditorDisplayKeys::pageTheme, 0);
    for (size_t i = 0; i < m_pageThemeButtons.size(); ++i) {
        // The position in the button list is the stored value, so makeEditorCard() has to add the
        // buttons in that order.
        m_pageThemeButtons[i]->isSelectedOption = int(i) == pageTheme;
        m_pageThemeButtons[i]->refreshLook();
    }
    // Anything other than "Letter", including no stored value, shows as A4.
    const bool letter = Settings::shared().string(pageSizeKey) == QStringLiteral("Letter");
    markSegment(m_pageSizeTabs, letter ? 1 : 0);
    m_pageSizeHint->setText(letter ? QStringLiteral("216 × 279 mm") : QStringLiteral("210 × 297 mm"));
    const int preset = storedChoice(compressKey, 1);
    markSegment(m_compressTabs, preset);
    const QString names[] = {Strings::stCompressSmallest(), Strings::stCompressBalanced(),
                             Strings::stCompressSharpest()};
    const QString descriptions[] = {Strings::reduceSmallestDesc(), Strings::reduceBalancedDesc(),
                                    Strings::reduceSharpestDesc()};
    // Both arrays follow the segment order of makeDocumentsCard(); preset is already limited to 0
    // to 2, so the lookups stay in range.
    m_compressNote->setText(names[preset] + QStringLiteral(": ") + descriptions[preset]);
    rebuildSignatureTiles();
}

void SettingsViewController::changeLanguage(int index)
{
    // The choice is stored first because the check below reads it back through the preferred
    // languages. It stays stored even when the user declines to quit.
    InterfaceLanguage::storeChoice(index);
    // The language already in use needs no restart.
    if (!InterfaceLanguage::nextStartChangesLanguage())
        return;
    // Without a visible window there is nothing to show a modal sheet over, so only a
    // confirmRestart callback can still answer.
    if (!confirmRestart && !window()->isVisible())
        return;
    bool quit = false;
    if (confirmRestart) {
        quit = confirmRestart();
    } else {
        LanguageRestartSheet sheet;
        quit = sheet.runModal(window()) == LanguageRestartSheet::responseOK;
    }
    if (quit)
        QApplication::quit();
}

} // namespace davu
