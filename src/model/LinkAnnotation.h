#pragma once

#include "model/AnnotationBase.h"
#include <QUrl>

namespace davu {

struct LinkAnnotation : AnnotationBase {
    static constexpr AnnotationType annotationType = AnnotationType::link;
    LinkType linkType = LinkType::url;
    std::optional<QString> urlString;
    std::optional<qint64> targetPageIndex;
    bool operator==(const LinkAnnotation&) const = default;

    // One line saying where the link leads (fixed English, not catalog text).
    QString summaryText() const;
    // The address following a web link opens; none for page links and unusable addresses.
    std::optional<QUrl> normalizedURL() const;

    void writeOwn(Json& out) const;
    static LinkAnnotation readOwn(const stored::Reader& in, AnnotationBase base);
};

} // namespace davu
