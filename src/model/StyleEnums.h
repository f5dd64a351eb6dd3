#pragma once

#include "model/StoredForms.h"

#include <QString>

namespace davu {

enum class AnnotationType {
    ink, shape, freeText, stickyNote, image, stamp, signature, sticker,
    textMarkup, polyShape, link, redact, audio, fileAttach, chart, measure
};
template <> struct EnumNames<AnnotationType> {
    static constexpr const char* names[] = {"ink", "shape", "freeText", "stickyNote", "image", "stamp",
                                            "signature", "sticker", "textMarkup", "polyShape", "link",
                                            "redact", "audio", "fileAttach", "chart", "measure"};
};

enum class BorderStyle { solid, dashed, dotted, dashDot, dashDotDot };
template <> struct EnumNames<BorderStyle> {
    static constexpr const char* names[] = {"solid", "dashed", "dotted", "dashDot", "dashDotDot"};
};

enum class TextMarkupType { highlight, underline, strikethrough, squiggly };
template <> struct EnumNames<TextMarkupType> {
    static constexpr const char* names[] = {"highlight", "underline", "strikethrough", "squiggly"};
};

// The side of a text markup's quads on which the marked text stands (its
// foot), in the page's own space: the bottom unless another program's
// quadrilaterals put it elsewhere.
enum class TextFoot { bottom, top, left, right };
template <> struct EnumNames<TextFoot> {
    static constexpr const char* names[] = {"bottom", "top", "left", "right"};
};

enum class ArrowEndStyle { none, singleEnd, doubleEnd };
template <> struct EnumNames<ArrowEndStyle> {
    static constexpr const char* names[] = {"none", "singleEnd", "doubleEnd"};
};

enum class ShapeType { rectangle, circle, line, arrow, cloud, callout };
template <> struct EnumNames<ShapeType> {
    static constexpr const char* names[] = {"rectangle", "circle", "line", "arrow", "cloud", "callout"};
};

enum class HatchPattern { none, horizontal, vertical, diagonal, crosshatch, dots };
template <> struct EnumNames<HatchPattern> {
    static constexpr const char* names[] = {"none", "horizontal", "vertical", "diagonal", "crosshatch", "dots"};
};

enum class NoteIconType {
    comment, key, note, help, book, warning, idea, important, star, flag, heart, bookmark, pin, bell, info, done
};
template <> struct EnumNames<NoteIconType> {
    static constexpr const char* names[] = {"comment", "key", "note", "help", "book", "warning",
                                            "idea", "important", "star", "flag", "heart", "bookmark",
                                            "pin", "bell", "info", "done"};
};

enum class LinkType { url, page };
template <> struct EnumNames<LinkType> {
    static constexpr const char* names[] = {"url", "page"};
};

// Read leniently from JSON: "medium", "semibold" and "bold" are bold, any other string regular.
enum class FontWeight { regular, bold };
template <> struct EnumNames<FontWeight> {
    static constexpr const char* names[] = {"regular", "bold"};
};

enum class SignatureKind { draw, text, image };
template <> struct EnumNames<SignatureKind> {
    static constexpr const char* names[] = {"draw", "text", "image"};
};

// Stored as an integer: 0 top, 2 bottom; absent means middle.
enum class TextVerticalAlignment { top = 0, middle = 1, bottom = 2 };

// Horizontal text alignment, stored as the platform's integer codes (any integer is kept).
using TextAlignment = qint64;
namespace TextAlignmentCode {
constexpr TextAlignment left = 0, center = 1, right = 2, justified = 3, natural = 4;
}

// Display names from the string catalog.
QString displayName(BorderStyle v);
QString displayName(TextMarkupType v);
QString displayName(ArrowEndStyle v);
QString displayName(ShapeType v);
QString displayName(HatchPattern v);
QString displayName(NoteIconType v);
QString symbolName(NoteIconType v);

namespace stored {
FontWeight toFontWeight(const Json& v);
}

} // namespace davu
