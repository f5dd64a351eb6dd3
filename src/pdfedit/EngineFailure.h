#pragma once

// Internal to src/pdfedit: the engines stop at the first failure by throwing
// one of these inside a call; every public entry point catches it and returns
// the error as a value. Nothing is thrown across MuPDF calls.

#include "pdfraw/PDFRawError.h"
#include "pdfraw/PDFRawFile.h"
#include "pdfraw/PDFRawObject.h"

#include <variant>

namespace davu::pdfedit_detail {

template <typename E>
struct EngineFailure {
    std::variant<E, PDFRawError> error;
};

template <typename E>
[[noreturn]] void failWith(E error)
{
    throw EngineFailure<E>{error};
}

template <typename E>
[[noreturn]] void failRaw(PDFRawError error)
{
    throw EngineFailure<E>{std::move(error)};
}

// The value, with an indirect reference resolved through the file; a missing
// object reads as null; a resolution error is thrown.
template <typename E>
PDFRawObject resolved(const PDFRawFile& file, const PDFRawObject& value)
{
    if (!value.isReference())
        return value;
    auto r = file.object(value.reference().objNum);
    if (!r.ok())
        failRaw<E>(r.error());
    return r.value().value_or(PDFRawObject());
}

// A dictionary, or a stream's dictionary, of the resolved value; empty otherwise.
template <typename E>
PDFRawDictionary resolvedDictionary(const PDFRawFile& file, const PDFRawObject* value)
{
    if (!value)
        return {};
    const PDFRawObject r = resolved<E>(file, *value);
    if (const PDFRawDictionary* d = r.dictionaryOrStreamDict())
        return *d;
    return {};
}

} // namespace davu::pdfedit_detail
