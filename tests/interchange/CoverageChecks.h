#pragma once

#include <QImage>

#include "interchange/AppearanceCoverage.h"

namespace davu::test {

// The pixels a coverage counts that the drawing leaves below full alpha. A
// counted pixel answers the probes without a drawing, so none may be.
inline int countedButNotWhole(const AppearanceCoverage& coverage, const QImage& drawing)
{
    int wrong = 0;
    for (int row = 0; row < coverage.height(); ++row)
        for (int column = 0; column < coverage.width(); ++column)
            if (coverage.covers(column, row) && drawing.constScanLine(row)[column * 4 + 3] != 255)
                ++wrong;
    return wrong;
}

// The pixels a coverage counts, each asked alone before any row is worked
// out whole.
inline qint64 coveredOneByOne(const AppearanceCoverage& coverage)
{
    qint64 count = 0;
    for (int row = 0; row < coverage.height(); ++row)
        for (int column = 0; column < coverage.width(); ++column)
            count += coverage.covers(column, row) ? 1 : 0;
    return count;
}

} // namespace davu::test
