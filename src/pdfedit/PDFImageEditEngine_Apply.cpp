#include "pdfedit/PDFImageEditEngine.h"

#include "pdfedit/EngineFailure.h"
#include "pdfedit/PageContentReader.h"
#include "pdfraw/ContentStreamReader.h"
#include "pdfraw/PDFIncrementalWriter.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace davu {

using namespace pdfedit_detail;
using EngineError = PDFImageEditEngine::EngineError;
using LocatedImage = PDFImageEditEngine::LocatedImage;

namespace {

using Failure = EngineFailure<EngineError>;

PDFRawObject ref(int64_t objNum)
{
    return PDFRawObject::makeReference(objNum, 0);
}

void removeRange(QByteArray& content, const ContentOperation::Range& range)
{
    if (range.lowerBound < 0 || range.upperBound < range.lowerBound || content.size() < range.upperBound)
        failWith(EngineError::imageNotFound);
    content.replace(range.lowerBound, range.upperBound - range.lowerBound, " ");
}

// Sets /XObject [name] in the page's resources, both written back as direct
// dictionaries: a resource dictionary shared through a reference stays as it
// was, and the page gets its own copy.
void setPageXObject(const PDFRawFile& file, PDFRawDictionary& page, const std::string& name, int64_t objNum)
{
    const auto res = page.find("Resources");
    PDFRawDictionary resources = res == page.end() ? PDFRawDictionary{} : resolvedDictionary<EngineError>(file, &res->second);
    const auto xo = resources.find("XObject");
    PDFRawDictionary xobjects = xo == resources.end() ? PDFRawDictionary{} : resolvedDictionary<EngineError>(file, &xo->second);
    xobjects.insert_or_assign(name, ref(objNum));
    resources.insert_or_assign("XObject", PDFRawObject::makeDictionary(std::move(xobjects)));
    page.insert_or_assign("Resources", PDFRawObject::makeDictionary(std::move(resources)));
}

bool xobjectsReference(const PDFRawFile& file, const PDFRawDictionary& resources, int64_t objNum,
                       std::vector<int64_t>* forms)
{
    const auto xo = resources.find("XObject");
    if (xo == resources.end())
        return false;
    bool found = false;
    for (const auto& [key, value] : resolvedDictionary<EngineError>(file, &xo->second)) {
        if (!value.isReference())
            continue;
        if (value.reference().objNum == objNum)
            found = true;
        else if (forms)
            forms->push_back(value.reference().objNum);
    }
    return found;
}

// How many users the Form has: pages whose own resources name it, and Forms
// (reached from any page) whose resources name it. A Form used by anything
// but this page is copied before it is changed, so no other page loses
// content.
int usersOfXObject(const PDFRawFile& file, int64_t objNum)
{
    int users = 0;
    std::vector<int64_t> forms;
    for (const PDFRawFile::Page& page : file.pages()) {
        try {
            const PDFRawDictionary res = resolvedDictionary<EngineError>(
                file, page.dict.count("Resources") ? &page.dict.at("Resources") : nullptr);
            if (xobjectsReference(file, res, objNum, &forms))
                ++users;
        } catch (const Failure&) {
            // a page whose resources cannot be read does not count
        }
    }
    std::set<int64_t> seen;
    while (!forms.empty() && seen.size() < 10000) {
        const int64_t form = forms.back();
        forms.pop_back();
        if (!seen.insert(form).second)
            continue;
        try {
            const PDFRawObject stream = resolved<EngineError>(file, ref(form));
            if (!stream.isStream())
                continue;
            const PDFRawDictionary res = resolvedDictionary<EngineError>(file, stream.get("Resources"));
            if (xobjectsReference(file, res, objNum, &forms))
                ++users;
        } catch (const Failure&) {
        }
    }
    return users;
}

void removeDrawFromForm(const QString& formName, int64_t formObjNum, const ContentOperation::Range& range,
                        const PDFRawFile& file, const PdfPage& page, PDFRawDictionary& pageDict,
                        PDFIncrementalWriter& writer)
{
    auto content = formContent(page, formName);
    if (!content)
        failWith(EngineError::imageNotFound);
    removeRange(*content, range);
    content->append('\n');
    const PDFRawObject form = resolved<EngineError>(file, ref(formObjNum));
    if (!form.isStream())
        failWith(EngineError::imageNotFound);
    PDFRawDictionary dict = form.dictionary();
    dict.erase("Filter");
    dict.erase("DecodeParms");
    dict.erase("Length");
    PDFRawObject edited = PDFIncrementalWriter::flateStream(*content, std::move(dict));
    if (usersOfXObject(file, formObjNum) > 1) {
        const int64_t copy = writer.addObject(std::move(edited));
        setPageXObject(file, pageDict, formName.toStdString(), copy);
    } else {
        writer.replaceObject(std::move(edited), formObjNum);
    }
}

// The target's own placement carried to the new frame: its bounding box
// scaled and moved onto the frame in page space. A picture its page draws
// turned or mirrored (a flipped page matrix, a rotation) stays as it was
// seen instead of being redrawn as its pixels lie.
QTransform movedPlacement(const LocatedImage& target, const QRectF& frame)
{
    const QTransform& m = target.placement;
    // A flip or a mirror, also one that earlier content left in force, stays
    // as the page showed it; a turn or a skew is not carried over: the
    // picture then stands upright, as its pixels lie.
    const double size = std::max({std::abs(m.m11()), std::abs(m.m12()), std::abs(m.m21()), std::abs(m.m22())});
    if (std::abs(m.m12()) > size * 1e-6 || std::abs(m.m21()) > size * 1e-6)
        return QTransform(frame.width(), 0, 0, frame.height(), frame.left(), frame.top());
    const QRectF& from = target.rect;
    const double sx = frame.width() / from.width();
    const double sy = frame.height() / from.height();
    return QTransform(m.m11() * sx, m.m12() * sy, m.m21() * sx, m.m22() * sy, (m.dx() - from.left()) * sx + frame.left(),
                      (m.dy() - from.top()) * sy + frame.top());
}

QByteArray matrixText(const QTransform& m)
{
    QByteArray text;
    for (const double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
        text += formatPDFNumber(v) + ' ';
    return text;
}

QByteArray apply(const PageImageEditAction& action, const QString& name, const QRectF& rect, int pageIndex,
                 const QByteArray& data)
{
    auto located = PDFImageEditEngine::locateImages(pageIndex, data);
    if (!located.ok())
        throw Failure{located.error()};
    const auto target = PDFImageEditEngine::bestMatch(located.value(), name, rect);
    if (!target)
        failWith(EngineError::imageNotFound);

    auto parsed = PDFRawFile::parse(data);
    if (!parsed.ok())
        failRaw<EngineError>(parsed.error());
    const PDFRawFile& file = parsed.value();
    const PDFRawFile::Page& rawPage = file.pages()[size_t(pageIndex)];
    PDFRawDictionary pageDict = rawPage.dict;
    PDFIncrementalWriter writer(file, data);

    auto document = PdfDocument::openData(data);
    if (!document.ok() || pageIndex >= document.value().pageCount())
        failWith(EngineError::cgOpenFailed);
    const PdfPage page = document.value().page(pageIndex);
    auto content = page.isNull() ? std::nullopt : decodedPageContent(page);
    if (!content)
        failWith(EngineError::cgOpenFailed);

    if (target->path.isEmpty()) {
        removeRange(*content, target->doRange);
    } else {
        if (!target->formObjNum)
            failWith(EngineError::imageNotFound);
        removeDrawFromForm(target->path.first(), *target->formObjNum, target->doRange, file, page, pageDict, writer);
    }

    // The page content may leave its graphics state changed (Qt's writer ends
    // with a flipped matrix and no Q), which would misplace the image drawn
    // after it. So it runs inside q ... Q, with its own unclosed q closed first.
    ContentStreamReader balance;
    if (auto ops = ContentOperation::parse(*content); ops.ok())
        balance.read(ops.value());
    *content = "q\n" + *content + '\n' + QByteArray("Q\n").repeated(balance.saveDepth() + 1);
    PDFRawArray contents{ref(writer.addObject(PDFIncrementalWriter::flateStream(*content, {})))};

    std::optional<int64_t> drawn;
    QRectF frame;
    QTransform placement;
    if (const auto* t = std::get_if<PageImageEditAction::Transform>(&action.kind)) {
        drawn = target->objNum;
        frame = t->frame;
        placement = movedPlacement(*target, frame);
    } else if (const auto* r = std::get_if<PageImageEditAction::Replace>(&action.kind)) {
        // New pixels come from a file, top row first: drawn upright.
        frame = r->frame;
        placement = QTransform(frame.width(), 0, 0, frame.height(), frame.left(), frame.top());
        PDFRawDictionary image{
            {"Type", PDFRawObject::makeName("XObject")},
            {"Subtype", PDFRawObject::makeName("Image")},
            {"Width", PDFRawObject::makeInteger(r->pixelWidth)},
            {"Height", PDFRawObject::makeInteger(r->pixelHeight)},
            {"ColorSpace", PDFRawObject::makeName("DeviceRGB")},
            {"BitsPerComponent", PDFRawObject::makeInteger(8)},
            {"Filter", PDFRawObject::makeName("DCTDecode")},
        };
        const qint64 pixels = qint64(r->pixelWidth) * qint64(r->pixelHeight);
        if (!r->alphaMask.isEmpty() && r->pixelWidth > 0 && r->pixelHeight > 0 && r->alphaMask.size() == pixels) {
            PDFRawDictionary mask{
                {"Type", PDFRawObject::makeName("XObject")},
                {"Subtype", PDFRawObject::makeName("Image")},
                {"Width", PDFRawObject::makeInteger(r->pixelWidth)},
                {"Height", PDFRawObject::makeInteger(r->pixelHeight)},
                {"ColorSpace", PDFRawObject::makeName("DeviceGray")},
                {"BitsPerComponent", PDFRawObject::makeInteger(8)},
            };
            const int64_t maskNum = writer.addObject(PDFIncrementalWriter::flateStream(r->alphaMask, std::move(mask)));
            image.insert_or_assign("SMask", ref(maskNum));
        }
        drawn = writer.addObject(PDFRawObject::makeStream(std::move(image), r->jpegData));
    }

    if (drawn && frame.width() > 0.5 && frame.height() > 0.5) {
        const std::string resourceName = "VxIMG" + std::to_string(*drawn);
        const QByteArray text = "q " + matrixText(placement) + "cm /" + QByteArray::fromStdString(resourceName) + " Do Q\n";
        contents.push_back(ref(writer.addObject(PDFRawObject::makeStream({}, text))));
        setPageXObject(file, pageDict, resourceName, *drawn);
    }

    pageDict.insert_or_assign("Contents", PDFRawObject::makeArray(std::move(contents)));
    writer.replaceObject(PDFRawObject::makeDictionary(std::move(pageDict)), rawPage.objNum);
    return writer.finish();
}

} // namespace

Result<QByteArray, PDFImageEditEngine::Error> PDFImageEditEngine::apply(const PageImageEditAction& action,
                                                                       const QString& name, const QRectF& rect,
                                                                       int pageIndex, const QByteArray& data)
{
    try {
        return davu::apply(action, name, rect, pageIndex, data);
    } catch (const Failure& f) {
        return Result<QByteArray, Error>::failure(f.error);
    } catch (const pdfraw_detail::Failure& f) {
        return Result<QByteArray, Error>::failure(f.error);
    }
}

} // namespace davu
