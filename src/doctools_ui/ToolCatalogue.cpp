#include "doctools_ui/ToolCatalogue.h"

#include "strings/Strings.h"

#include <array>

namespace davu {

const std::vector<ToolTaskCategoryTraits>& allToolTaskCategories()
{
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
    for (const auto& traits : allToolTaskCategories()) {
        if (rawValue == QLatin1String(traits.rawValue))
            return traits.category;
    }
    return std::nullopt;
}

QString toolTaskCategoryTitle(ToolTaskCategory category)
{
    switch (category) {
    case ToolTaskCategory::organize: return Strings::toolCatOrganize();
    case ToolTaskCategory::convert: return Strings::toolCatConvert();
    case ToolTaskCategory::edit: return Strings::toolCatEdit();
    case ToolTaskCategory::signFill: return Strings::toolCatSignFill();
    case ToolTaskCategory::security: return Strings::toolCatSecurity();
    case ToolTaskCategory::optimize: return Strings::toolCatOptimize();
    }
    return {};
}

QColor toolTaskCategoryTint(ToolTaskCategory category)
{
    return traitsOf(category).tint;
}

const std::vector<ToolTask>& ToolTask::all()
{
    // A function-local static: built once, safely, on first use.
    static const std::vector<ToolTask> catalogue = [] {
        using C = ToolTaskCategory;
        auto t = [](const char* id, C category, const QString& title, const char* symbol, bool popular = false) {
            return ToolTask{QString::fromLatin1(id), category, title, QString::fromLatin1(symbol), popular};
        };
        return std::vector<ToolTask>{
            t("merge", C::organize, Strings::toolTaskMerge(), "doc.on.doc", true),
            t("split", C::organize, Strings::toolTaskSplit(), "scissors", true),
            t("extractPages", C::organize, Strings::toolTaskExtractPages(), "rectangle.on.rectangle"),
            t("deletePages", C::organize, Strings::toolTaskDeletePages(), "rectangle.badge.minus"),
            t("rotatePages", C::organize, Strings::toolTaskRotatePages(), "rotate.right"),
            t("organizePages", C::organize, Strings::toolTaskOrganizePages(), "square.grid.2x2"),
            t("reversePages", C::organize, Strings::toolTaskReversePages(), "arrow.up.arrow.down"),
            t("alternateMix", C::organize, Strings::toolTaskAlternateMix(), "shuffle"),
            t("nUp", C::organize, Strings::toolTaskNUp(), "rectangle.split.2x2"),
            t("combineSinglePage", C::organize, Strings::toolTaskCombineSinglePage(), "scroll"),
            t("pdfsToZip", C::organize, Strings::toolTaskPdfsToZip(), "doc.zipper"),
            t("pdfToWord", C::convert, Strings::toolTaskPdfToWord(), "doc.richtext", true),
            t("pdfToImage", C::convert, Strings::toolTaskPdfToImage(), "photo"),
            t("imageToPdf", C::convert, Strings::toolTaskImageToPdf(), "photo.on.rectangle"),
            t("scanToPdf", C::convert, Strings::toolTaskScanToPdf(), "doc.viewfinder"),
            t("wordToPdf", C::convert, Strings::toolTaskWordToPdf(), "arrow.up.doc"),
            t("textToPdf", C::convert, Strings::toolTaskTextToPdf(), "doc.plaintext"),
            t("pdfToText", C::convert, Strings::toolTaskPdfToText(), "text.alignleft"),
            t("grayscale", C::convert, Strings::toolTaskGrayscale(), "circle.lefthalf.filled"),
            t("editText", C::edit, Strings::toolTaskEditText(), "character.cursor.ibeam"),
            t("annotate", C::edit, Strings::toolTaskAnnotate(), "pencil.tip.crop.circle"),
            t("addImage", C::edit, Strings::toolTaskAddImage(), "photo.badge.plus"),
            t("watermark", C::edit, Strings::toolTaskWatermark(), "seal"),
            t("pageNumbers", C::edit, Strings::toolTaskPageNumbers(), "number.square"),
            t("crop", C::edit, Strings::toolTaskCrop(), "crop"),
            t("headerFooter", C::edit, Strings::toolTaskHeaderFooter(), "arrow.up.and.down.text.horizontal"),
            t("backgroundColor", C::edit, Strings::toolTaskBackgroundColor(), "paintpalette"),
            t("invertColors", C::edit, Strings::toolTaskInvertColors(), "circle.righthalf.filled"),
            t("removeAnnotations", C::edit, Strings::toolTaskRemoveAnnotations(), "pencil.slash"),
            t("editMetadata", C::edit, Strings::toolTaskEditMetadata(), "info.circle"),
            t("sign", C::signFill, Strings::toolTaskSign(), "signature", true),
            t("fillForm", C::signFill, Strings::toolTaskFillForm(), "list.bullet.rectangle.portrait"),
            t("protect", C::security, Strings::toolTaskProtect(), "lock", true),
            t("unlock", C::security, Strings::toolTaskUnlock(), "lock.open"),
            t("redact", C::security, Strings::toolTaskRedact(), "eye.slash"),
            t("flatten", C::security, Strings::toolTaskFlatten(), "square.stack.3d.down.forward"),
            t("removeMetadata", C::security, Strings::toolTaskRemoveMetadata(), "doc.badge.ellipsis"),
            t("compress", C::optimize, Strings::toolTaskCompress(), "arrow.down.right.and.arrow.up.left", true),
            t("ocr", C::optimize, Strings::toolTaskOCR(), "doc.text.magnifyingglass"),
            t("repair", C::optimize, Strings::toolTaskRepair(), "wrench.and.screwdriver"),
            t("removeBlankPages", C::optimize, Strings::toolTaskRemoveBlankPages(), "rectangle.dashed"),
            t("fixPageSize", C::optimize, Strings::toolTaskFixPageSize(), "aspectratio"),
            t("rasterize", C::optimize, Strings::toolTaskRasterize(), "photo.on.rectangle.angled"),
        };
    }();
    return catalogue;
}

std::vector<ToolTask> ToolTask::popular()
{
    static constexpr std::array<const char*, 6> order = {"merge", "split", "compress", "pdfToWord", "sign", "protect"};
    std::vector<ToolTask> result;
    for (const char* id : order) {
        for (const ToolTask& task : all()) {
            if (task.id == QLatin1String(id)) {
                result.push_back(task);
                break;
            }
        }
    }
    return result;
}

std::vector<std::pair<ToolTaskCategory, std::vector<ToolTask>>> ToolTask::grouped()
{
    std::vector<std::pair<ToolTaskCategory, std::vector<ToolTask>>> groups;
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
