#pragma once
// Moved below the interchange, which draws note glyphs into saved files.
#include "model/SvgPathParser.h"
