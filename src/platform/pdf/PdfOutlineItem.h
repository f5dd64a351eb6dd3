#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "PdfDestination.h"

namespace davu {

// One entry of a document outline, with its children. A value: read the
// whole outline, change it, write it back.
struct PdfOutlineItem {
    QString label;
    std::optional<PdfDestination> destination;
    bool open = false;
    QList<PdfOutlineItem> children;
    bool operator==(const PdfOutlineItem& other) const;
};

} // namespace davu
