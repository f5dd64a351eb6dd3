#include "pdfedit/PDFImageEditEngine.h"

#include "pdfedit/EngineFailure.h"
#include "pdfedit/PageContentReader.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <QLineF>
#include <QTransform>

#include <cmath>
#include <map>

namespace davu {

using namespace pdfedit_detail;
using EngineError = PDFImageEditEngine::EngineError;
using LocatedImage = PDFImageEditEngine::LocatedImage;

namespace {

using Failure = EngineFailure<EngineError>;

struct XInfo {
    int64_t objNum = 0;
    bool isImage = false;
    int w = 0;
    int h = 0;
    QTransform matrix;
    std::optional<PDFRawDictionary> ownResources;
};

int dimension(const PDFRawFile& file, const PDFRawObject* value)
{
    if (!value)
        return 0;
    const auto v = resolved<EngineError>(file, *value).intValue();
    if (!v || *v < 0 || *v > INT32_MAX)
        return 0;
    return int(*v);
}

std::map<QString, XInfo> xobjectTable(const PDFRawFile& file, const PDFRawDictionary& resources)
{
    std::map<QString, XInfo> table;
    const auto it = resources.find("XObject");
    if (it == resources.end())
        return table;
    const PDFRawDictionary xobjects = resolvedDictionary<EngineError>(file, &it->second);
    for (const auto& [key, value] : xobjects) {
        if (!value.isReference())
            continue;
        const PDFRawObject target = resolved<EngineError>(file, value);
        if (!target.isStream())
            continue;
        XInfo info;
        info.objNum = value.reference().objNum;
        const PDFRawObject* subtype = target.get("Subtype");
        info.isImage = subtype && subtype->isName() && subtype->name() == "Image";
        info.w = dimension(file, target.get("Width"));
        info.h = dimension(file, target.get("Height"));
        if (const PDFRawObject* m = target.get("Matrix")) {
            const PDFRawObject matrix = resolved<EngineError>(file, *m);
            if (matrix.isArray() && matrix.array().size() > 5) {
                std::vector<double> numbers;
                for (const PDFRawObject& e : matrix.array()) {
                    if (e.isInteger() || e.isReal())
                        numbers.push_back(e.numberValue().value_or(0));
                }
                if (numbers.size() >= 6)
                    info.matrix = QTransform(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
            }
        }
        if (const PDFRawObject* r = target.get("Resources")) {
            const PDFRawObject res = resolved<EngineError>(file, *r);
            if (const PDFRawDictionary* d = res.dictionaryOrStreamDict())
                info.ownResources = *d;
        }
        table.emplace(QString::fromStdString(key), std::move(info));
    }
    return table;
}

struct Walk {
    const PDFRawFile& file;
    std::vector<LocatedImage>& out;
};

void collectImages(Walk& walk, const QByteArray& content, const QStringList& path, std::optional<int64_t> formObjNum,
                   const QTransform& start, const PDFRawDictionary& rawResources, const PdfObject& resources, int depth)
{
    const std::map<QString, XInfo> table = xobjectTable(walk.file, rawResources);
    if (table.empty())
        return;
    auto ops = ContentOperation::parse(content);
    if (!ops.ok())
        failRaw<EngineError>(ops.error());
    QTransform ctm = start;
    std::vector<QTransform> stack;
    for (const ContentOperation& op : ops.value()) {
        if (op.name == "q") {
            stack.push_back(ctm);
        } else if (op.name == "Q") {
            if (!stack.empty()) {
                ctm = stack.back();
                stack.pop_back();
            }
        } else if (op.name == "cm") {
            std::vector<double> n;
            for (const PDFRawObject& o : op.operands) {
                if (o.isInteger() || o.isReal())
                    n.push_back(o.numberValue().value_or(0));
            }
            if (n.size() >= 6)
                ctm = QTransform(n[0], n[1], n[2], n[3], n[4], n[5]) * ctm;
        } else if (op.name == "Do" && !op.operands.empty() && op.operands.front().isName()) {
            const QString name = QString::fromStdString(op.operands.front().name());
            const auto it = table.find(name);
            if (it == table.end())
                continue;
            const XInfo& info = it->second;
            if (info.isImage) {
                const QRectF rect = ctm.map(QPolygonF(QRectF(0, 0, 1, 1))).boundingRect();
                if (rect.width() > 0.5 && rect.height() > 0.5) {
                    walk.out.push_back(LocatedImage{name, info.objNum, rect, info.w, info.h, op.range, path,
                                                    formObjNum, ctm});
                }
            } else if (depth == 0) {
                const PdfObject form = resources.get(u"XObject").get(name);
                if (!form.isStream())
                    continue;
                auto data = form.streamData();
                if (!data.ok() || data.value().imageEncoded)
                    continue;
                const PdfObject own = form.get(u"Resources");
                collectImages(walk, data.value().data, path + QStringList{name}, info.objNum, info.matrix * ctm,
                              info.ownResources ? *info.ownResources : rawResources,
                              own.isDictionary() ? own : resources, depth + 1);
            }
        }
    }
}

std::vector<LocatedImage> locate(int pageIndex, const PDFRawFile& file, const PdfDocument& document)
{
    if (pageIndex < 0 || size_t(pageIndex) >= file.pages().size())
        failWith(EngineError::pageNotFound);
    // Objects listed only in a cross-reference stream are invisible to the raw
    // reader, so its page i may not be the platform's page i: editing then
    // would rewrite the wrong page. Such bytes must be normalised first.
    if (file.trailer().count("XRefStm"))
        failRaw<EngineError>(PDFRawError::needsNormalization(QStringLiteral("hybrid cross-reference (/XRefStm)")));
    if (file.pages().size() != size_t(document.pageCount()))
        failRaw<EngineError>(PDFRawError::needsNormalization(QStringLiteral("the page counts disagree")));
    const PdfPage page = document.page(pageIndex);
    if (page.isNull())
        failWith(EngineError::cgOpenFailed);
    const auto content = decodedPageContent(page);
    if (!content)
        failWith(EngineError::cgOpenFailed);
    const PDFRawDictionary& pageDict = file.pages()[size_t(pageIndex)].dict;
    const auto res = pageDict.find("Resources");
    const PDFRawDictionary rawResources =
        res == pageDict.end() ? PDFRawDictionary{} : resolvedDictionary<EngineError>(file, &res->second);
    std::vector<LocatedImage> out;
    Walk walk{file, out};
    collectImages(walk, *content, {}, std::nullopt, QTransform(), rawResources, PdfObject::pageResources(page), 0);
    return out;
}

template <typename T>
Result<T, PDFImageEditEngine::Error> guarded(const std::function<T()>& body)
{
    try {
        return body();
    } catch (const Failure& f) {
        return Result<T, PDFImageEditEngine::Error>::failure(f.error);
    } catch (const pdfraw_detail::Failure& f) {
        return Result<T, PDFImageEditEngine::Error>::failure(f.error);
    }
}

} // namespace

QString PDFImageEditEngine::description(const Error& error)
{
    if (const auto* raw = std::get_if<PDFRawError>(&error))
        return raw->description();
    switch (std::get<EngineError>(error)) {
    case EngineError::pageNotFound:
        return Strings::pageEditPageNotFound();
    case EngineError::imageNotFound:
        return Strings::imageEditImageNotFound();
    case EngineError::cgOpenFailed:
        break;
    }
    return Strings::pageEditOpenFailed();
}

Result<std::vector<LocatedImage>, PDFImageEditEngine::Error> PDFImageEditEngine::locateImages(int pageIndex,
                                                                                             const QByteArray& data)
{
    auto file = PDFRawFile::parse(data);
    if (!file.ok())
        return Result<std::vector<LocatedImage>, Error>::failure(file.error());
    if (pageIndex < 0 || size_t(pageIndex) >= file.value().pages().size())
        return Result<std::vector<LocatedImage>, Error>::failure(EngineError::pageNotFound);
    auto document = PdfDocument::openData(data);
    if (!document.ok())
        return Result<std::vector<LocatedImage>, Error>::failure(EngineError::cgOpenFailed);
    return locateImages(pageIndex, file.value(), document.value());
}

Result<std::vector<LocatedImage>, PDFImageEditEngine::Error>
PDFImageEditEngine::locateImages(int pageIndex, const PDFRawFile& file, const PdfDocument& document)
{
    return guarded<std::vector<LocatedImage>>([&] { return locate(pageIndex, file, document); });
}

std::optional<LocatedImage> PDFImageEditEngine::bestMatch(const std::vector<LocatedImage>& images,
                                                          const QString& name, const QRectF& rect)
{
    const double threshold = std::max(8.0, 0.5 * std::hypot(rect.width(), rect.height()));
    auto nearest = [&](bool sameName) -> std::optional<LocatedImage> {
        std::optional<LocatedImage> best;
        double bestDistance = threshold;
        for (const LocatedImage& image : images) {
            if (sameName && image.name != name)
                continue;
            const double d = QLineF(image.rect.center(), rect.center()).length();
            if (d < bestDistance) { // strictly nearer: the first of equals wins
                bestDistance = d;
                best = image;
            }
        }
        return best;
    };
    if (auto match = nearest(true))
        return match;
    return nearest(false);
}

} // namespace davu
