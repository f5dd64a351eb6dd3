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

struct ToolTask {
    QString id; // what the router dispatches on; never shown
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
