#pragma once

#include "support/ExternalTools.h"
#include "support/RawObjectsPdf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace davu::test {

// One page rendered by pdftoppm at 72 dpi, so one pixel per point; null
// when it fails.
inline QImage renderPage(const QByteArray& pdf, int pageIndex)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    f.close();
    const QString page = QString::number(pageIndex + 1);
    if (runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), page,
                                                QStringLiteral("-l"), page, QStringLiteral("-png"),
                                                QStringLiteral("-singlefile"), in, dir.filePath(QStringLiteral("out"))})
        != 0)
        return {};
    return QImage(dir.filePath(QStringLiteral("out.png")));
}

// The colour at a point of PDF page space (y up) on a render of that height.
inline QColor probe(const QImage& render, double x, double y)
{
    return render.pixelColor(int(x), render.height() - 1 - int(y));
}

inline bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
inline bool isBlue(const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 80; }
inline bool isWhite(const QColor& c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }

inline bool qpdfCheckPasses(const QByteArray& pdf, QByteArray* output = nullptr)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("check.pdf"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return false;
    f.close();
    return runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), in}, output) == 0;
}

// A 4 x 4 red RGB image, stored unfiltered.
inline QByteArray redImageObject()
{
    QByteArray pixels;
    for (int i = 0; i < 16; ++i)
        pixels += QByteArray("\xFF\x00\x00", 3);
    return rawStream(pixels, "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8");
}

} // namespace davu::test
