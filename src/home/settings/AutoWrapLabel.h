#pragma once
// A label that wraps at word boundaries to whatever width it is given, its
// height following the number of lines.
#include "design/DSLabel.h"

namespace davu {

class AutoWrapLabel : public DSLabel {
public:
    AutoWrapLabel(const DSColor& textColor, qreal fontSize, QWidget* parent = nullptr);
};

} // namespace davu
