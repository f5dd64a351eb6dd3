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
    if (linkType == LinkType::page)
        return QStringLiteral("Go to page ") + QString::number(targetPageIndex.value_or(0) + 1);
    if (urlString && !urlString->isEmpty())
        return *urlString;
    return QStringLiteral("No URL set");
}

std::optional<QUrl> LinkAnnotation::normalizedURL() const
{
    if (linkType != LinkType::url || !urlString)
        return std::nullopt;
    QString s = urlString->trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (!s.contains(QStringLiteral("://")))
        s.prepend(QStringLiteral("https://"));
    const QUrl url(s, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace davu
