#pragma once

#include "support/RawObjectsPdf.h"

namespace davu::test {

// One page whose /Annots writes three annotations inline (dictionaries in
// the array itself, as some producers do) around one indirect circle:
//   inline Square  [100 100 200 200]  red, "inline square", /NM in-1
//   indirect Circle [400 400 450 450] "indirect circle"
//   inline Text    [300 300 320 320]  "inline note", /NM in-2
//   inline Link    [50 700 150 720]   URI https://example.com/
inline QByteArray inlineAnnotationsPdf()
{
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [ << /Type /Annot /Subtype /Square "
        "/Rect [100 100 200 200] /C [1 0 0] /F 4 /Contents (inline square) /NM (in-1) >> 4 0 R << /Type /Annot "
        "/Subtype /Text /Rect [300 300 320 320] /F 4 /Contents (inline note) /NM (in-2) >> << /Type /Annot "
        "/Subtype /Link /Rect [50 700 150 720] /Border [0 0 0] /A << /S /URI /URI (https://example.com/) >> >> ] >>",
        "<< /Type /Annot /Subtype /Circle /Rect [400 400 450 450] /C [0 0 1] /F 4 /Contents (indirect circle) "
        "/NM (in-3) >>",
    });
}

} // namespace davu::test
