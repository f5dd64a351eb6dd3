#pragma once

#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawError.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/core/Result.h"

#include <QStringList>
#include <map>
#include <optional>
#include <set>

namespace davu {

// The page dictionary being edited and the Form XObjects rewritten for it.
// A form is rewritten in place only when nothing but this page reaches it
// (counting references from every page and every form); otherwise it is
// copied, and the copy is hooked into its parent, which is copied in turn
// when shared, so no other page ever changes.
class TextEditForms {
public:
    TextEditForms(const PDFRawFile& file, PDFIncrementalWriter& writer, PDFRawDictionary pageDict);

    const PDFRawDictionary& pageDictionary() const { return m_pageDict; }

    // Replaces the content of the form reached through the XObject names of
    // `path` (outermost first) with `data`.
    Result<bool, PDFRawError> writeBack(const QStringList& path, const QByteArray& data);

    // Adds name -> (objNum 0 R) to the page's /Resources /XObject.
    Result<bool, PDFRawError> addPageXObject(const std::string& name, int64_t objNum);

    // Objects that list `objNum` in their /Resources /XObject (pages and forms).
    const std::set<int64_t>& referrers(int64_t objNum);

private:
    // The object as this edit sees it: a pending version first.
    Result<std::optional<PDFRawObject>, PDFRawError> current(int64_t objNum) const;
    // A dictionary value with a reference followed; missing, free or
    // non-dictionary values count as empty.
    Result<PDFRawDictionary, PDFRawError> resolveDictionary(const PDFRawObject* value) const;
    void put(int64_t objNum, PDFRawObject object, bool isNew);
    void countReferences();
    void countFrom(int64_t referrer, const PDFRawObject* resources, int depth, std::set<int64_t>& visited);

    const PDFRawFile& m_file;
    PDFIncrementalWriter& m_writer;
    PDFRawDictionary m_pageDict;
    std::map<int64_t, PDFRawObject> m_pending;
    std::optional<std::map<int64_t, std::set<int64_t>>> m_referrers;
};

} // namespace davu
