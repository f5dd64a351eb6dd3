/*
 * Stores links to pages or web addresses as JSON, describes them in one line and turns typed text
 * into an address that can be opened. Both the summary and the address depend on linkType first,
 * so an unused target of the other kind may stay stored without effect.
 */
#include "model/LinkAnnotation.h"

namespace davu {

void LinkAnnotation::writeOwn(Json& o) const
{
    using namespace stored;
    o["linkType"] = enumValue(linkType);
    if (urlString)
        o["urlString"] = text(*urlString);
    if (targetPageIndex)
        o["targetPageIndex"] = *targetPageIndex;
}

LinkAnnotation LinkAnnotation::readOwn(const stored::Reader& in, AnnotationBase base)
{
    using namespace stored;
    LinkAnnotation a;
    static_cast<AnnotationBase&>(a) = std::move(base);
    a.linkType = in.req("linkType", toEnum<LinkType>);
    a.urlString = in.opt("urlString", toText);
    a.targetPageIndex = in.opt("targetPageIndex", toInteger);
    return a;
}

QString LinkAnnotation::summaryText() const
{
    // A missing index counts as 0 and reads "Go to page 1"; a stored 4 reads "Go to page 5".
    if (linkType == LinkType::page) {
        // The page number is one more than the stored index. Counting non-negative
        // indices in unsigned 64 bits keeps the largest stored index from overflowing.
        const qint64 index = targetPageIndex.value_or(0);
        const QString number = index >= 0 ? QString::number(quint64(index) + 1) : QString::number(index + 1);
        return QStringLiteral("Go to page ") + number;
    }
    if (urlString && !urlString->isEmpty())
        return *urlString;
    return QStringLiteral("No URL set");
}

std::optional<QUrl> LinkAnnotation::normalizedURL() const
{
    if (linkType != LinkType::url || !urlString)
        return std::nullopt;
    // Trimming comes first, so text of blanks alone counts as empty and the scheme tests see the
    // first real character.
    QString s = urlString->trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // "mailto:" carries no "//"; an allowed scheme already named is kept.
    const bool named = s.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    if (!named && !s.contains(QStringLiteral("://")))
        s.prepend(QStringLiteral("https://"));
    // StrictMode makes malformed text invalid instead of repairing it, and the next check then
    // turns it away.
    const QUrl url(s, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace davu
