// libFuzzer entry for the raw PDF lexer, reader, tokenizer and writer.
#include "pdfraw/FuzzBody.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!davu::test::exercisePdfRaw(bytes))
        std::abort();
    return 0;
}
