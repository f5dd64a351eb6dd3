/*
 * Finds the images a page draws by using two readings of the same bytes: the raw one gives object
 * numbers, pixel sizes and Form matrices, the platform one gives decoded content. Once both agree
 * on the page count, collectImages runs the content through a ContentStreamReader, and drawn
 * handles each Do: it records an image or sends a Form back through collectImages. All of them add
 * to one shared list, so images come out in drawing order. Failures are thrown inside the walk and
 * turned into Result values by guarded. bestMatch then works on the finished list, to find an
 * image again from its name and rectangle.
 */
#include "pdfedit/PDFImageEditEngine.h"

#include "pdfedit/EngineFailure.h"
#include "pdfedit/PageContentReader.h"
#include "pdfraw/ContentStreamReader.h"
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

// One entry of a /XObject dictionary as the raw layer sees it. The matrix stays the identity
// unless the stream has a usable /Matrix, and ownResources stays empty when a Form has none, which
// tells drawn to fall back on the resources of the content that draws it.
struct XInfo {
    int64_t objNum = 0;
    bool isImage = false;
    int w = 0;
    int h = 0;
    QTransform matrix;
    std::optional<PDFRawDictionary> ownResources;
};

// Gives 0 for a size that is missing, not an integer, negative or too large for an int, so an
// image with an odd /Width is still located, just without a known pixel size.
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
        // Edits address an XObject by its object number, which a direct value does not have, so
        // such an entry is left out.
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
                // With fewer than six numbers the identity stays: [2 0 0 2 10 /A] passes the array
                // size test but yields five numbers and is ignored.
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

// The walk of one content stream: the page's, or that of a Form it draws.
struct Walk {
    // The references must outlive the walk. A Form's walk gets the same `out` as its page, so both
    // fill one list.
    const PDFRawFile& file;
    std::vector<LocatedImage>& out;
    QStringList path;
    std::optional<int64_t> formObjNum;
    // The same resources in both readings: the raw one yields object numbers, the platform one
    // decoded Form streams. They must be switched together when a Form is entered, or a name could
    // resolve to different objects.
    PDFRawDictionary rawResources;
    PdfObject resources;
    int depth = 0;
};

// Declared ahead because drawn and collectImages call each other; the depth test in drawn ends the
// recursion.
void collectImages(const Walk& walk, const QByteArray& content, const QTransform& start);

// What one Do draws: an image is recorded where the transformation puts its
// unit square; a Form the page draws is walked in turn (not one inside a
// Form: the editor splices only one level down).
void drawn(const Walk& walk, const std::map<QString, XInfo>& table, const ContentOperation& op, const QTransform& ctm)
{
    if (op.operands.empty() || !op.operands.front().isName())
        return;
    const QString name = QString::fromStdString(op.operands.front().name());
    const auto it = table.find(name);
    if (it == table.end())
        return;
    const XInfo& info = it->second;
    if (info.isImage) {
        // The corners are mapped before the box is taken, so a turned or mirrored image gets a
        // proper rectangle too. A matrix of 200 0 0 100 50 60 gives a box at (50, 60), 200 wide
        // and 100 high. Boxes of half a point or less either way are not listed.
        const QRectF rect = ctm.map(QPolygonF(QRectF(0, 0, 1, 1))).boundingRect();
        if (rect.width() > 0.5 && rect.height() > 0.5)
            walk.out.push_back(
                LocatedImage{name, info.objNum, rect, info.w, info.h, op.range, walk.path, walk.formObjNum, ctm});
        return;
    }
    const PdfObject form = walk.resources.get(u"XObject").get(name);
    if (walk.depth != 0 || !form.isStream())
        return;
    // Data still in an image encoding holds no drawing operators to parse, so such a Form is
    // passed over without failing the page.
    auto data = form.streamData();
    if (!data.ok() || data.value().imageEncoded)
        return;
    const PdfObject own = form.get(u"Resources");
    const Walk inner{walk.file, walk.out, walk.path + QStringList{name}, info.objNum,
                     info.ownResources ? *info.ownResources : walk.rawResources,
                     own.isDictionary() ? own : walk.resources, walk.depth + 1};
    // In Qt's order the left matrix applies first: Form space goes through /Matrix, then through
    // the matrix in force at the Do. With a /Matrix that shifts by 10 and a page scale of 2, x = 0
    // lands at 20, not 10.
    collectImages(inner, data.value().data, info.matrix * ctm);
}

void collectImages(const Walk& walk, const QByteArray& content, const QTransform& start)
{
    const std::map<QString, XInfo> table = xobjectTable(walk.file, walk.rawResources);
    // Without XObjects no Do can match, so the content is not parsed, and content that would fail
    // to parse is no error here.
    if (table.empty())
        return;
    auto ops = ContentOperation::parse(content);
    if (!ops.ok())
        failRaw<EngineError>(ops.error());
    ContentStreamReader reader(start);
    // The handler runs during read, so reader.ctm() is the matrix at that very Do, after the q, Q
    // and cm operators before it.
    reader.on({"Do"}, [&](const ContentOperation& op) { drawn(walk, table, op, reader.ctm()); });
    reader.read(ops.value());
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
    // Starts at depth 0 with an identity matrix, so the rectangles found are in the page's default
    // user space.
    const Walk walk{file, out, {}, std::nullopt, rawResources, PdfObject::pageResources(page)};
    collectImages(walk, *content, QTransform());
    return out;
}

template <typename T>
Result<T, PDFImageEditEngine::Error> guarded(const std::function<T()>& body)
{
    // Both exception types carry an error that fits into Error; an exception of another type
    // passes through to the caller.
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
        // Leaves the switch for the shared text below, which is the message for this case.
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
    // Tested before the platform opens the bytes, so a bad index is reported as pageNotFound even
    // where opening would fail. locate tests it again for callers that come in with both readings.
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
    // For a 30 by 40 rectangle the diagonal is 50 and the limit 25; for 6 by 8 half the diagonal
    // is only 5, so the limit is 8.
    const double threshold = std::max(8.0, 0.5 * std::hypot(rect.width(), rect.height()));
    auto nearest = [&](bool sameName) -> std::optional<LocatedImage> {
        std::optional<LocatedImage> best;
        // Starting from the limit makes it exclusive: an image exactly that far away does not
        // match.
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
    // An image of the same name wins even if another one lies nearer. The second pass is needed
    // because apply draws a moved image under a new resource name, so the name a caller remembers
    // may no longer be the one in use.
    if (auto match = nearest(true))
        return match;
    return nearest(false);
}

} // namespace davu
