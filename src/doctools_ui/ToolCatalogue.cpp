/*
 * Keeps two fixed tables, one for the categories and one with a row per tool, and answers lookups
 * on them. Both are indexed by casting an enum value to a number, so the order of their rows is
 * part of the contract; the compiler checks it for the tool rows. ToolTask::all() turns those rows
 * into tasks once, and popular() and grouped() copy their tasks out of that shared list. The raw
 * value strings link a task's id back to its ToolTaskID.
 */
#include "doctools_ui/ToolCatalogue.h"

#include "strings/Strings.h"

#include <QHash>

#include <array>

namespace davu {

const std::vector<ToolTaskCategoryTraits>& allToolTaskCategories()
{
    // Rows must stand in the enum's declaration order, since traitsOf uses the enum's number as
    // the index: security is 4, so it has to be the fifth row. A new category needs its row at the
    // matching place.
    static const std::vector<ToolTaskCategoryTraits> table = {
        {ToolTaskCategory::organize, "organize", QColor(0x3B, 0x82, 0xF6)},
        {ToolTaskCategory::convert, "convert", QColor(0x8B, 0x5C, 0xF6)},
        {ToolTaskCategory::edit, "edit", QColor(0xF5, 0x9E, 0x0B)},
        {ToolTaskCategory::signFill, "signFill", QColor(0x10, 0xB9, 0x81)},
        {ToolTaskCategory::security, "security", QColor(0xEF, 0x44, 0x44)},
        {ToolTaskCategory::optimize, "optimize", QColor(0x14, 0xB8, 0xA6)},
    };
    return table;
}

namespace {
const ToolTaskCategoryTraits& traitsOf(ToolTaskCategory category)
{
    return allToolTaskCategories()[static_cast<std::size_t>(category)];
}
} // namespace

QString toolTaskCategoryRawValue(ToolTaskCategory category)
{
    return QString::fromLatin1(traitsOf(category).rawValue);
}

std::optional<ToolTaskCategory> toolTaskCategoryFromRawValue(const QString& rawValue)
{
    // The match is exact, case included: "signFill" finds its category, "signfill" runs through
    // the table and gives none.
    for (const auto& traits : allToolTaskCategories()) {
        if (rawValue == QLatin1String(traits.rawValue))
            return traits.category;
    }
    return std::nullopt;
}

QString toolTaskCategoryTitle(ToolTaskCategory category)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a category is added.
    switch (category) {
    case ToolTaskCategory::organize: return Strings::toolCatOrganize();
    case ToolTaskCategory::convert: return Strings::toolCatConvert();
    case ToolTaskCategory::edit: return Strings::toolCatEdit();
    case ToolTaskCategory::signFill: return Strings::toolCatSignFill();
    case ToolTaskCategory::security: return Strings::toolCatSecurity();
    case ToolTaskCategory::optimize: return Strings::toolCatOptimize();
    }
    // Reached only by a value outside the six enumerators; the title is then a null string.
    return {};
}

QColor toolTaskCategoryTint(ToolTaskCategory category)
{
    return traitsOf(category).tint;
}

namespace {

// One row per tool, in ToolTaskID order, which is the catalogue's order.
struct ToolTaskRow {
    ToolTaskID id;
    const char* rawValue;
    ToolTaskCategory category;
    // A pointer to the getter, not the text itself: the table can then be constexpr, and no title
    // is read before all() calls the getter.
    const QString& (*title)();
    const char* symbol;
    // Rows that leave this out are not popular. It is copied into the task's isPopular; popular()
    // goes by its own list, so a change to one belongs in both.
    bool popular = false;
};

using I = ToolTaskID;
using C = ToolTaskCategory;
using S = Strings;

constexpr ToolTaskRow taskRows[] = {
    {I::merge, "merge", C::organize, &S::toolTaskMerge, "doc.on.doc", true},
    {I::split, "split", C::organize, &S::toolTaskSplit, "scissors", true},
    {I::extractPages, "extractPages", C::organize, &S::toolTaskExtractPages, "rectangle.on.rectangle"},
    {I::deletePages, "deletePages", C::organize, &S::toolTaskDeletePages, "rectangle.badge.minus"},
    {I::rotatePages, "rotatePages", C::organize, &S::toolTaskRotatePages, "rotate.right"},
    {I::organizePages, "organizePages", C::organize, &S::toolTaskOrganizePages, "square.grid.2x2"},
    {I::reversePages, "reversePages", C::organize, &S::toolTaskReversePages, "arrow.up.arrow.down"},
    {I::alternateMix, "alternateMix", C::organize, &S::toolTaskAlternateMix, "shuffle"},
    {I::nUp, "nUp", C::organize, &S::toolTaskNUp, "rectangle.split.2x2"},
    {I::combineSinglePage, "combineSinglePage", C::organize, &S::toolTaskCombineSinglePage, "scroll"},
    {I::pdfsToZip, "pdfsToZip", C::organize, &S::toolTaskPdfsToZip, "doc.zipper"},
    {I::pdfToWord, "pdfToWord", C::convert, &S::toolTaskPdfToWord, "doc.richtext", true},
    {I::pdfToImage, "pdfToImage", C::convert, &S::toolTaskPdfToImage, "photo"},
    {I::imageToPdf, "imageToPdf", C::convert, &S::toolTaskImageToPdf, "photo.on.rectangle"},
    {I::scanToPdf, "scanToPdf", C::convert, &S::toolTaskScanToPdf, "doc.viewfinder"},
    {I::wordToPdf, "wordToPdf", C::convert, &S::toolTaskWordToPdf, "arrow.up.doc"},
    {I::textToPdf, "textToPdf", C::convert, &S::toolTaskTextToPdf, "doc.plaintext"},
    {I::pdfToText, "pdfToText", C::convert, &S::toolTaskPdfToText, "text.alignleft"},
    {I::grayscale, "grayscale", C::convert, &S::toolTaskGrayscale, "circle.lefthalf.filled"},
    {I::editText, "editText", C::edit, &S::toolTaskEditText, "character.cursor.ibeam"},
    {I::annotate, "annotate", C::edit, &S::toolTaskAnnotate, "pencil.tip.crop.circle"},
    {I::addImage, "addImage", C::edit, &S::toolTaskAddImage, "photo.badge.plus"},
    {I::watermark, "watermark", C::edit, &S::toolTaskWatermark, "seal"},
    {I::pageNumbers, "pageNumbers", C::edit, &S::toolTaskPageNumbers, "number.square"},
    {I::crop, "crop", C::edit, &S::toolTaskCrop, "crop"},
    {I::headerFooter, "headerFooter", C::edit, &S::toolTaskHeaderFooter, "arrow.up.and.down.text.horizontal"},
    {I::backgroundColor, "backgroundColor", C::edit, &S::toolTaskBackgroundColor, "paintpalette"},
    {I::invertColors, "invertColors", C::edit, &S::toolTaskInvertColors, "circle.righthalf.filled"},
    {I::removeAnnotations, "removeAnnotations", C::edit, &S::toolTaskRemoveAnnotations, "pencil.slash"},
    {I::editMetadata, "editMetadata", C::edit, &S::toolTaskEditMetadata, "info.circle"},
    {I::sign, "sign", C::signFill, &S::toolTaskSign, "signature", true},
    {I::fillForm, "fillForm", C::signFill, &S::toolTaskFillForm, "list.bullet.rectangle.portrait"},
    {I::protect, "protect", C::security, &S::toolTaskProtect, "lock", true},
    {I::unlock, "unlock", C::security, &S::toolTaskUnlock, "lock.open"},
    {I::redact, "redact", C::security, &S::toolTaskRedact, "eye.slash"},
    {I::flatten, "flatten", C::security, &S::toolTaskFlatten, "square.stack.3d.down.forward"},
    {I::removeMetadata, "removeMetadata", C::security, &S::toolTaskRemoveMetadata, "doc.badge.ellipsis"},
    {I::compress, "compress", C::optimize, &S::toolTaskCompress, "arrow.down.right.and.arrow.up.left", true},
    {I::ocr, "ocr", C::optimize, &S::toolTaskOCR, "doc.text.magnifyingglass"},
    {I::repair, "repair", C::optimize, &S::toolTaskRepair, "wrench.and.screwdriver"},
    {I::removeBlankPages, "removeBlankPages", C::optimize, &S::toolTaskRemoveBlankPages, "rectangle.dashed"},
    {I::fixPageSize, "fixPageSize", C::optimize, &S::toolTaskFixPageSize, "aspectratio"},
    {I::rasterize, "rasterize", C::optimize, &S::toolTaskRasterize, "photo.on.rectangle.angled"},
};

// Evaluated by the compiler through the static_assert below. Swapping the merge and split rows
// would put id 1 at index 0 and stop the build, instead of giving each tool the other's title and
// symbol.
constexpr bool taskRowsInIDOrder()
{
    for (int i = 0; i < int(std::size(taskRows)); ++i) {
        if (int(taskRows[i].id) != i)
            return false;
    }
    // Catches a row missing at the end, which the loop cannot see: without rasterize the other 42
    // rows still match their index, but 42 differs from count, which is 43.
    return std::size(taskRows) == std::size_t(ToolTaskID::count);
}
static_assert(taskRowsInIDOrder(), "one catalogue row per ToolTaskID, in its order");

} // namespace

QString toolTaskIDRawValue(ToolTaskID id)
{
    // The id must name a tool: `count` would index one past the last row.
    return QString::fromLatin1(taskRows[std::size_t(id)].rawValue);
}

std::optional<ToolTaskID> toolTaskIDFromRawValue(const QString& rawValue)
{
    // Filled on the first call and only read afterwards, so a lookup hashes the string instead of
    // scanning the rows. Raw values have to be unique, as a repeated one would replace the earlier
    // tool's entry.
    static const QHash<QString, ToolTaskID> byRawValue = [] {
        QHash<QString, ToolTaskID> index;
        for (const ToolTaskRow& row : taskRows)
            index.insert(QString::fromLatin1(row.rawValue), row.id);
        return index;
    }();
    const auto it = byRawValue.constFind(rawValue);
    if (it == byRawValue.constEnd())
        return std::nullopt;
    return *it;
}

const std::vector<ToolTask>& ToolTask::all()
{
    // A function-local static: built once, safely, on first use.
    static const std::vector<ToolTask> catalogue = [] {
        std::vector<ToolTask> tasks;
        tasks.reserve(std::size(taskRows));
        // Each title is fetched here and stored in its task, so later calls of all() return the
        // same text. Pushing in row order keeps a task's position equal to its ToolTaskID, which
        // popular() relies on.
        for (const ToolTaskRow& row : taskRows)
            tasks.push_back({QString::fromLatin1(row.rawValue), row.category, row.title(),
                             QString::fromLatin1(row.symbol), row.popular});
        return tasks;
    }();
    return catalogue;
}

std::vector<ToolTask> ToolTask::popular()
{
    // A display order of its own: compress is at index 37 in the catalogue but comes third here.
    // The array's size is fixed at 6, so adding a seventh tool means changing that number too.
    static constexpr std::array<ToolTaskID, 6> order = {I::merge, I::split, I::compress, I::pdfToWord, I::sign,
                                                        I::protect};
    std::vector<ToolTask> result;
    for (const ToolTaskID id : order)
        result.push_back(all()[std::size_t(id)]);
    return result;
}

std::vector<std::pair<ToolTaskCategory, std::vector<ToolTask>>> ToolTask::grouped()
{
    std::vector<std::pair<ToolTaskCategory, std::vector<ToolTask>>> groups;
    // Walks the whole catalogue once per category, which keeps the tools of a group in catalogue
    // order. A category without tools would still get its group, with an empty list.
    for (const auto& traits : allToolTaskCategories()) {
        std::vector<ToolTask> tasks;
        for (const ToolTask& task : all()) {
            if (task.category == traits.category)
                tasks.push_back(task);
        }
        groups.emplace_back(traits.category, std::move(tasks));
    }
    return groups;
}

} // namespace davu
