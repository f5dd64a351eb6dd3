/*
 * Builds the tree of content streams that text editing works on, with the page at the root and the
 * forms it draws below, each node carrying its decoded bytes, parsed operations and fonts.
 * readPageForEditing() joins and parses the page's own content, then PageFormReader descends
 * through the forms. A problem in the page's content fails the whole read, whereas a form that
 * cannot be read is just left out of the tree. The reader and its caches last for one call.
 */
#include "pagetext/PDFTextEditEngine.h"

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <algorithm>
#include <set>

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

// A missing, short or non-numeric Matrix gives the identity, which is the PDF default. The six
// numbers go in unchanged because QTransform also multiplies row vectors: [1 0 0 1 50 20] moves by
// 50 and 20.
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

// Reads the forms of one page. Only the forms a content stream draws are
// entered, as a render would: pages that list hundreds of forms in every
// form's resources would otherwise grow a tree of every combination. A form
// or font drawn from many places is read once, forms are entered four levels
// below the page at most, and a form is never entered inside itself.
class PageFormReader {
public:
    std::map<QString, PDFFontMetrics> fonts(const PdfObject& resources)
    {
        return PDFFontMetrics::fonts(resources, m_fonts);
    }

    // Expects the stream's path and operations to be set already, since the names to enter and the
    // paths of the children come from them.
    void collectForms(LocatableStream& stream, const PdfObject& resources, int depth)
    {
        // The page calls with 0 and adds level one; a call with 3 adds level four, and the call
        // for those forms, with 4, returns here.
        if (depth > 3 || !resources.isDictionary())
            return;
        const PdfObject xobjects = resources.get(u"XObject");
        if (!xobjects.isDictionary())
            return;
        for (const QString& name : drawnNames(stream)) {
            const PdfObject form = xobjects.get(name);
            if (!form.isStream() || form.get(u"Subtype").toName() != QStringLiteral("Form"))
                continue;
            const int number = form.objectNumber();
            // Number 0 stands for no identity. Such a form is neither matched here nor cached by
            // read(), so only the depth limit ends its nesting.
            if (number != 0 && std::find(m_entered.begin(), m_entered.end(), number) != m_entered.end())
                continue;
            const std::shared_ptr<const FormContent> content = read(form, number);
            if (!content)
                continue;
            const PdfObject own = form.get(u"Resources");
            // A form without its own resources uses those of the stream that draws it, and hands
            // them on to its own forms in turn.
            const PdfObject formResources = own.isDictionary() ? own : resources;
            auto child = std::make_shared<LocatableStream>();
            child->path = stream.path;
            child->path.append(name);
            child->data = content->data;
            child->operations = content->operations;
            child->fonts = fonts(formResources);
            child->matrix = content->matrix;
            // m_entered holds the ancestors of the current form, not every form seen. If A draws B
            // and C, and C draws B too, B appears under both, but B drawing B is skipped. Each
            // push therefore needs its pop.
            m_entered.push_back(number);
            collectForms(*child, formResources, depth + 1);
            m_entered.pop_back();
            stream.children[name] = std::move(child);
        }
    }

private:
    struct FormContent {
        QByteArray data;
        std::vector<ContentOperation> operations;
        QTransform matrix;
    };

    // Collects names into a set, so a form drawn ten times gives one child. Names of images are
    // included as well; collectForms() drops them by their Subtype.
    static std::set<QString> drawnNames(const LocatableStream& stream)
    {
        std::set<QString> names;
        for (const ContentOperation& op : stream.operations) {
            if (op.name == "Do" && !op.operands.empty() && op.operands.back().isName())
                names.insert(QString::fromStdString(op.operands.back().name()));
        }
        return names;
    }

    // The form's decoded and parsed content; null when it cannot be read.
    std::shared_ptr<const FormContent> read(const PdfObject& form, int number)
    {
        // A form that failed before is stored as null and returned as such, so it is not decoded
        // again.
        if (auto known = m_forms.find(number); number != 0 && known != m_forms.end())
            return known->second;
        std::shared_ptr<const FormContent> content;
        if (auto data = decodedContent(form)) {
            if (auto operations = ContentOperation::parse(*data); operations.ok())
                content = std::make_shared<const FormContent>(
                    FormContent{*data, std::move(operations.value()), formMatrix(form)});
        }
        if (number != 0)
            m_forms[number] = content;
        return content;
    }

    std::map<int, std::shared_ptr<const FormContent>> m_forms;
    std::map<int, PDFFontMetrics> m_fonts;
    std::vector<int> m_entered;
};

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
    // A single stream is handled as an array of one.
    for (int i = 0, n = contents.isArray() ? contents.size() : 1; i < n; ++i) {
        const PdfObject stream = contents.isArray() ? contents.at(i) : contents;
        if (!stream.isStream())
            continue; // a null or a missing object draws nothing
        const std::optional<QByteArray> data = decodedContent(stream);
        // One unreadable part fails the page, because apply() writes the page back from this data
        // and would otherwise lose what that part draws.
        if (!data)
            return R::failure(EngineError::contentUnreadable);
        // The line break keeps the last token of one stream apart from the first of the next. It
        // also means that a readable but empty stream passes the check below, which rejects only
        // pages without any stream.
        content += *data + '\n';
    }
    if (content.isEmpty())
        return R::failure(PDFRawError::malformed(QStringLiteral("page has no content stream")));
    auto operations = ContentOperation::parse(content);
    if (!operations.ok())
        return R::failure(operations.error());

    auto root = std::make_shared<LocatableStream>();
    root->data = content;
    root->operations = std::move(operations.value());
    PageFormReader reader;
    root->fonts = reader.fonts(resources);
    reader.collectForms(*root, resources, 0);
    return root;
}

} // namespace davu
