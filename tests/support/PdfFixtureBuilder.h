#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace davu::test {

// One page of a fixture PDF. Boxes are in PDF user space (y up); the media
// box defaults to (0, 0, size). Text lines are set in Helvetica from the top
// left of the media box; an image fills `imageRect` (or the whole page).
struct FixturePage {
    QSizeF size{612, 792};
    std::optional<QRectF> mediaBox;
    std::optional<QRectF> cropBox;
    int rotate = 0;
    QStringList lines;
    double fontSize = 12;
    std::optional<QImage> image;
    std::optional<QRectF> imageRect;
    QByteArray extraContent; // raw content-stream operators appended last
};

// Writes small, valid PDFs in code (classic cross-reference table, one
// revision) so tests never depend on committed binaries.
class PdfFixtureBuilder {
public:
    PdfFixtureBuilder& addPage(FixturePage page);
    PdfFixtureBuilder& addPages(int count, QSizeF size = {612, 792});
    PdfFixtureBuilder& setInfo(const QString& title, const QString& author = {});
    PdfFixtureBuilder& setCompressContent(bool on);

    QByteArray build() const;
    bool writeTo(const QString& path) const;

private:
    std::vector<FixturePage> m_pages;
    QString m_title;
    QString m_author;
    bool m_compress = false;
};

} // namespace davu::test
