/*
 * Finds the fonts that a page's resources name and unpacks simply encoded streams. pageFonts goes
 * from the page to Resources, to Font and then to the entries, and resolvedValue follows a
 * reference at each of these steps. An object reached through a reference lives in the caller's
 * holder, so the returned pointer is good only while that holder lives and is left unchanged.
 */
#include "pdfraw/PageFonts.h"

#include "platform/core/Deflate.h"

namespace davu {

const PDFRawObject* resolvedValue(const PDFRawFile& file, const PDFRawObject* value,
                                  std::optional<PDFRawObject>& holder)
{
    if (!value || !value->isReference())
        return value;
    auto target = file.object(value->reference().objNum);
    if (!target.ok() || !target.value())
        return nullptr;
    holder = std::move(target).value();
    return &*holder;
}

std::optional<QByteArray> plainStreamData(const PDFRawObject& stream)
{
    const PDFRawObject* filter = stream.get("Filter");
    if (!filter)
        return stream.streamData();
    const bool flate = (filter->isName() && filter->name() == "FlateDecode")
                       || (filter->isArray() && filter->array().size() == 1 && filter->array()[0].isName()
                           && filter->array()[0].name() == "FlateDecode");
    // DecodeParms can ask for more than inflating, such as undoing a predictor, so a stream that
    // has the key is declined instead of returned half decoded.
    if (!flate || stream.get("DecodeParms"))
        return std::nullopt;
    auto inflated = Deflate::inflateZlib(stream.streamData());
    if (!inflated.ok())
        return std::nullopt;
    return inflated.value();
}

std::vector<PageFont> pageFonts(const PDFRawFile& file, const PDFRawDictionary& page)
{
    std::vector<PageFont> out;
    std::optional<PDFRawObject> resourcesHolder, fontsHolder;
    auto res = page.find("Resources");
    const PDFRawObject* resources = resolvedValue(file, res == page.end() ? nullptr : &res->second, resourcesHolder);
    const PDFRawObject* fonts = resources ? resolvedValue(file, resources->get("Font"), fontsHolder) : nullptr;
    if (!fonts || !fonts->isDictionary())
        return out;
    for (const auto& [name, value] : fonts->dictionary()) {
        // This holder ends with the iteration, so PageFont takes a copy of the object and not the
        // pointer.
        std::optional<PDFRawObject> fontHolder;
        const PDFRawObject* font = resolvedValue(file, &value, fontHolder);
        if (!font || !font->isDictionary())
            continue;
        std::optional<int64_t> objNum;
        if (value.isReference())
            objNum = value.reference().objNum;
        out.push_back(PageFont{name, *font, objNum});
    }
    return out;
}

} // namespace davu
