#include "pdfraw/MiniPDFTextLayer.h"

#include "pdfraw/ContentStreamReader.h"
#include "pdfraw/PageFonts.h"
#include "pdfraw/ToUnicodeCMap.h"

#include <algorithm>
#include <map>
#include <set>

namespace davu {

namespace {

using Glyph = DrawnGlyphs::Glyph;

// A font of the page with the map it reads by. A font whose map cannot be
// read is left out, and stays as it is.
struct ShownFont {
    PageFont font;
    std::optional<int64_t> mapObjNum; // the ToUnicode stream's, when it has one of its own
    ToUnicodeCMap map;
};

struct ShownCode {
    std::string font;
    uint32_t code = 0;
};

std::map<std::string, ShownFont> shownFonts(const PDFRawFile& file, const PDFRawDictionary& page)
{
    std::map<std::string, ShownFont> out;
    for (PageFont& font : pageFonts(file, page)) {
        ShownFont shown{std::move(font), std::nullopt, ToUnicodeCMap{}};
        if (const PDFRawObject* entry = shown.font.dictionary.get("ToUnicode")) {
            std::optional<PDFRawObject> holder;
            const PDFRawObject* stream = resolvedValue(file, entry, holder);
            const std::optional<QByteArray> data =
                stream && stream->isStream() ? plainStreamData(*stream) : std::nullopt;
            std::optional<ToUnicodeCMap> map = data ? ToUnicodeCMap::parse(*data) : std::nullopt;
            if (!map)
                continue;
            shown.map = std::move(*map);
            if (entry->isReference())
                shown.mapObjNum = entry->reference().objNum;
        }
        const PDFRawObject* subtype = shown.font.dictionary.get("Subtype");
        shown.map.codeBytes = subtype && subtype->isName() && subtype->name() == "Type0" ? 2 : 1;
        out.emplace(shown.font.name, std::move(shown));
    }
    return out;
}

// The codes the page's content shows, in order, each with its font; none
// when the content cannot be read or shows text in a font it does not name.
std::optional<std::vector<ShownCode>> shownCodes(const PDFRawFile& file, const PDFRawDictionary& page,
                                                 const std::map<std::string, ShownFont>& fonts)
{
    const auto contentsEntry = page.find("Contents");
    std::optional<PDFRawObject> holder;
    const PDFRawObject* contents =
        resolvedValue(file, contentsEntry == page.end() ? nullptr : &contentsEntry->second, holder);
    const std::optional<QByteArray> data = contents && contents->isStream() ? plainStreamData(*contents) : std::nullopt;
    if (!data)
        return std::nullopt;
    auto operations = ContentOperation::parse(*data);
    if (!operations.ok())
        return std::nullopt;

    std::vector<ShownCode> out;
    bool readable = true;
    // Qt draws a synthesized bold twice, the second time in a span whose
    // /ActualText says nothing, so that readers take its text once.
    std::vector<bool> spans; // whether each open marked-content sequence has its own text
    ContentStreamReader reader;
    reader.on({"BMC"}, [&](const ContentOperation&) { spans.push_back(false); });
    reader.on({"BDC"}, [&](const ContentOperation& op) {
        spans.push_back(!op.operands.empty() && op.operands.back().get("ActualText"));
    });
    reader.on({"EMC"}, [&](const ContentOperation&) {
        if (!spans.empty())
            spans.pop_back();
    });
    const auto show = [&](const QByteArray& bytes) {
        if (std::find(spans.begin(), spans.end(), true) != spans.end())
            return;
        const std::optional<std::string>& name = reader.state().text.fontName;
        const auto font = name ? fonts.find(*name) : fonts.end();
        if (font == fonts.end()) {
            readable = false;
            return;
        }
        const int width = font->second.map.codeBytes;
        for (qsizetype i = 0; i + width <= bytes.size(); i += width) {
            uint32_t code = 0;
            for (int k = 0; k < width; ++k)
                code = (code << 8) | quint8(bytes[i + k]);
            out.push_back(ShownCode{*name, code});
        }
    };
    reader.on({"Tj", "'", "\""}, [&](const ContentOperation& op) {
        if (!op.operands.empty() && op.operands.back().isString())
            show(op.operands.back().string());
    });
    reader.on({"TJ"}, [&](const ContentOperation& op) {
        if (op.operands.empty() || !op.operands.back().isArray())
            return;
        for (const PDFRawObject& element : op.operands.back().array()) {
            if (element.isString())
                show(element.string());
        }
    });
    reader.read(operations.value());
    if (!readable)
        return std::nullopt;
    return out;
}

// The glyph each font's code draws, read off the page's codes and the
// document's glyphs side by side; none unless they pair one to one (fonts
// and glyphs alike) and agree with every code's character where the map
// gives one.
std::optional<std::map<std::string, std::map<uint32_t, Glyph>>> glyphsOfCodes(
    const std::vector<ShownCode>& codes, const DrawnGlyphs& drawn, const std::map<std::string, ShownFont>& fonts)
{
    const std::vector<Glyph>& glyphs = drawn.sequence();
    if (codes.size() != glyphs.size())
        return std::nullopt;
    std::map<std::string, int> fontOfName;
    std::map<int, std::string> nameOfFont;
    std::map<std::string, std::map<uint32_t, Glyph>> out;
    std::set<Glyph> paired;
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto [font, fontAdded] = fontOfName.try_emplace(codes[i].font, glyphs[i].font);
        const auto [name, nameAdded] = nameOfFont.try_emplace(glyphs[i].font, codes[i].font);
        if (font->second != glyphs[i].font || name->second != codes[i].font)
            return std::nullopt;
        const auto [glyph, glyphAdded] = out[codes[i].font].try_emplace(codes[i].code, glyphs[i]);
        if (glyph->second != glyphs[i])
            return std::nullopt;
        if (glyphAdded && !paired.insert(glyphs[i]).second)
            return std::nullopt; // one glyph under two codes
    }
    for (const auto& [name, glyphOfCode] : out) {
        const ToUnicodeCMap& map = fonts.at(name).map;
        for (const auto& [code, glyph] : glyphOfCode) {
            const auto text = map.text.find(code);
            if (text == map.text.end() || text->second.isEmpty() || text->second == QChar(0))
                continue;
            const QList<quint32> expected = drawn.fonts()[size_t(glyph.font)].glyphIndexesForString(text->second);
            if (expected.size() != 1 || expected.front() != glyph.index)
                return std::nullopt;
        }
    }
    return out;
}

// Poppler turns the characters of one glyph around in right-to-left text,
// so a right-to-left ligature keeps the character the font has for it.
bool readsBackwards(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return points.size() > 1 && std::any_of(points.begin(), points.end(), [](uint c) {
               const QChar::Direction direction = QChar::direction(char32_t(c));
               return direction == QChar::DirR || direction == QChar::DirAL;
           });
}

// A Latin ligature's letters ("ﬂ" reads "fl"); other text as it is.
QString ligatureLetters(const QString& text)
{
    if (text.size() != 1 || text[0].unicode() < 0xFB00 || text[0].unicode() > 0xFB06)
        return text;
    return text.normalized(QString::NormalizationForm_KC);
}

void writeMap(PDFIncrementalWriter& writer, const ShownFont& shown, const ToUnicodeCMap& map)
{
    PDFRawObject stream = PDFIncrementalWriter::flateStream(map.write(), {});
    if (shown.mapObjNum) {
        writer.replaceObject(std::move(stream), *shown.mapObjNum);
    } else if (shown.font.objNum) {
        PDFRawDictionary font = shown.font.dictionary.dictionary();
        font.insert_or_assign("ToUnicode", PDFRawObject::makeReference(writer.addObject(std::move(stream)), 0));
        writer.replaceObject(PDFRawObject::makeDictionary(std::move(font)), *shown.font.objNum);
    }
}

} // namespace

void mendMiniPDFTextLayer(const PDFRawFile& file, PDFIncrementalWriter& writer, const DrawnGlyphs& drawn)
{
    if (file.pages().empty())
        return;
    const PDFRawDictionary& page = file.pages().front().dict;
    const std::map<std::string, ShownFont> fonts = shownFonts(file, page);
    const std::optional<std::vector<ShownCode>> codes = shownCodes(file, page, fonts);
    const auto glyphs = codes ? glyphsOfCodes(*codes, drawn, fonts) : std::nullopt;
    std::set<int64_t> written;
    for (const auto& [name, shown] : fonts) {
        ToUnicodeCMap map = shown.map;
        for (auto& [code, text] : map.text)
            text = ligatureLetters(text);
        if (glyphs && glyphs->count(name)) {
            for (const auto& [code, glyph] : glyphs->at(name)) {
                if (const std::optional<QString> text = drawn.text(glyph); text && !readsBackwards(*text))
                    map.text.insert_or_assign(code, *text);
            }
        }
        // One map the fonts share is written once, as the first reads it.
        if (map == shown.map || (shown.mapObjNum && !written.insert(*shown.mapObjNum).second))
            continue;
        writeMap(writer, shown, map);
    }
}

} // namespace davu
