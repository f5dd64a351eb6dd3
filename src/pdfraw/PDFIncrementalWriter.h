#pragma once

#include "pdfraw/PDFRawFile.h"
#include "pdfraw/PDFRawObject.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace davu {

// Collects new and replaced objects and appends them to the file's bytes as
// one incremental update with a classic cross-reference section. The old
// bytes are never changed. One writer makes one update.
class PDFIncrementalWriter {
public:
    struct PendingObject {
        int64_t num = 0;
        int64_t gen = 0;
        PDFRawObject obj;
    };

    PDFIncrementalWriter(PDFRawFile file, QByteArray originalData);

    const PDFRawFile& file() const { return m_file; }
    const QByteArray& originalData() const { return m_originalData; }
    const std::vector<PendingObject>& pending() const { return m_pending; }

    // The number the next new object receives. Callers that allocate numbers
    // themselves take it and increase it by one.
    int64_t nextObjectNumber = 1;

    int64_t addObject(PDFRawObject object);
    void replaceObject(PDFRawObject object, int64_t objNum);
    void setObject(int64_t objNum, PDFRawObject object);
    QByteArray finish() const;
    // Only what finish() appends to the original bytes (empty when nothing
    // is pending): written after a copy of the original file, the update
    // never needs the original in memory.
    QByteArray finishUpdate() const;

    // A Flate stream of the data with the dictionary's /Filter set to
    // /FlateDecode; the plain data and dictionary when compression fails.
    static PDFRawObject flateStream(const QByteArray& data, PDFRawDictionary dict);

private:
    void queue(int64_t objNum, int64_t gen, PDFRawObject object);

    PDFRawFile m_file;
    QByteArray m_originalData;
    std::vector<PendingObject> m_pending;
};

} // namespace davu
