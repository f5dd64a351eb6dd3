// The settings page's cards and the rows they are made of.
#include "home/settings/SettingsViewController.h"

#include "design/DSButton.h"
#include "design/DSCardView.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSMenuButton.h"
#include "design/DSPalette.h"
#include "design/DSSegmentedView.h"
#include "design/DesignIcons.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"
#include "editor/sheets/EditorDisplayKeys.h"
#include "home/settings/AutoWrapLabel.h"
#include "home/settings/InterfaceLanguage.h"
#include "home/settings/PageThemeOptionButton.h"
#include "home/settings/ThemeOptionButton.h"
#include "model/CommentAuthor.h"
#include "platform/core/Settings.h"
#include "platform/core/WeakCall.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace davu {

namespace {

// Components run from 0 to 1, not 0 to 255: 0.79, 0.81, 0.84 is roughly 201, 207, 214.
DSColor rgb(double r, double g, double b) { return DSColor::fixed(QColor::fromRgbF(float(r), float(g), float(b))); }

} // namespace

// Puts an icon and title header above the given rows and returns a card without a parent, which
// the caller has to place in a layout. The rows are 14 below the header and rowSpacing apart from
// each other.
QWidget* SettingsViewController::makeSettingsSectionCard(const QString& iconID, const QString& title,
                                                        const std::vector<QWidget*>& rows, int rowSpacing)
{
    auto* card = new DSCardView(12, false);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new DSIconTile(iconID, DSPalette::subtleBackground(), 28));
    header->addWidget(makeTextLabel(title, 13.5, QFont::Bold, DSPalette::textPrimary()), 1);
    stack->addLayout(header);
    auto* rowStack = new QVBoxLayout;
    rowStack->setSpacing(rowSpacing);
    for (QWidget* row : rows)
        rowStack->addWidget(row);
    // rowStack belongs to no widget while the rows are added. Joining it to the card's layout is
    // what makes the card their parent and owner.
    stack->addLayout(rowStack);
    return card;
}

// Puts the title and a wrapping subtitle on the left and the control on the right. The texts take
// the spare width, so a long subtitle wraps instead of pushing the control out, and the control
// stays centred beside them.
QWidget* SettingsViewController::makeSettingRow(const QString& title, const QString& subtitle, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(makeTextLabel(title, 13, QFont::Medium, DSPalette::textPrimary()));
    auto* sub = new AutoWrapLabel(DSPalette::textSecondary(), 12);
    sub->setText(subtitle);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// Each call makes a new widget, since one widget can sit in only one place. The line colour is
// applied by a function registered with ThemeCenter instead of being set once here.
QWidget* SettingsViewController::makeDivider()
{
    auto* divider = new DSLayerView;
    divider->setFixedHeight(1);
    ThemeCenter::shared().registerView(divider, QStringLiteral("bg"), &applyDividerColor);
    return divider;
}

// Builds the theme cards and the language menu. The theme cards are appended to m_themeCards,
// which refreshState() walks to mark the current one, so a second call would leave duplicates in
// the list.
QWidget* SettingsViewController::makeAppearanceCard()
{
    auto* themeBlock = new QWidget;
    auto* block = new QVBoxLayout(themeBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(10);
    block->addWidget(makeTextLabel(Strings::stTheme(), 13, QFont::Medium, DSPalette::textPrimary()));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    for (AppTheme::Value theme : AppTheme::allCases) {
        auto* card = new ThemeOptionButton(theme, weakly(this, [theme](SettingsViewController* p) {
                                               // The theme is applied first because refreshState()
                                               // reads AppTheme::current() to decide which card is
                                               // selected.
                                               AppTheme::apply(theme);
                                               p->refreshState();
                                           }));
        m_themeCards.push_back(card);
        cards->addWidget(card, 1);
    }
    block->addLayout(cards);

    // Item 0 follows the system and item i stands for the i-th available code, the numbering that
    // storeChoice() expects. With en and vi available, choosing item 2 stores "vi". Adding or
    // moving an entry here would shift every index after it.
    QStringList items{Strings::stLanguageSystem()};
    for (const QString& code : InterfaceLanguage::availableLanguageCodes())
        items.append(InterfaceLanguage::nativeName(code));
    m_languageMenu = new DSMenuButton(items, InterfaceLanguage::currentLanguageIndex(),
                                      weakly(this, [](SettingsViewController* p, int index) { p->changeLanguage(index); }));
    m_languageMenu->setFixedWidth(200);
    return makeSettingsSectionCard(QStringLiteral("ui-palette"), Strings::stSectionAppearance(),
                                   {themeBlock, makeDivider(),
                                    makeSettingRow(Strings::stLanguage(), Strings::stLanguageDesc(), m_languageMenu)},
                                   14);
}

// Builds the scroll direction tabs and the page theme buttons. Both settings are stored as
// positions, so the order of the entries is part of the stored format: reordering them would
// change what an existing setting means.
QWidget* SettingsViewController::makeEditorCard()
{
    m_scrollTabs = new DSSegmentedView({{Strings::readerModeVertical(), std::nullopt, QStringLiteral("ui-scroll-vertical")},
                                        {Strings::readerModeHorizontal(), std::nullopt, QStringLiteral("ui-scroll-horizontal")},
                                        {Strings::readerModeBook(), std::nullopt, QStringLiteral("ui-book")}},
                                       false, false);
    // Storing is enough here, because no other control on the page depends on the scroll
    // direction; the handler therefore needs no pointer to the page.
    m_scrollTabs->onSelect = [](int index) {
        Settings::shared().setInteger(EditorDisplayKeys::scrollDirection, index);
    };
    auto* pageThemes = new QWidget;
    auto* row = new QHBoxLayout(pageThemes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Each entry holds a title, a page colour and a line colour for the preview. The array index
    // becomes the stored page theme: 0 white, 1 sepia, 2 black.
    const struct {
        QString title;
        DSColor page, line;
    } themes[] = {
        {Strings::themeWhite(), DSColor::fixed(Qt::white), rgb(0.79, 0.81, 0.84)},
        {Strings::themeSepia(), rgb(0.965, 0.918, 0.816), rgb(0.761, 0.647, 0.463)},
        {Strings::themeBlack(), rgb(0.11, 0.11, 0.118), rgb(0.43, 0.43, 0.45)},
    };
    // The count has to match the array above and the upper limit of 2 in storedChoice(); a fourth
    // theme stored as 3 would be read back as 2.
    for (int i = 0; i < 3; ++i) {
        auto* button = new PageThemeOptionButton(themes[i].title, themes[i].page, themes[i].line,
                                                 weakly(this, [i](SettingsViewController* p) {
                                                     // The value is stored before the refresh, which
                                                     // reads it back to move the selection from the old
                                                     // button to the new one. Each handler has its own
                                                     // copy of i.
                                                     Settings::shared().setInteger(EditorDisplayKeys::pageTheme, i);
                                                     p->refreshState();
                                                 }));
        m_pageThemeButtons.push_back(button);
        row->addWidget(button, 0, Qt::AlignTop);
    }
    return makeSettingsSectionCard(
        QStringLiteral("ui-sliders"), Strings::stSectionEditor(),
        {makeSettingRow(Strings::editorScrollDirectionCaption(), Strings::stScrollDesc(), m_scrollTabs), makeDivider(),
         makeSettingRow(Strings::stPageTheme(), Strings::stPageThemeDesc(), pageThemes)},
        14);
}

// Builds the rows for page size, compression and comment author. The page size hint, the
// compression note and the author field already exist from the constructor and are only placed
// here, while the two sets of tabs are created here.
QWidget* SettingsViewController::makeDocumentsCard()
{
    const QString portrait = QStringLiteral("sf:rectangle.portrait");
    m_pageSizeTabs = new DSSegmentedView({{QStringLiteral("A4"), std::nullopt, portrait},
                                          {QStringLiteral("Letter"), std::nullopt, portrait}},
                                         false, false);
    // The size is stored as a name, not as a position. The key must stay equal to pageSizeKey in
    // SettingsViewController.cpp, which refreshState() reads to choose the segment and the
    // millimetre text.
    m_pageSizeTabs->onSelect = weakly(this, [](SettingsViewController* p, int index) {
        Settings::shared().setString(QStringLiteral("PDFDefaultPageSize"),
                                     index == 1 ? QStringLiteral("Letter") : QStringLiteral("A4"));
        p->refreshState();
    });
    auto* pageSize = new QWidget;
    auto* sizeStack = new QVBoxLayout(pageSize);
    sizeStack->setContentsMargins(0, 0, 0, 0);
    sizeStack->setSpacing(4);
    sizeStack->addWidget(m_pageSizeTabs, 0, Qt::AlignRight);
    // The hint sits under the tabs and lines up with their right edge; refreshState() supplies its
    // text.
    sizeStack->addWidget(m_pageSizeHint, 0, Qt::AlignRight);

    m_compressTabs = new DSSegmentedView({{Strings::stCompressSmallest(), std::nullopt, std::nullopt},
                                          {Strings::stCompressBalanced(), std::nullopt, std::nullopt},
                                          {Strings::stCompressSharpest(), std::nullopt, std::nullopt}},
                                         false, false);
    // The position is the stored preset: 0 smallest, 1 balanced, 2 sharpest. The refresh then
    // rewrites the note below the tabs to describe the new choice. The key must match compressKey
    // in SettingsViewController.cpp.
    m_compressTabs->onSelect = weakly(this, [](SettingsViewController* p, int index) {
        Settings::shared().setInteger(QStringLiteral("ToolsCompressPreset"), index);
        p->refreshState();
    });
    auto* note = new DSLayerView;
    note->layer().setCornerRadius(8);
    // The background is set by a registered function, as with the dividers, so the colour is
    // looked up whenever that function runs.
    ThemeCenter::shared().registerView(note, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::subtleBackground()); });
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(10, 8, 10, 8);
    noteRow->setSpacing(6);
    auto* check = new VexaIconView;
    check->setImage(iconImageForID(QStringLiteral("ui-checkmark")));
    check->setTintColor(DSPalette::success());
    check->setFixedSize(14, 14);
    // Aligned to the top, the check mark stays beside the first line when the note wraps.
    noteRow->addWidget(check, 0, Qt::AlignTop);
    noteRow->addWidget(m_compressNote, 1);
    auto* compression = new QWidget;
    auto* compressStack = new QVBoxLayout(compression);
    compressStack->setContentsMargins(0, 0, 0, 0);
    compressStack->setSpacing(10);
    compressStack->addWidget(makeSettingRow(Strings::stCompressPreset(), Strings::stCompressDesc(), m_compressTabs));
    compressStack->addWidget(note);

    // With no name available the field is left empty. The text is set before onChange is assigned,
    // so filling the field cannot store the name again through that handler.
    m_commentAuthorField->setText(CommentAuthor::currentName().value_or(QString()));
    m_commentAuthorField->updateClearButton();
    m_commentAuthorField->setFixedWidth(200);
    // The name is stored on each change the field reports, with no separate save step. The page is
    // not refreshed, as nothing else on it shows the name.
    m_commentAuthorField->onChange = [](const QString& name) { CommentAuthor::setName(name); };
    return makeSettingsSectionCard(
        QStringLiteral("ui-pdf"), Strings::stSectionDocuments(),
        {makeSettingRow(Strings::stPageSize(), Strings::stPageSizeDesc(), pageSize), makeDivider(), compression,
         makeDivider(),
         makeSettingRow(Strings::commentAuthorTitle(), Strings::commentAuthorDesc(), m_commentAuthorField)},
        14);
}

QWidget* SettingsViewController::makeSignaturesCard()
{
    auto* description = new AutoWrapLabel(DSPalette::textSecondary(), 12);
    description->setText(Strings::stSignaturesDesc());
    // The host gets an empty layout here, and refreshState() ends by calling
    // rebuildSignatureTiles(). The constructor builds this card before its first refresh, so the
    // layout is already in place by then. A widget can have only one layout, so this must run
    // once.
    auto* host = new QVBoxLayout(m_signatureHost);
    host->setContentsMargins(0, 0, 0, 0);
    return makeSettingsSectionCard(QStringLiteral("signature"), Strings::stSectionSignatures(),
                                   {description, m_signatureHost}, 10);
}

} // namespace davu
