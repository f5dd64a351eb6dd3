/*
 * Words the distance between two moments in a given language, as in "3 days ago". text picks the
 * largest unit that fits, counts whole units and lets an ICU formatter, cached per thread, do the
 * wording.
 */
#include "platform/core/RelativeDateTime.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace davu {

namespace {

struct Unit {
    qint64 seconds;
    URelativeDateTimeUnit unit;
};

// Must run from largest to smallest, as text takes the first that fits. A month counts as 30 days
// and a year as 365.
constexpr Unit units[] = {
    {31536000, UDAT_REL_UNIT_YEAR}, {2592000, UDAT_REL_UNIT_MONTH}, {604800, UDAT_REL_UNIT_WEEK},
    {86400, UDAT_REL_UNIT_DAY},     {3600, UDAT_REL_UNIT_HOUR},     {60, UDAT_REL_UNIT_MINUTE},
    {1, UDAT_REL_UNIT_SECOND},
};

std::unique_ptr<icu::RelativeDateTimeFormatter> makeFormatter(const QString& languageTag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(languageTag.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus()) {
        // ICU calls do nothing when handed a failed status, so it is reset before the formatter is
        // built.
        status = U_ZERO_ERROR;
        locale = icu::Locale::getEnglish();
    }
    auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, UDAT_STYLE_LONG,
                                                                      UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    return formatter;
}

// Building a formatter loads locale data; keep the last one per thread.
icu::RelativeDateTimeFormatter* formatterFor(const QString& languageTag)
{
    thread_local QString cachedTag;
    thread_local std::unique_ptr<icu::RelativeDateTimeFormatter> cached;
    if (!cached || cachedTag != languageTag) {
        cached = makeFormatter(languageTag);
        if (!cached)
            cached = makeFormatter(QStringLiteral("en"));
        // The requested tag is kept even when English stood in, so the next call does not try the
        // failed language again.
        cachedTag = languageTag;
    }
    return cached.get();
}

} // namespace

QString RelativeDateTime::text(const QDateTime& date, const QDateTime& reference, const QString& languageTag)
{
    const qint64 offset = reference.secsTo(date); // negative: the moment is in the past
    const qint64 distance = offset < 0 ? -offset : offset;
    // Seconds are the default because a distance of 0 reaches no unit in the table.
    const Unit* chosen = &units[std::size(units) - 1];
    for (const Unit& u : units) {
        if (distance >= u.seconds) {
            chosen = &u;
            break;
        }
    }
    // The integer division drops the remainder: 5400 seconds ago is 5400 / 3600 = 1 hour, so -1,
    // and 360 days ahead is 12 months.
    const double amount = double(distance / chosen->seconds) * (offset < 0 ? -1 : 1);

    icu::RelativeDateTimeFormatter* formatter = formatterFor(languageTag);
    if (!formatter)
        return {};
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    formatter->formatNumeric(amount, chosen->unit, out, status);
    if (U_FAILURE(status))
        return {};
    // Both libraries hold UTF-16, so the units are copied without conversion.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

} // namespace davu
