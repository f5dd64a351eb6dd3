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

} // namespace davu::test
