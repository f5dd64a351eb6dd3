#pragma once

#include "pdfraw/PDFRawFile.h"

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

namespace davu {

// `value` followed through a reference into `file`; the object a reference
// leads to is kept in `holder`. Null for none, or a reference that leads
// nowhere.
const PDFRawObject* resolvedValue(const PDFRawFile& file, const PDFRawObject* value,
                                  std::optional<PDFRawObject>& holder);

// The plain bytes of a stream stored as it is or with Flate alone; none for
// other filters or data that does not inflate.
std::optional<QByteArray> plainStreamData(const PDFRawObject& stream);

// A font a page's resources name.
struct PageFont {
    std::string name; // the resource name, without "/"
    PDFRawObject dictionary;
    std::optional<int64_t> objNum; // none for a dictionary held in place
};

// The fonts of a page's /Resources /Font, in name order; dictionaries only.
std::vector<PageFont> pageFonts(const PDFRawFile& file, const PDFRawDictionary& page);

} // namespace davu
