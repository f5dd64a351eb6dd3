#pragma once
// The document tools as the Tools page lists them and the router dispatches
// them: six categories and 43 tools in a fixed order. Built in code, once per
// process; the titles stay in the language the process started with.

#include <QColor>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace davu {

enum class ToolTaskCategory { organize, convert, edit, signFill, security, optimize };

struct ToolTaskCategoryTraits {
    ToolTaskCategory category;
    const char* rawValue;
    QColor tint; // the same in light and dark appearance
};

// Declaration order is the order of the groups on the Tools page.
const std::vector<ToolTaskCategoryTraits>& allToolTaskCategories();
QString toolTaskCategoryRawValue(ToolTaskCategory category);
// Only the six exact raw values name a category.
std::optional<ToolTaskCategory> toolTaskCategoryFromRawValue(const QString& rawValue);
QString toolTaskCategoryTitle(ToolTaskCategory category);
QColor toolTaskCategoryTint(ToolTaskCategory category);

// The catalogue's tools, in catalogue order. `count` is no tool: it is how
// many there are, so a walk over the ids reaches every one.
enum class ToolTaskID {
    merge, split, extractPages, deletePages, rotatePages, organizePages, reversePages, alternateMix, nUp,
    combineSinglePage, pdfsToZip,
    pdfToWord, pdfToImage, imageToPdf, scanToPdf, wordToPdf, textToPdf, pdfToText, grayscale,
    editText, annotate, addImage, watermark, pageNumbers, crop, headerFooter, backgroundColor, invertColors,
    removeAnnotations, editMetadata,
    sign, fillForm,
    protect, unlock, redact, flatten, removeMetadata,
    compress, ocr, repair, removeBlankPages, fixPageSize, rasterize,
    count
};

// The string a tool is known by ("merge"), as a task carries it.
QString toolTaskIDRawValue(ToolTaskID id);
// The tool a string names, matched exactly; none for any other string.
std::optional<ToolTaskID> toolTaskIDFromRawValue(const QString& rawValue);

struct ToolTask {
    QString id; // what the router dispatches on (a ToolTaskID's raw value); never shown
    ToolTaskCategory category = ToolTaskCategory::organize;
    QString title;
    QString sfSymbol;
    bool isPopular = false;

    QColor tint() const { return toolTaskCategoryTint(category); }

    static const std::vector<ToolTask>& all();
    // The six popular tools in their fixed order, not catalogue order.
    static std::vector<ToolTask> popular();
    // Every category in order, each with its tools in catalogue order.
    static std::vector<std::pair<ToolTaskCategory, std::vector<ToolTask>>> grouped();
};

} // namespace davu
