#pragma once

// What the fuzzer feeds every input through; the test run replays the seed
// corpus through the same code. Any crash, hang or sanitizer report is a bug;
// errors returned as values are expected.

#include "pdfraw/ContentOperation.h"
#include "pdfraw/PDFIncrementalWriter.h"
#include "pdfraw/PDFRawFile.h"
#include "pdfraw/PDFRawLexer.h"

#include <cstdlib>

namespace davu::test {

inline void lexEverything(const QByteArray& data)
{
    PDFRawLexer lx{data, 0};
    while (!lx.atEnd()) {
        lx.skipWhitespace();
        if (lx.atEnd())
            break;
        const int64_t before = lx.position;
        switch (lx.at(lx.position)) {
        case '/': (void)lx.readName(); break;
        case '(': (void)lx.readLiteralString(); break;
        case '<': (void)lx.readHexString(); break;
        default:
            if (!lx.readInteger())
                (void)lx.readNumber();
        }
        (void)lx.isTokenBoundary(lx.position);
        if (lx.position <= before)
            lx.position = before + 1;
    }
}

// Returns false when an invariant of the layer does not hold.
inline bool exercisePdfRaw(const QByteArray& data)
{
    lexEverything(data);
    (void)ContentOperation::parse(data);

    auto parsed = PDFRawFile::parse(data);
    if (!parsed.ok())
        return true;
    const PDFRawFile& file = parsed.value();
    int budget = 4000;
    for (int64_t n : file.liveObjectNumbers()) {
        if (--budget < 0)
            break;
        auto obj = file.objectWithRange(n);
        if (obj.ok() && obj.value() && obj.value()->object.isStream())
            (void)ContentOperation::parse(obj.value()->object.streamData());
    }

    // An update written on top of any file the reader accepts must read back
    // with the same pages.
    PDFIncrementalWriter writer(file, data);
    if (!file.pages().empty())
        writer.replaceObject(PDFRawObject::makeDictionary(file.pages().front().dict), file.pages().front().objNum);
    const int64_t added = writer.addObject(PDFRawObject::makeString("fuzz"));
    auto reread = PDFRawFile::parse(writer.finish());
    if (!reread.ok() || reread.value().pages().size() != file.pages().size())
        return false;
    auto back = reread.value().object(added);
    return back.ok() && back.value() && back.value()->string() == "fuzz";
}

} // namespace davu::test
