#pragma once
// The maker's web pages and support address, and opening them.
#include <QString>

#include <vector>

namespace davu::WebLinks {

struct Link {
    QString title;
    QString address;
};
// Website, Help, Privacy, Terms of Service, Contact Support, in this order.
std::vector<Link> aboutLinks();
QString websiteAddress();
// Opens a web page in the browser, or a mail link in the mail program;
// addresses that are not valid URLs, and other schemes, do nothing.
void openWebLink(const QString& address);

} // namespace davu::WebLinks
