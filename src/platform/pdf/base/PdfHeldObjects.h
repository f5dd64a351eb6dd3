#pragma once

// Internal to src/platform/pdf: the objects a PDF file's bytes hold, found
// as readers that rebuild a damaged file's table find them (each header
// "N G obj", the last of a number winning, the objects of every object
// stream whose data inflates, up to zlib's first error, and the rows of
// cross-reference streams that put objects in object streams), read from
// the bytes alone: for code that compares a file with another written from it.

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

#include "PdfObjectReader.h"
#include "PdfTokenizer.h"

namespace davu::detail {

// Where a file holds an object: at a header of its own, or in an object stream.
struct PdfHeldPlace {
    qint64 header = -1; // its header's offset, for one standing alone
    int stream = 0;     // the object stream holding it, else 0
    int index = 0;      // its index there
    // Where it stands in the file: the later holding wins, as readers
    // rebuilding a table take it.
    qint64 order = -1;
};

// An object as the bytes hold it.
struct PdfHeldObject {
    PdfObjectReader::Value value;
    int gen = 0;
    qint64 header = -1;  // standing alone: its header's offset
    qint64 valueEnd = 0; // and the end of its value
    qint64 dataAt = 0;   // a stream's data, 0 for none
};

class PdfHeldObjects {
public:
    // Over `bytes`, which must outlive it; the objects of object streams
    // only when asked for.
    PdfHeldObjects(const QByteArray& bytes, bool withObjectStreams);

    const std::map<int, PdfHeldPlace>& places() const { return m_places; }
    bool holds(int num) const { return m_places.contains(num); }
    const PdfHeldPlace* place(int num) const;
    const QByteArray& bytes() const { return m_bytes; }

    // The object numbered `num` where its value parses.
    std::optional<PdfHeldObject> object(int num);
    // The object whose header stands at `header`.
    std::optional<PdfHeldObject> standingAlone(qint64 header);
    // A stream's data as readers read it: its /Length where "endstream"
    // follows there, else up to the first "endstream" after it.
    std::optional<QByteArray> streamData(const PdfHeldObject& held) const;
    // The bytes of an object standing alone from its header to its
    // "endobj", for one whose value does not parse: readers read it as it
    // stands.
    std::optional<QByteArray> asItStands(int num) const;
    // The generation of the header of an object standing alone (0 for one
    // in an object stream); -1 for none.
    int generation(int num);

private:
    struct StreamData {
        QByteArray bytes;
        std::vector<qint64> offsets;
    };

    qint64 streamKeywordAt(qint64 from, qint64 dataAt) const;
    void hold(int num, const PdfHeldPlace& place);
    void scanHeaders();
    void readObjectStreams();
    void readSectionStreams();

    const QByteArray& m_bytes;
    PdfTokenizer m_tokens;
    std::map<int, PdfHeldPlace> m_places;
    std::map<int, StreamData> m_streamData;
};

} // namespace davu::detail
