#pragma once
// The settings page: about, appearance, PDF editor, PDF documents and saved
// signatures, one scrolling column. Every control stores its value at once;
// the controls show what is stored whenever the page is shown.
#include <QWidget>

#include <functional>
#include <vector>

namespace davu {

class AutoWrapLabel;
class DSButton;
class DSInputField;
class DSLabel;
class DSLinkButton;
class DSMenuButton;
class DSSegmentedView;
class PageThemeOptionButton;
class ThemeOptionButton;

class SettingsViewController : public QWidget {
    Q_OBJECT
public:
    explicit SettingsViewController(bool showsTitle, QWidget* parent = nullptr);

    void refreshState();
    void rebuildSignatureTiles();
    void changeLanguage(int index);
    void shareApp();

    // Asked after a language change; true quits now. The default shows the
    // restart sheet. Tests answer directly.
    std::function<bool()> confirmRestart;
    // Opens the signature capture sheet for the library; the default shows it.
    std::function<void(std::function<void()> onDismiss)> addSignature;

    bool showsTitle() const { return m_showsTitle; }
    qreal sideMargin() const { return m_showsTitle ? 32 : 20; }
    const std::vector<ThemeOptionButton*>& themeCards() const { return m_themeCards; }
    const std::vector<PageThemeOptionButton*>& pageThemeButtons() const { return m_pageThemeButtons; }
    DSMenuButton* languageMenu() const { return m_languageMenu; }
    DSSegmentedView* scrollTabs() const { return m_scrollTabs; }
    DSSegmentedView* pageSizeTabs() const { return m_pageSizeTabs; }
    DSLabel* pageSizeHint() const { return m_pageSizeHint; }
    DSSegmentedView* compressTabs() const { return m_compressTabs; }
    AutoWrapLabel* compressNote() const { return m_compressNote; }
    DSInputField* commentAuthorField() const { return m_commentAuthorField; }
    QWidget* signatureHost() const { return m_signatureHost; }
    DSButton* shareButton() const { return m_shareButton; }
    const std::vector<DSLinkButton*>& linkButtons() const { return m_linkButtons; }
    // The about card's version line ("Version 2.3 (41)").
    static QString versionText(const QString& shortVersion, const QString& build);
    // The build's number: its commit count when it was configured (see
    // cmake/BuildNumber.cmake).
    static QString buildNumber();

    // Card and row builders, shared by the cards of this page.
    static QWidget* makeSettingsSectionCard(const QString& iconID, const QString& title,
                                            const std::vector<QWidget*>& rows, int rowSpacing);
    static QWidget* makeSettingRow(const QString& title, const QString& subtitle, QWidget* control);
    static QWidget* makeDivider();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeAboutCard();
    QWidget* makeAppearanceCard();
    QWidget* makeEditorCard();
    QWidget* makeDocumentsCard();
    QWidget* makeSignaturesCard();

    bool m_showsTitle;
    std::vector<ThemeOptionButton*> m_themeCards;
    std::vector<PageThemeOptionButton*> m_pageThemeButtons;
    DSMenuButton* m_languageMenu = nullptr;
    DSSegmentedView* m_scrollTabs = nullptr;
    DSSegmentedView* m_pageSizeTabs = nullptr;
    DSLabel* m_pageSizeHint;
    DSSegmentedView* m_compressTabs = nullptr;
    AutoWrapLabel* m_compressNote;
    DSInputField* m_commentAuthorField;
    QWidget* m_signatureHost;
    DSButton* m_shareButton = nullptr;
    std::vector<DSLinkButton*> m_linkButtons;
};

} // namespace davu
