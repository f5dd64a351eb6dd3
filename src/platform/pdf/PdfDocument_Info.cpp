#include <QSet>
#include <QTimeZone>

#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfObjectValue.h"
#include "PdfXmpInfo.h"

namespace davu {
namespace {

const char* const textKeys[] = {"Title", "Author", "Subject", "Keywords", "Creator", "Producer"};
const char* const dateKeys[] = {"CreationDate", "ModDate"};

// "D:YYYYMMDDHHmmSSOHH'mm'", every part after the year optional.
QDateTime parseDate(QString text)
{
    if (text.startsWith(QLatin1String("D:")))
        text = text.mid(2);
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
        offset = (field(15, 2, 0) * 60 + field(18, 2, 0)) * 60;
        if (text[14] == QLatin1Char('-'))
            offset = -offset;
    }
    return QDateTime(date, time, QTimeZone(offset));
}

QString formatDate(const QDateTime& when)
{
    const QDateTime utc = when.toUTC();
    return QStringLiteral("D:") + utc.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("Z");
}

pdf_obj* infoDict(fz_context* ctx, pdf_document* doc)
{
    return pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info));
}

PdfStatus failed(const mu::Caught& caught)
{
    return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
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
    fz_try(ctx) { pdf_update_stream(ctx, doc, pdf_dict_get(ctx, root, PDF_NAME(Metadata)), buffer, 0); }
    fz_always(ctx) { fz_drop_buffer(ctx, buffer); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace

QString PdfDocument::version() const
{
    if (!d)
        return {};
    DocLock lock(d->mutex);
    fz_context* ctx = mu::context();
    int version = 0;
    mu::guarded(ctx, [&] { version = pdf_version(ctx, d->doc); });
    return QStringLiteral("%1.%2").arg(version / 10).arg(version % 10);
}

namespace {

bool hasPermission(PdfDocumentState* d, fz_permission permission)
{
    if (!d)
        return true;
    DocLock lock(d->mutex);
    fz_context* ctx = mu::context();
    int allowed = 1;
    mu::guarded(ctx, [&] { allowed = pdf_has_permission(ctx, d->doc, permission); });
    return allowed != 0;
}

} // namespace

bool PdfDocument::allowsPrinting() const
{
    return hasPermission(d.get(), FZ_PERMISSION_PRINT);
}

bool PdfDocument::allowsCopying() const
{
    return hasPermission(d.get(), FZ_PERMISSION_COPY);
}

QVariantMap PdfDocument::attributes() const
{
    QVariantMap out;
    const detail::PdfDocumentCall call(d);
    if (!call)
        return out;
    fz_context* ctx = mu::context();
    pdf_obj* info = infoDict(ctx, d->doc);
    for (const char* key : textKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, info, key);
        if (pdf_is_string(ctx, value))
            out.insert(QString::fromLatin1(key), detail::decodeText(ctx, value));
    }
    for (const char* key : dateKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, info, key);
        if (!pdf_is_string(ctx, value))
            continue;
        const QDateTime when = parseDate(detail::decodeText(ctx, value));
        if (when.isValid())
            out.insert(QString::fromLatin1(key), when);
    }
    return out;
}

PdfStatus PdfDocument::setAttributes(const QVariantMap& attributes)
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    fz_context* ctx = mu::context();
    pdf_obj* info = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        info = pdf_add_new_dict(ctx, d->doc, 8);
        pdf_dict_put(ctx, pdf_trailer(ctx, d->doc), PDF_NAME(Info), info);
    });
    if (caught.failed())
        return failed(caught);
    PdfStatus result;
    for (auto it = attributes.begin(); it != attributes.end() && result.ok(); ++it) {
        QString text;
        if (it.value().typeId() == QMetaType::QDateTime)
            text = formatDate(it.value().toDateTime());
        else if (it.value().typeId() == QMetaType::QStringList)
            text = it.value().toStringList().join(QStringLiteral(", "));
        else
            text = it.value().toString();
        const QByteArray key = detail::bareKey(it.key());
        caught = detail::putParsed(ctx, d->doc, info, key.constData(), detail::serializeText(text));
        if (caught.failed())
            result = failed(caught);
    }
    pdf_drop_obj(ctx, info);
    if (!result.ok())
        return result;
    // The XMP packet says what Info now says; one that cannot be read that
    // way goes, rather than go on saying something else.
    const PdfObject metadata = PdfObject::catalog(*this).get(u"Metadata");
    if (!metadata.isStream())
        return result;
    const PdfResult<PdfStreamData> data = metadata.streamData();
    const std::optional<QByteArray> packet =
        data.ok() && !data.value().imageEncoded ? detail::xmpWithInfo(data.value().data, attributes) : std::nullopt;
    if (packet && *packet == data.value().data)
        return result;
    caught = mu::guarded(ctx, [&] { replaceXmp(ctx, d->doc, packet); });
    return caught.failed() ? failed(caught) : result;
}

namespace {

constexpr int maxOutlineDepth = 64;
constexpr int maxOutlineItems = 100000;

void readItems(fz_context* ctx, pdf_document* doc, pdf_obj* first, int depth, QSet<int>& seen, QList<PdfOutlineItem>& out)
{
    if (depth > maxOutlineDepth)
        return;
    for (pdf_obj* node = first; node && pdf_is_dict(ctx, node); node = pdf_dict_get(ctx, node, PDF_NAME(Next))) {
        // Outlines in damaged files loop; each entry is read once.
        const int num = pdf_to_num(ctx, node);
        if (num <= 0 || seen.contains(num) || seen.size() >= maxOutlineItems)
            return;
        seen.insert(num);
        PdfOutlineItem item;
        pdf_obj* title = pdf_dict_get(ctx, node, PDF_NAME(Title));
        if (pdf_is_string(ctx, title))
            item.label = detail::decodeText(ctx, title);
        item.destination = detail::readDestination(ctx, doc, node);
        item.open = pdf_dict_get_int(ctx, node, PDF_NAME(Count)) > 0;
        readItems(ctx, doc, pdf_dict_get(ctx, node, PDF_NAME(First)), depth + 1, seen, item.children);
        out.append(item);
    }
}

int visibleCount(const QList<PdfOutlineItem>& items)
{
    int n = 0;
    for (const PdfOutlineItem& item : items)
        n += 1 + (item.open ? visibleCount(item.children) : 0);
    return n;
}

// Writes `items` as the children of `parent`. Each MuPDF step is guarded on its own.
mu::Caught writeItems(fz_context* ctx, pdf_document* doc, pdf_obj* parent, const QList<PdfOutlineItem>& items, int depth)
{
    if (items.isEmpty() || depth > maxOutlineDepth)
        return {};
    QList<pdf_obj*> nodes;
    int pageCount = 0;
    mu::Caught caught = mu::guarded(ctx, [&] { pageCount = pdf_count_pages(ctx, doc); });
    for (int i = 0; i < items.size() && !caught.failed(); ++i) {
        pdf_obj* node = nullptr;
        caught = mu::guarded(ctx, [&] { node = pdf_add_new_dict(ctx, doc, 6); });
        if (node)
            nodes.append(node);
    }
    for (int i = 0; i < nodes.size() && !caught.failed(); ++i) {
        pdf_obj* node = nodes[i];
        const PdfOutlineItem& item = items[i];
        pdf_obj* prev = i > 0 ? nodes[i - 1] : nullptr;
        pdf_obj* next = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
        const int count = item.children.isEmpty() ? 0 : (item.open ? visibleCount(item.children) : -visibleCount(item.children));
        const bool hasTarget = item.destination && item.destination->pageIndex >= 0 && item.destination->pageIndex < pageCount;
        const int pageIndex = hasTarget ? item.destination->pageIndex : 0;
        const float x = hasTarget ? float(item.destination->point.x()) : 0;
        const float y = hasTarget ? float(item.destination->point.y()) : 0;
        caught = mu::guarded(ctx, [&] {
            pdf_dict_put(ctx, node, PDF_NAME(Parent), parent);
            if (prev)
                pdf_dict_put(ctx, node, PDF_NAME(Prev), prev);
            if (next)
                pdf_dict_put(ctx, node, PDF_NAME(Next), next);
            if (count)
                pdf_dict_put_int(ctx, node, PDF_NAME(Count), count);
            if (hasTarget) {
                pdf_obj* action = pdf_dict_put_dict(ctx, node, PDF_NAME(A), 2);
                pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(GoTo));
                pdf_obj* dest = pdf_dict_put_array(ctx, action, PDF_NAME(D), 5);
                pdf_array_push(ctx, dest, detail::lookupPageObject(ctx, doc, pageIndex));
                pdf_array_push(ctx, dest, PDF_NAME(XYZ));
                pdf_array_push_real(ctx, dest, x);
                pdf_array_push_real(ctx, dest, y);
                pdf_array_push_int(ctx, dest, 0);
            }
        });
        if (!caught.failed())
            caught = detail::putParsed(ctx, doc, node, "Title", detail::serializeText(item.label));
        if (!caught.failed())
            caught = writeItems(ctx, doc, node, item.children, depth + 1);
    }
    if (!caught.failed() && !nodes.isEmpty()) {
        caught = mu::guarded(ctx, [&] {
            pdf_dict_put(ctx, parent, PDF_NAME(First), nodes.first());
            pdf_dict_put(ctx, parent, PDF_NAME(Last), nodes.last());
        });
    }
    for (pdf_obj* node : nodes)
        pdf_drop_obj(ctx, node);
    return caught;
}

} // namespace

std::optional<QList<PdfOutlineItem>> PdfDocument::outline() const
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return std::nullopt;
    fz_context* ctx = mu::context();
    pdf_obj* outlines = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, d->doc), PDF_NAME(Root)), PDF_NAME(Outlines));
    if (!pdf_is_dict(ctx, outlines))
        return std::nullopt;
    QList<PdfOutlineItem> items;
    QSet<int> seen;
    readItems(ctx, d->doc, pdf_dict_get(ctx, outlines, PDF_NAME(First)), 0, seen, items);
    return items;
}

PdfStatus PdfDocument::setOutline(const std::optional<QList<PdfOutlineItem>>& items)
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    fz_context* ctx = mu::context();
    pdf_obj* outlines = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, d->doc), PDF_NAME(Root));
        pdf_dict_del(ctx, root, PDF_NAME(Outlines));
        if (!items)
            return;
        outlines = pdf_add_new_dict(ctx, d->doc, 4);
        pdf_dict_put(ctx, outlines, PDF_NAME(Type), PDF_NAME(Outlines));
        pdf_dict_put(ctx, root, PDF_NAME(Outlines), outlines);
    });
    if (!caught.failed() && items) {
        caught = writeItems(ctx, d->doc, outlines, *items, 0);
        const int count = visibleCount(*items);
        if (!caught.failed() && count)
            caught = mu::guarded(ctx, [&] { pdf_dict_put_int(ctx, outlines, PDF_NAME(Count), count); });
    }
    pdf_drop_obj(ctx, outlines);
    return caught.failed() ? failed(caught) : PdfStatus();
}

} // namespace davu
