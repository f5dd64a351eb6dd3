/*
 * Copies author, subject and the two dates from an annotation's dictionary into the model's base
 * record. Dates are read leniently: parsePDFDate splits the text into fields and a zone offset,
 * digitsField supplies a default for a missing or broken field, and assemble carries fields that
 * are too large into the next unit and converts to UTC. An entry that is missing or does not read
 * leaves the model's value as it was.
 */
#include "interchange/NativeAnnotationMetadata.h"

#include <QTimeZone>

#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"

namespace davu {
namespace {

const QString& subjectKey()
{
    static const QString key = QStringLiteral("/Subj");
    return key;
}

const QString& creationDateKey()
{
    static const QString key = QStringLiteral("/CreationDate");
    return key;
}

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Foundation-style lenient assembly: each field past its range carries into
// the next larger unit.
std::optional<QDateTime> assemble(int year, int month, int day, int hour, int minute, int second, qint64 offset,
                                  bool zoneKnown)
{
    // QDate has no year 0, so a year of 0000 yields no date.
    QDate date(year, 1, 1);
    if (!date.isValid())
        return std::nullopt;
    // Month and day are added as steps from 1 January, so month 13 of 2023 becomes January 2024
    // and 30 February 2023 becomes 2 March.
    date = date.addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const QDateTime local(date, QTime(0, 0), zoneKnown ? QTimeZone(int(offset)) : QTimeZone::systemTimeZone());
    if (!local.isValid())
        return std::nullopt;
    // The time is added as seconds after midnight, so in a fixed-offset zone hour 25 becomes 01:00
    // on the next day.
    const QDateTime utc = local.addSecs(seconds).toUTC();
    // Fields rolled past year 9999 (or before year 1) name no date any store can
    // hold: such a date reads as absent rather than costing the annotation its record.
    if (!utc.isValid() || utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

} // namespace

// Reads a fixed-width number, or returns the fallback when the field runs past the text or holds
// anything but ASCII digits. That check matters because parsePDFDate collects its run with
// isNumber, which accepts other numeric characters too. In "20240315", start 4 and length 2 give
// 3, while start 8 gives the fallback.
int digitsField(int start, int length, int fallback, const QString& digits)
{
    if (start < 0 || length <= 0 || start + length > digits.size())
        return fallback;
    int value = 0;
    for (int i = start; i < start + length; ++i) {
        const QChar c = digits[i];
        if (c < u'0' || c > u'9')
            return fallback;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<QDateTime> parsePDFDate(const QString& input)
{
    QString text = trimmedSpacesAndTabs(input);
    if (text.startsWith(QLatin1String("D:")))
        text = text.mid(2);
    qsizetype run = 0;
    while (run < text.size() && text[run].isNumber())
        ++run;
    // The year is the one field that must be present; "202403" reads as 1 March 2024 at midnight.
    if (run < 4)
        return std::nullopt;
    // Only the first fourteen characters count; the rest of the run is ignored.
    const QString digits = text.left(std::min<qsizetype>(run, 14));
    const int year = digitsField(0, 4, 0, digits);
    const int month = digitsField(4, 2, 1, digits);
    const int day = digitsField(6, 2, 1, digits);
    const int hour = digitsField(8, 2, 0, digits);
    const int minute = digitsField(10, 2, 0, digits);
    const int second = digitsField(12, 2, 0, digits);

    // Text with no zone, or with a zone that starts with anything but a sign, keeps offset 0 and
    // is read as UTC, not as local time.
    qint64 offset = 0;
    const QString zone = text.mid(run);
    if (!zone.isEmpty() && (zone[0] == u'+' || zone[0] == u'-')) {
        QString numbers;
        // Keeping only the numeric characters drops the apostrophes of a PDF zone: +05'30' leaves
        // "0530", an offset of 19800 seconds, so 10:00 there becomes 04:30 UTC.
        for (QChar c : zone.mid(1))
            if (c.isNumber())
                numbers.append(c);
        if (numbers.size() >= 2) {
            const int hours = digitsField(0, 2, 0, numbers);
            const int minutes = numbers.size() >= 4 ? digitsField(2, 2, 0, numbers) : 0;
            offset = qint64(hours) * 3600 + qint64(minutes) * 60;
            if (zone[0] == u'-')
                offset = -offset;
        }
    }
    // Zones beyond ±18 hours do not exist; the local zone applies then.
    const bool zoneKnown = std::abs(offset) <= 18 * 3600;
    return assemble(year, month, day, hour, minute, second, offset, zoneKnown);
}

// The author is trimmed and ignored when nothing remains, whereas a subject is stored untrimmed
// and skipped only when empty. Each date is parsed on its own, so one that does not read does not
// affect the other.
void applyCommonMetadata(const PdfAnnotation& annotation, AnyAnnotation& model)
{
    AnnotationBase& base = model.base();
    const PdfObject dict = PdfObject::annotationDictionary(annotation);
    if (auto user = dict.get(u"T").toText()) {
        const QString author = user->trimmed();
        if (!author.isEmpty())
            base.author = author;
    }
    if (auto subject = dict.get(subjectKey()).toText(); subject && !subject->isEmpty())
        base.subject = *subject;
    if (auto modified = dict.get(u"M").toText())
        if (auto date = parsePDFDate(*modified))
            base.modifiedAt = *date;
    if (auto created = dict.get(creationDateKey()).toText())
        if (auto date = parsePDFDate(*created))
            base.createdAt = *date;
}

} // namespace davu
