// The about card: icon, name and version, rating and sharing, web links.
#include "home/settings/SettingsViewController.h"

#include "design/DSButton.h"
#include "design/DSCardView.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/VexaIconView.h"
#include "design/WidgetText.h"
#include "home/brand/BrandLogoView.h"
#include "home/settings/DSLinkButton.h"
#include "home/settings/FlowRowView.h"
#include "home/settings/WebLinks.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace davu {

// Each missing part has its own default: "2.3" and "41" give "2.3 (41)", and two empty strings
// give "1.0 (1)". The result is then put into the translated format.
QString SettingsViewController::versionText(const QString& shortVersion, const QString& build)
{
    const QString version = shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion;
    const QString number = build.isEmpty() ? QStringLiteral("1") : build;
    return Strings::format(Strings::stVersionFormat(), version + QStringLiteral(" (") + number + QLatin1Char(')'));
}

QString SettingsViewController::buildNumber()
{
#ifdef DAVU_BUILD_NUMBER
    // The macro has to expand to a quoted string, because QStringLiteral accepts only a literal.
    // Without the macro the empty result makes versionText() use its default number.
    return QStringLiteral(DAVU_BUILD_NUMBER);
#else
    return QString();
#endif
}

// Builds the card from a header row, a divider and a wrapping row of links. It also sets
// m_shareButton and appends to m_linkButtons, so it is meant to run once per page.
QWidget* SettingsViewController::makeAboutCard()
{
    auto* card = new DSCardView(12, false);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(18, 16, 18, 16);
    stack->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* logo = new VexaIconView;
    logo->setImage(BrandLogoView::appIcon(56));
    logo->setFixedSize(56, 56);
    header->addWidget(logo);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* name = new DSLabel(QStringLiteral("Davu ROR"));
    name->setFont(DSFont::system(17, QFont::Bold));
    name->setTextColor(DSPalette::textPrimary());
    names->addWidget(name);
    const QString version = QCoreApplication::applicationVersion();
    auto* versionLabel = new DSLabel(versionText(version, buildNumber()));
    versionLabel->setFont(DSFont::system(12.5));
    versionLabel->setTextColor(DSPalette::textSecondary());
    names->addWidget(versionLabel);
    // The stretch gives the names the spare width and pushes the share button to the right edge.
    header->addLayout(names, 1);
    // Linux has no store review to ask for, so there is no "Rate the App" button.
    QPointer<SettingsViewController> weak(this);
    m_shareButton = new DSButton(Strings::stShareApp(), QStringLiteral("ui-share"), DSButton::Style::outline, false,
                                 [weak] {
                                     if (weak)
                                         weak->shareApp();
                                 },
                                 30);
    header->addWidget(m_shareButton);
    stack->addLayout(header);
    stack->addWidget(makeDivider());
    std::vector<QWidget*> links;
    for (const WebLinks::Link& link : WebLinks::aboutLinks()) {
        // The address is captured by value, because the loop's reference is gone by the time a
        // click arrives.
        auto* button = new DSLinkButton(link.title, [address = link.address] { WebLinks::openWebLink(address); });
        m_linkButtons.push_back(button);
        links.push_back(button);
    }
    // The flow row takes over the vector and becomes the parent of the buttons; m_linkButtons
    // keeps plain pointers for linkButtons() and owns nothing. Links are 20 apart in a row and
    // rows are 8 apart.
    stack->addWidget(new FlowRowView(std::move(links), 20, 8));
    return card;
}

void SettingsViewController::shareApp()
{
    // Linux has no share sheet: the menu mails the text or copies it.
    const QString address = WebLinks::websiteAddress();
    const QString message = Strings::format(Strings::stShareText(), address);
    // popup() returns at once, so the menu lives on the heap and its actions hold their own copy
    // of the message; they run after this method has returned.
    auto* menu = new QMenu(this);
    menu->addAction(mnemonicSafe(Strings::shareEmail()), [message] {
        // The address has no recipient; only the body is filled in, and the desktop's mail handler
        // opens the draft.
        QUrl mail(QStringLiteral("mailto:"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("body"), message);
        mail.setQuery(query);
        QDesktopServices::openUrl(mail);
    });
    menu->addAction(mnemonicSafe(Strings::shareCopy()), [message] { QApplication::clipboard()->setText(message); });
    QWidget* anchor = m_shareButton ? static_cast<QWidget*>(m_shareButton) : this;
    // The menu opens at the bottom left corner of the share button, or of the page when there is
    // no button.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
    // Deletion waits for the event loop, because Qt can hide a menu before it triggers the chosen
    // action. Deleting the menu at once would take that action with it.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
}

} // namespace davu
