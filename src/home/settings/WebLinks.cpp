/*
 * Builds a list of titled links and opens an address in the desktop's own program after checking
 * its form and scheme.
 */
#include "home/settings/WebLinks.h"

#include "strings/Strings.h"

#include <QDesktopServices>
#include <QUrl>

namespace davu::WebLinks {

QString websiteAddress() { return QStringLiteral("https://davuror.org/"); }

std::vector<Link> aboutLinks()
{
    const QString site = websiteAddress();
    return {
        {Strings::stLinkWebsite(), site},
        {Strings::menuHelp(), site + QStringLiteral("help/en/linux/")},
        {Strings::stLinkPrivacy(), site + QStringLiteral("privacy.html")},
        {Strings::stTerms(), site + QStringLiteral("term.html")},
        {Strings::stContact(), QStringLiteral("mailto:support@davuror.org")},
    };
}

void openWebLink(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // QUrl stores the scheme in lower case, so HTTPS passes too. An address without a scheme
    // yields an empty one and is dropped.
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http") &&
                           scheme != QLatin1String("mailto")))
        return;
    QDesktopServices::openUrl(url);
}

} // namespace davu::WebLinks
