/*
 * Moves a document's Info entries between the PDF and a QVariantMap. Reading takes a fixed set of
 * text and date keys from the trailer's Info dictionary. Writing puts a fresh dictionary in the
 * trailer first and then fills it, so entries absent from the map do not carry over. The XMP
 * packet is a second copy of the same facts, brought into line by a separate call with the same
 * map. MuPDF errors are caught by mu::guarded on the writing paths and come back as a PdfStatus.
 */
#include "PdfInfoDictionary.h"

#include <QTimeZone>

#include "PdfDocument.h"
#include "PdfObjectValue.h"
#include "PdfXmpInfo.h"

namespace davu::detail {
namespace {

const char* const textKeys[] = {"Title", "Author", "Subject", "Keywords", "Creator", "Producer"};
const char* const dateKeys[] = {"CreationDate", "ModDate"};

// "D:YYYYMMDDHHmmSSOHH'mm'", every part after the year optional.
QDateTime parseDate(QString text)
{
    if (text.startsWith(QLatin1String("D:")))
        text = text.mid(2);
    // A part that is cut short or not a number takes its fallback: "2024" alone gives 1 January
    // 2024, 00:00:00. Only the year has an impossible fallback, so a text without one is refused.
    auto field = [&](int at, int len, int fallback) {
        bool ok = false;
        const int v = text.mid(at, len).toInt(&ok);
        return ok && text.size() >= at + len ? v : fallback;
    };
    const int year = field(0, 4, -1);
    if (year < 0)
        return {};
    const QDate date(year, field(4, 2, 1), field(6, 2, 1));
    const QTime time(field(8, 2, 0), field(10, 2, 0), field(12, 2, 0));
    if (!date.isValid() || !time.isValid())
        return {};
    int offset = 0;
    if (text.size() > 14 && (text[14] == QLatin1Char('+') || text[14] == QLatin1Char('-'))) {
        // The minutes start at 18 because 17 holds the apostrophe: "20240131120000+02'30'" gives
        // (2 * 60 + 30) * 60 = 9000 seconds. With a "Z", or nothing there, the offset stays 0.
        offset = (field(15, 2, 0) * 60 + field(18, 2, 0)) * 60;
        if (text[14] == QLatin1Char('-'))
            offset = -offset;
    }
    return QDateTime(date, time, QTimeZone(offset));
}

// Converted to UTC first, so the fixed "Z" is true for a time of any zone: 14:30 at +02:00 is
// written as 123000Z. Fractions of a second are lost.
QString formatDate(const QDateTime& when)
{
    const QDateTime utc = when.toUTC();
    return QStringLiteral("D:") + utc.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("Z");
}

pdf_obj* infoDict(fz_context* ctx, pdf_document* doc)
{
    return pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info));
}

// Puts `packet` in the catalog's XMP stream, or takes the stream out when
// there is none. Plain C-style: runs under fz_try.
void replaceXmp(fz_context* ctx, pdf_document* doc, const std::optional<QByteArray>& packet)
{
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    if (!packet) {
        pdf_dict_del(ctx, root, PDF_NAME(Metadata));
        return;
    }
    fz_buffer* buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(packet->constData()),
                                                       size_t(packet->size()));
    // The stream is updated in place, so the catalog's reference to it still holds. The 0 says
    // that the bytes are not compressed. The buffer is dropped whether or not the update throws.
    fz_try(ctx) { pdf_update_stream(ctx, doc, pdf_dict_get(ctx, root, PDF_NAME(Metadata)), buffer, 0); }
    fz_always(ctx) { fz_drop_buffer(ctx, buffer); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

PdfStatus failed(const mu::Caught& caught)
{
    return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
}

} // namespace

// A value that is not a string, or a date that does not parse, is left out of the map instead of
// failing the read. Without an Info dictionary the lookups find nothing and the map is empty.
QVariantMap readInfo(fz_context* ctx, pdf_document* doc)
{
    QVariantMap out;
    pdf_obj* info = infoDict(ctx, doc);
    for (const char* key : textKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, info, key);
        if (pdf_is_string(ctx, value))
            out.insert(QString::fromLatin1(key), decodeText(ctx, value));
    }
    for (const char* key : dateKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, info, key);
        if (!pdf_is_string(ctx, value))
            continue;
        const QDateTime when = parseDate(decodeText(ctx, value));
        if (when.isValid())
            out.insert(QString::fromLatin1(key), when);
    }
    return out;
}

PdfStatus writeInfo(fz_context* ctx, pdf_document* doc, const QVariantMap& attributes)
{
    pdf_obj* info = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        info = pdf_add_new_dict(ctx, doc, 8);
        pdf_dict_put(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info), info);
    });
    if (caught.failed())
        return failed(caught);
    PdfStatus result;
    // Stops at the first entry that cannot be put. Dates get the PDF form, lists are joined ("a",
    // "b" becomes "a, b"), and other types go through toString.
    for (auto it = attributes.begin(); it != attributes.end() && result.ok(); ++it) {
        QString text;
        if (it.value().typeId() == QMetaType::QDateTime)
            text = formatDate(it.value().toDateTime());
        else if (it.value().typeId() == QMetaType::QStringList)
            text = it.value().toStringList().join(QStringLiteral(", "));
        else
            text = it.value().toString();
        const BareKey key(it.key());
        caught = putParsed(ctx, doc, info, key.constData(), serializeText(text));
        if (caught.failed())
            result = failed(caught);
    }
    // Gives up only this function's reference; the trailer holds its own.
    pdf_drop_obj(ctx, info);
    return result;
}

PdfStatus keepXmpInStep(const PdfDocument& document, fz_context* ctx, pdf_document* doc, const QVariantMap& attributes)
{
    // PdfObject locks the document's mutex, which the caller already holds, so this relies on the
    // mutex letting one thread lock it again.
    const PdfObject metadata = PdfObject::catalog(document).get(u"Metadata");
    if (!metadata.isStream())
        return {};
    const PdfResult<PdfStreamData> data = metadata.streamData();
    const std::optional<QByteArray> packet =
        data.ok() && !data.value().imageEncoded ? xmpWithInfo(data.value().data, attributes) : std::nullopt;
    // An unchanged packet is not written again, which leaves the stream object untouched.
    if (packet && *packet == data.value().data)
        return {};
    const mu::Caught caught = mu::guarded(ctx, [&] { replaceXmp(ctx, doc, packet); });
    return caught.failed() ? failed(caught) : PdfStatus();
}

} // namespace davu::detail
