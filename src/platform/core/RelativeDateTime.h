#pragma once

#include <QDateTime>
#include <QString>

namespace davu {

// How far a moment lies from a reference moment in words, with full unit names
// ("2 hours ago", "in 3 days"), in an interface language given as a BCP 47 tag
// ("en", "pt-BR"). The words come from ICU's relative date-time formatter; the
// unit is the largest one the distance fills at least once.
class RelativeDateTime {
public:
    RelativeDateTime() = delete;

    static QString text(const QDateTime& date, const QDateTime& reference, const QString& languageTag);
};

} // namespace davu
