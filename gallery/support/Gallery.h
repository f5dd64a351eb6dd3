#pragma once
// Renders made for a person to look at, not asserted by any test.
// Each area's gallery program registers its renders with DAVU_GALLERY and
// writes PNGs into the folder it is given.
#include <QDir>
#include <QImage>
#include <QString>

namespace davu::gallery {

using RenderFn = void (*)(const QDir& out);

struct Registrar {
    Registrar(const char* name, RenderFn fn);
};

// Writes the image as <out>/<name>.png and prints the path.
bool save(const QImage& image, const QDir& out, const QString& name);

} // namespace davu::gallery

// Renders call save() unqualified.
using davu::gallery::save;

#define DAVU_GALLERY(name)                                                   \
    static void name(const QDir& out);                                       \
    static const ::davu::gallery::Registrar name##Registrar(#name, name);    \
    static void name(const QDir& out)
