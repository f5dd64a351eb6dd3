#include "model/ToolDefaultsKey.h"

#include <QHash>

namespace davu {

ToolDefaultsKey::ToolDefaultsKey(const EditorTool& tool)
{
    using T = EditorTool::Kind;
    switch (tool.kind) {
    case T::textMarkup: *this = textMarkup(tool.markupType); return;
    case T::shape: *this = shape(tool.shapeType); return;
    case T::stamp:
    case T::stampPicker:
    case T::fillCheckmark:
    case T::fillCross: kind = Kind::stamp; return;
    case T::pen: kind = Kind::pen; return;
    case T::highlighter: kind = Kind::highlighter; return;
    case T::marker: kind = Kind::marker; return;
    case T::stickyNote: kind = Kind::stickyNote; return;
    case T::polygon: kind = Kind::polygon; return;
    case T::polyline: kind = Kind::polyline; return;
    case T::text:
    case T::fillText:
    case T::fillDate: kind = Kind::freeText; return;
    case T::image: kind = Kind::image; return;
    case T::sticker: kind = Kind::sticker; return;
    case T::signature: kind = Kind::signature; return;
    case T::link: kind = Kind::link; return;
    case T::audio: kind = Kind::audio; return;
    case T::fileAttach: kind = Kind::fileAttach; return;
    case T::eraseText: kind = Kind::eraseText; return;
    case T::redact: kind = Kind::redact; return;
    case T::measureDistance: *this = measure(MeasureKind::distance); return;
    case T::measurePerimeter: *this = measure(MeasureKind::perimeter); return;
    case T::measureArea: *this = measure(MeasureKind::area); return;
    case T::measureAngle: *this = measure(MeasureKind::angle); return;
    case T::select:
    case T::multiSelect:
    case T::eraser:
    case T::editText:
    case T::editImage:
    case T::password:
    case T::chart:
    case T::measureScale: kind = Kind::generic; return;
    }
    kind = Kind::generic;
}

bool ToolDefaultsKey::operator==(const ToolDefaultsKey& o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Kind::shape: return shapeType == o.shapeType;
    case Kind::textMarkup: return markupType == o.markupType;
    case Kind::measure: return measureKind == o.measureKind;
    default: return true;
    }
}

size_t qHash(const ToolDefaultsKey& key, size_t seed) noexcept
{
    using K = ToolDefaultsKey::Kind;
    QString payload;
    if (key.kind == K::shape)
        payload = rawValue(key.shapeType);
    else if (key.kind == K::textMarkup)
        payload = rawValue(key.markupType);
    else if (key.kind == K::measure)
        payload = rawValue(key.measureKind);
    return qHashMulti(seed, int(key.kind), payload);
}

} // namespace davu
