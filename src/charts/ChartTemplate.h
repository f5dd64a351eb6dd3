#pragma once

#include "model/ChartSpec.h"

#include <QString>
#include <vector>

namespace davu {

// A built-in starting point for a new chart: a complete description with
// sample data. Visible texts come from the catalog at the moment the list is
// built; identifiers, numbers and colours are the same in every language.
struct ChartTemplate {
    QString id;
    QString name;
    ChartSpec spec;

    // The fourteen templates, in gallery order; a new list on every call.
    static std::vector<ChartTemplate> builtIn();
    // "M1", "M2", … count (the prefix from the catalog); count must be at least 1.
    static std::vector<QString> monthLabels(int count);
    // Speed, Quality, Cost, Service, Innovation.
    static std::vector<QString> skillCategories();
};

} // namespace davu
