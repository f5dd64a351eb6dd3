#include "pagetext/PDFTextEditEngine.h"

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {

namespace {

// Decoded bytes of a stream, none when undecodable or still picture-encoded.
std::optional<QByteArray> decodedContent(const PdfObject& stream)
{
    if (!stream.isStream())
        return std::nullopt;
    auto data = stream.streamData();
    if (!data.ok() || data.value().imageEncoded)
        return std::nullopt;
    return data.value().data;
}

QTransform formMatrix(const PdfObject& form)
{
    const PdfObject m = form.get(u"Matrix");
    if (!m.isArray() || m.size() < 6)
        return {};
    double v[6];
    for (int i = 0; i < 6; ++i) {
        auto n = m.at(i).toNumber();
        if (!n)
            return {};
        v[i] = *n;
    }
    return QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Forms are expanded four levels below the page, which also ends
// self-drawing forms.
void collectForms(LocatableStream& stream, const PdfObject& resources, int depth)
{
    if (depth > 3 || !resources.isDictionary())
        return;
    const PdfObject xobjects = resources.get(u"XObject");
    if (!xobjects.isDictionary())
        return;
    for (const QString& name : xobjects.keys()) {
        const PdfObject form = xobjects.get(name);
        if (!form.isStream() || form.get(u"Subtype").toName() != QStringLiteral("Form"))
            continue;
        auto data = decodedContent(form);
        if (!data)
            continue;
        auto operations = ContentOperation::parse(*data);
        if (!operations.ok())
            continue;
        const PdfObject own = form.get(u"Resources");
        const PdfObject formResources = own.isDictionary() ? own : resources;
        auto child = std::make_shared<LocatableStream>();
        child->path = stream.path;
        child->path.append(name);
        child->data = *data;
        child->operations = std::move(operations.value());
        child->fonts = PDFFontMetrics::fonts(formResources);
        child->matrix = formMatrix(form);
        collectForms(*child, formResources, depth + 1);
        stream.children[name] = std::move(child);
    }
}

} // namespace

Result<std::shared_ptr<LocatableStream>, PDFTextEditEngine::Failure>
PDFTextEditEngine::readPageForEditing(const PdfDocument& document, int pageIndex)
{
    using R = Result<std::shared_ptr<LocatableStream>, Failure>;
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return R::failure(EngineError::cgOpenFailed);
    const PdfPage page = document.page(pageIndex);
    const PdfObject dict = page.isNull() ? PdfObject() : PdfObject::pageDictionary(page);
    if (!dict.isDictionary())
        return R::failure(EngineError::cgOpenFailed);
    const PdfObject resources = pageResources(page);

    QByteArray content;
    const PdfObject contents = dict.get(u"Contents");
    if (contents.isArray()) {
        for (int i = 0; i < contents.size(); ++i) {
            if (auto data = decodedContent(contents.at(i)))
                content += *data + '\n';
        }
    } else if (auto data = decodedContent(contents)) {
        content += *data + '\n';
    }
    if (content.isEmpty())
        return R::failure(PDFRawError::malformed(QStringLiteral("trang không có content stream")));
    auto operations = ContentOperation::parse(content);
    if (!operations.ok())
        return R::failure(operations.error());

    auto root = std::make_shared<LocatableStream>();
    root->data = content;
    root->operations = std::move(operations.value());
    root->fonts = PDFFontMetrics::fonts(resources);
    collectForms(*root, resources, 0);
    return root;
}

} // namespace davu
