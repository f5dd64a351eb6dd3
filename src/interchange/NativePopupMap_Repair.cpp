// Re-linking popups after a save: a popup whose /Parent names an object that
// is no longer on its page goes back to the listed annotation that matches
// that object. Works on the written bytes with the raw parser, so it sees the
// file exactly as other readers will.
#include "interchange/NativePopupMap.h"

#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QSet>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace davu::NativePopupMap {

namespace {

std::optional<std::vector<double>> numberArray(const PDFRawObject* value)
{
    if (!value || !value->isArray())
        return std::nullopt;
    std::vector<double> numbers;
    for (const PDFRawObject& member : value->array())
        if (member.isInteger() || member.isReal())
            if (const auto n = member.numberValue())
                numbers.push_back(*n);
    return numbers;
}

bool sameAnnotation(const PDFRawDictionary& a, const PDFRawDictionary& b)
{
    auto get = [](const PDFRawDictionary& d, const char* key) -> const PDFRawObject* {
        const auto it = d.find(key);
        return it == d.end() ? nullptr : &it->second;
    };
    const PDFRawObject* sa = get(a, "Subtype");
    const PDFRawObject* sb = get(b, "Subtype");
    if (!sa || !sb || !sa->isName() || !sb->isName() || sa->name() != sb->name() || sa->name() == "Popup")
        return false;
    const auto ra = numberArray(get(a, "Rect"));
    const auto rb = numberArray(get(b, "Rect"));
    if (!ra || !rb || ra->size() != 4 || rb->size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (!(std::abs((*ra)[i] - (*rb)[i]) < 0.01))
            return false;
    const PDFRawObject* ca = get(a, "Contents");
    const PDFRawObject* cb = get(b, "Contents");
    const bool hasA = ca && ca->isString(), hasB = cb && cb->isString();
    if (hasA != hasB)
        return false;
    return !hasA || ca->string() == cb->string();
}

int64_t generationOf(const PDFRawFile& file, int64_t number)
{
    const auto it = file.xrefEntries().find(number);
    return it == file.xrefEntries().end() ? 0 : it->second.gen;
}

} // namespace

std::optional<QByteArray> repairPopups(const QByteArray& bytes)
{
    auto parsed = PDFRawFile::parse(bytes);
    if (!parsed.ok())
        return std::nullopt;
    const PDFRawFile file = parsed.value();
    if (file.pages().empty())
        return std::nullopt;
    PDFIncrementalWriter writer(file, bytes);
    int repairs = 0;
    for (const PDFRawFile::Page& page : file.pages()) {
        const auto annotsIt = page.dict.find("Annots");
        if (annotsIt == page.dict.end())
            continue;
        PDFRawObject annots = annotsIt->second;
        if (annots.isReference()) {
            auto resolved = file.object(annots.reference().objNum);
            if (!resolved.ok() || !resolved.value())
                continue;
            annots = *resolved.value();
        }
        if (!annots.isArray())
            continue;
        std::vector<int64_t> numbers;
        std::map<int64_t, PDFRawDictionary> dicts;
        for (const PDFRawObject& member : annots.array()) {
            if (!member.isReference())
                continue;
            const int64_t n = member.reference().objNum;
            auto object = file.object(n);
            if (!object.ok() || !object.value() || !object.value()->isDictionary())
                continue;
            numbers.push_back(n);
            dicts[n] = object.value()->dictionary();
        }
        const std::set<int64_t> onPage(numbers.begin(), numbers.end());
        std::set<int64_t> used;
        for (const int64_t a : numbers) {
            PDFRawDictionary& popup = dicts[a];
            const auto subtype = popup.find("Subtype");
            const auto parent = popup.find("Parent");
            if (subtype == popup.end() || !subtype->second.isName() || subtype->second.name() != "Popup"
                || parent == popup.end() || !parent->second.isReference())
                continue;
            const int64_t p = parent->second.reference().objNum;
            if (onPage.count(p))
                continue;
            auto stale = file.object(p);
            if (!stale.ok() || !stale.value() || !stale.value()->isDictionary())
                continue;
            const PDFRawDictionary staleDict = stale.value()->dictionary();
            // A popup its parent did not name (one of several for a comment)
            // follows the parent without taking the place of the popup the
            // parent names.
            const auto named = staleDict.find("Popup");
            const bool own = named == staleDict.end() || !named->second.isReference()
                             || named->second.reference().objNum == a;
            for (const int64_t b : numbers) {
                if (b == a || (own && used.count(b)) || !sameAnnotation(dicts[b], staleDict))
                    continue;
                popup["Parent"] = PDFRawObject::makeReference(b, generationOf(file, b));
                writer.replaceObject(PDFRawObject::makeDictionary(popup), a);
                if (own) {
                    used.insert(b);
                    dicts[b]["Popup"] = PDFRawObject::makeReference(a, generationOf(file, a));
                    writer.replaceObject(PDFRawObject::makeDictionary(dicts[b]), b);
                }
                ++repairs;
                break;
            }
        }
    }
    if (repairs == 0)
        return std::nullopt;
    const QByteArray out = writer.finish();
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

bool hasPopupsAwayFromTheirParents(const PdfDocument& document)
{
    for (const int i : document.pagesWithAnnotations()) {
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        const PdfObject annots = PdfObject::pageDictionary(page).get(u"Annots");
        QSet<int> listed;
        for (int k = 0; k < annots.size(); ++k)
            listed.insert(annots.at(k).objectNumber());
        // As repairPopups reads them: popups listed by reference, whose
        // /Parent is a reference to an object of the file.
        for (int k = 0; k < annots.size(); ++k) {
            const PdfObject annotation = annots.at(k);
            if (annotation.objectNumber() <= 0 || annotation.get(u"Subtype").toName() != QLatin1String("Popup"))
                continue;
            const int parent = annotation.get(u"Parent").objectNumber();
            if (parent > 0 && !listed.contains(parent))
                return true;
        }
    }
    return false;
}

} // namespace davu::NativePopupMap
