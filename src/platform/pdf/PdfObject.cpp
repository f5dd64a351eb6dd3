#include "PdfObject.h"

#include <cmath>
#include <cstring>

#include "PdfAnnotation.h"
#include "PdfDocument.h"
#include "PdfDocumentState.h"
#include "PdfObjectValue.h"
#include "PdfPage.h"

namespace davu {

struct PdfObjectState {
    std::shared_ptr<PdfDocumentState> doc;
    pdf_obj* obj = nullptr; // as reached: an indirect reference or a direct object
    ~PdfObjectState()
    {
        DocLock lock(doc->mutex);
        pdf_drop_obj(mu::context(), obj);
    }
};

// Builds handles from the state behind the public handle classes.
struct PdfObjectAccess {
    static PdfObject make(const std::shared_ptr<PdfDocumentState>& doc, pdf_obj* obj)
    {
        if (!doc || !obj)
            return {};
        auto state = std::make_shared<PdfObjectState>();
        state->doc = doc;
        state->obj = pdf_keep_obj(mu::context(), obj);
        return PdfObject(std::move(state));
    }
    static const std::shared_ptr<PdfDocumentState>& doc(const PdfDocument& d) { return d.d; }
    static const std::shared_ptr<PdfPageState>& page(const PdfPage& p) { return p.d; }
    static const std::shared_ptr<PdfAnnotationState>& annotation(const PdfAnnotation& a) { return a.d; }
    static const std::shared_ptr<PdfObjectState>& state(const PdfObject& o) { return o.d; }
};

namespace {

using Access = PdfObjectAccess;

pdf_obj* resolved(fz_context* ctx, pdf_obj* obj)
{
    pdf_obj* r = nullptr;
    mu::guarded(ctx, [&] { r = pdf_resolve_indirect_chain(ctx, obj); });
    return r;
}

bool isStreamObject(fz_context* ctx, pdf_obj* obj)
{
    int stream = 0;
    mu::guarded(ctx, [&] { stream = pdf_is_stream(ctx, obj); });
    return stream != 0;
}

QByteArray bareKey(QStringView key)
{
    return (key.startsWith(u'/') ? key.mid(1) : key).toUtf8();
}

bool isImageCodec(const char* name)
{
    return !std::strcmp(name, "DCTDecode") || !std::strcmp(name, "DCT") || !std::strcmp(name, "JPXDecode");
}

struct StreamJob {
    pdf_obj* obj;
    qsizetype maxBytes;
    bool raw;
    fz_buffer* buffer;
    bool tooLarge;
};

// Plain C-style: runs under fz_try. Reads in chunks so that the limit holds
// before memory is taken, whatever the filters inflate to.
mu::Caught readStream(fz_context* ctx, StreamJob& job)
{
    fz_stream* stm = nullptr;
    fz_buffer* buf = nullptr;
    fz_var(stm);
    fz_var(buf);
    mu::Caught caught;
    fz_try(ctx)
    {
        stm = job.raw ? pdf_open_raw_stream(ctx, job.obj) : pdf_open_stream(ctx, job.obj);
        buf = fz_new_buffer(ctx, 4096);
        unsigned char chunk[16384];
        for (;;) {
            const size_t n = fz_read(ctx, stm, chunk, sizeof chunk);
            if (n == 0)
                break;
            if (fz_buffer_storage(ctx, buf, nullptr) + n > size_t(job.maxBytes)) {
                job.tooLarge = true;
                break;
            }
            fz_append_data(ctx, buf, chunk, n);
        }
        job.buffer = buf;
        buf = nullptr;
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stm);
        fz_drop_buffer(ctx, buf);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

} // namespace

PdfObject PdfObject::catalog(const PdfDocument& document)
{
    const auto& doc = Access::doc(document);
    if (!doc)
        return {};
    DocLock lock(doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* root = nullptr;
    mu::guarded(ctx, [&] { root = pdf_dict_get(ctx, pdf_trailer(ctx, doc->doc), PDF_NAME(Root)); });
    return Access::make(doc, root);
}

PdfObject PdfObject::trailer(const PdfDocument& document)
{
    const auto& doc = Access::doc(document);
    if (!doc)
        return {};
    DocLock lock(doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* trailer = nullptr;
    mu::guarded(ctx, [&] { trailer = pdf_trailer(ctx, doc->doc); });
    return Access::make(doc, trailer);
}

PdfObject PdfObject::pageDictionary(const PdfPage& page)
{
    const auto& p = Access::page(page);
    if (!p)
        return {};
    DocLock lock(p->doc->mutex);
    return Access::make(p->doc, p->obj);
}

PdfObject PdfObject::annotationDictionary(const PdfAnnotation& annotation)
{
    const auto& a = Access::annotation(annotation);
    if (!a)
        return {};
    DocLock lock(a->doc->mutex);
    return Access::make(a->doc, a->obj);
}

PdfObject PdfObject::pageResources(const PdfPage& page)
{
    PdfObject node = pageDictionary(page);
    for (int examined = 0; examined < 32 && node.isDictionary(); ++examined) {
        PdfObject resources = node.get(u"Resources");
        if (resources.isDictionary())
            return resources;
        node = node.get(u"Parent");
    }
    return {};
}

PdfObject::Kind PdfObject::kind() const
{
    if (!d)
        return Kind::Null;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    if (!v || pdf_is_null(ctx, v))
        return Kind::Null;
    if (pdf_is_bool(ctx, v))
        return Kind::Boolean;
    if (pdf_is_int(ctx, v))
        return Kind::Integer;
    if (pdf_is_real(ctx, v))
        return Kind::Real;
    if (pdf_is_name(ctx, v))
        return Kind::Name;
    if (pdf_is_string(ctx, v))
        return Kind::String;
    if (pdf_is_array(ctx, v))
        return Kind::Array;
    if (pdf_is_dict(ctx, v))
        return isStreamObject(ctx, d->obj) ? Kind::Stream : Kind::Dictionary;
    return Kind::Null;
}

bool PdfObject::isNumber() const
{
    const Kind k = kind();
    return k == Kind::Integer || k == Kind::Real;
}

bool PdfObject::isDictionary() const
{
    const Kind k = kind();
    return k == Kind::Dictionary || k == Kind::Stream;
}

int PdfObject::objectNumber() const
{
    if (!d)
        return 0;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return pdf_is_indirect(ctx, d->obj) ? pdf_to_num(ctx, d->obj) : 0;
}

bool PdfObject::sameObject(const PdfObject& other) const
{
    if (!d || !other.d || d->doc != other.d->doc)
        return false;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return resolved(ctx, d->obj) == resolved(ctx, other.d->obj);
}

std::optional<bool> PdfObject::toBool() const
{
    if (kind() != Kind::Boolean)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return pdf_to_bool(ctx, resolved(ctx, d->obj)) != 0;
}

std::optional<qint64> PdfObject::toInteger() const
{
    if (kind() != Kind::Integer)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return qint64(pdf_to_int64(ctx, resolved(ctx, d->obj)));
}

std::optional<double> PdfObject::toNumber() const
{
    const Kind k = kind();
    if (k != Kind::Integer && k != Kind::Real)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    const double value = k == Kind::Integer ? double(pdf_to_int64(ctx, v)) : double(pdf_to_real(ctx, v));
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> PdfObject::toName() const
{
    if (kind() != Kind::Name)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return QString::fromUtf8(pdf_to_name(ctx, resolved(ctx, d->obj)));
}

std::optional<QString> PdfObject::toText() const
{
    if (kind() != Kind::String)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    return detail::decodeText(ctx, resolved(ctx, d->obj));
}

std::optional<QByteArray> PdfObject::toBytes() const
{
    if (kind() != Kind::String)
        return std::nullopt;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    return QByteArray(pdf_to_str_buf(ctx, v), qsizetype(pdf_to_str_len(ctx, v)));
}

QVariant PdfObject::toVariant() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    return detail::readValue(mu::context(), d->obj);
}

int PdfObject::size() const
{
    if (!d)
        return 0;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    if (pdf_is_array(ctx, v))
        return pdf_array_len(ctx, v);
    if (pdf_is_dict(ctx, v))
        return pdf_dict_len(ctx, v);
    return 0;
}

PdfObject PdfObject::at(int index) const
{
    if (!d || index < 0)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    if (!pdf_is_array(ctx, v) || index >= pdf_array_len(ctx, v))
        return {};
    return Access::make(d->doc, pdf_array_get(ctx, v, index));
}

PdfObject PdfObject::get(QStringView key) const
{
    if (!d)
        return {};
    const QByteArray bare = bareKey(key);
    if (bare.isEmpty())
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    if (!pdf_is_dict(ctx, v))
        return {};
    return Access::make(d->doc, pdf_dict_gets(ctx, v, bare.constData()));
}

QStringList PdfObject::keys() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* v = resolved(ctx, d->obj);
    QStringList keys;
    if (!pdf_is_dict(ctx, v))
        return keys;
    const int n = pdf_dict_len(ctx, v);
    for (int i = 0; i < n; ++i)
        keys.append(QString::fromUtf8(pdf_to_name(ctx, pdf_dict_get_key(ctx, v, i))));
    return keys;
}

std::optional<QList<double>> PdfObject::toNumbers() const
{
    if (kind() != Kind::Array)
        return std::nullopt;
    QList<double> numbers;
    const int n = size();
    for (int i = 0; i < n; ++i) {
        const std::optional<double> v = at(i).toNumber();
        if (!v)
            return std::nullopt;
        numbers.append(*v);
    }
    return numbers;
}

std::optional<QRectF> PdfObject::toRect() const
{
    const auto n = toNumbers();
    if (!n || n->size() != 4)
        return std::nullopt;
    const double x = std::min((*n)[0], (*n)[2]), y = std::min((*n)[1], (*n)[3]);
    return QRectF(x, y, std::abs((*n)[2] - (*n)[0]), std::abs((*n)[3] - (*n)[1]));
}

std::optional<QTransform> PdfObject::toMatrix() const
{
    const auto n = toNumbers();
    if (!n || n->size() != 6)
        return std::nullopt;
    return QTransform((*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]);
}

PdfResult<PdfStreamData> PdfObject::streamData(qsizetype maxBytes) const
{
    if (!isStream())
        return PdfResult<PdfStreamData>::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("not a stream")));
    PdfStreamData out;
    const PdfObject filter = get(u"Filter");
    QStringList filters;
    if (auto name = filter.toName())
        filters.append(*name);
    for (int i = 0; filter.isArray() && i < filter.size(); ++i)
        filters.append(filter.at(i).toName().value_or(QString()));
    if (!filters.isEmpty() && isImageCodec(filters.last().toUtf8().constData())) {
        out.imageEncoded = true;
        out.imageFilter = filters.last() == QLatin1String("DCT") ? QStringLiteral("DCTDecode") : filters.last();
        if (filters.size() > 1)
            return out;
    }
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    StreamJob job{d->obj, std::max<qsizetype>(0, maxBytes), out.imageEncoded, nullptr, false};
    const mu::Caught caught = readStream(ctx, job);
    if (caught.failed())
        return PdfResult<PdfStreamData>::failure(mu::toError(caught, PdfErrorCode::Failed));
    unsigned char* data = nullptr;
    const size_t len = fz_buffer_storage(ctx, job.buffer, &data);
    if (!job.tooLarge)
        out.data = QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
    fz_drop_buffer(ctx, job.buffer);
    if (job.tooLarge)
        return PdfResult<PdfStreamData>::failure(pdfError(PdfErrorCode::TooLarge, QStringLiteral("stream data too large")));
    return out;
}

namespace {

struct ResourceWalk {
    const std::function<bool(const PdfXObjectVisit&)>* xobject = nullptr;
    const std::function<bool(const PdfFontVisit&)>* font = nullptr;
    int maxDepth = 8;
    QList<PdfObject> entered; // Forms on the current path
};

bool walkResources(ResourceWalk& walk, const PdfObject& resources, const QStringList& path)
{
    if (walk.font) {
        const PdfObject fonts = resources.get(u"Font");
        for (const QString& name : fonts.keys()) {
            const PdfObject font = fonts.get(name);
            if (font.isDictionary() && !(*walk.font)(PdfFontVisit{name, font, path}))
                return false;
        }
    }
    const PdfObject xobjects = resources.get(u"XObject");
    for (const QString& name : xobjects.keys()) {
        const PdfObject x = xobjects.get(name);
        if (!x.isStream())
            continue;
        const QString subtype = x.get(u"Subtype").toName().value_or(QString());
        PdfXObjectVisit visit{name, x, path, subtype == QLatin1String("Image"), subtype == QLatin1String("Form")};
        if (walk.xobject && !(*walk.xobject)(visit))
            return false;
        if (!visit.isForm || path.size() >= walk.maxDepth)
            continue;
        bool cycle = false;
        for (const PdfObject& open : walk.entered)
            cycle = cycle || open.sameObject(x);
        if (cycle)
            continue;
        const PdfObject own = x.get(u"Resources");
        walk.entered.append(x);
        const bool go = walkResources(walk, own.isDictionary() ? own : resources, path + QStringList{name});
        walk.entered.removeLast();
        if (!go)
            return false;
    }
    return true;
}

bool walkFields(const PdfObject& fields, const QString& inherited, int depth, int maxDepth, QList<int>& seen,
                const std::function<bool(const PdfObject&, const QString&)>& visit)
{
    if (depth >= maxDepth || !fields.isArray())
        return true;
    for (int i = 0; i < fields.size(); ++i) {
        const PdfObject field = fields.at(i);
        if (!field.isDictionary())
            continue;
        if (const int num = field.objectNumber()) {
            if (seen.contains(num))
                continue;
            seen.append(num);
        }
        const QString type = field.get(u"FT").toName().value_or(inherited);
        if (!visit(field, type))
            return false;
        if (!walkFields(field.get(u"Kids"), type, depth + 1, maxDepth, seen, visit))
            return false;
    }
    return true;
}

} // namespace

void forEachXObject(const PdfObject& resources, const std::function<bool(const PdfXObjectVisit&)>& visit, int maxDepth)
{
    ResourceWalk walk;
    walk.xobject = &visit;
    walk.maxDepth = maxDepth;
    if (resources.isDictionary())
        walkResources(walk, resources, {});
}

void forEachFont(const PdfObject& resources, const std::function<bool(const PdfFontVisit&)>& visit, int maxDepth)
{
    ResourceWalk walk;
    walk.font = &visit;
    walk.maxDepth = maxDepth;
    if (resources.isDictionary())
        walkResources(walk, resources, {});
}

void forEachField(const PdfObject& fields, const std::function<bool(const PdfObject&, const QString&)>& visit,
                  int maxDepth)
{
    QList<int> seen;
    walkFields(fields, QString(), 0, maxDepth, seen, visit);
}

PdfObject inheritedValue(const PdfObject& dict, QStringView key, int maxLevels)
{
    PdfObject node = dict;
    for (int level = 0; level < maxLevels && node.isDictionary(); ++level) {
        PdfObject value = node.get(key);
        if (!value.isNull())
            return value;
        node = node.get(u"Parent");
    }
    return {};
}

} // namespace davu
