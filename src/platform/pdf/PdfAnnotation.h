#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "PdfDestination.h"
#include "base/PdfError.h"

class QPainter;

namespace davu {

class PdfPage;
struct PdfAnnotationState;

// A file carried inside the document: the file specification's names and
// description, the embedded file stream's data, MIME type and date.
struct PdfEmbeddedFile {
    QString fileName;    // /UF, with an ASCII fallback in /F
    QString description; // /Desc; none when empty
    QString mimeType;    // the stream's /Subtype ("text/plain"); none when empty
    QByteArray data;
    std::optional<QDateTime> modified; // /Params /ModDate
};

// Sampled sound as a sound annotation's /Sound stream holds it.
struct PdfSound {
    QByteArray samples;
    int rate = 0;          // /R, samples per second
    int channels = 1;      // /C
    int bitsPerSample = 8; // /B
    QString encoding;      // /E without "/" ("Signed", "Raw", "muLaw", "ALaw")
};

// One annotation dictionary, on a page's /Annots or not yet added. A handle:
// copies share the annotation and equality is identity of the PDF object.
//
// Generic access takes keys with or without "/". Values read back as bool,
// qlonglong (integers), double (reals), QString ("/Name" for names, text for
// strings), QVariantList and QVariantMap; an invalid QVariant is "absent".
// Written the same way: a QString starting with "/" becomes a name. A whole
// real (3.0) is written as 3 and reads back as an integer.
class PdfAnnotation {
public:
    PdfAnnotation() = default; // a null handle

    // A new annotation that exists before it is added to a page; `subtype`
    // with or without "/" ("Square", "/PolyLine").
    static PdfAnnotation create(const QString& subtype, const QRectF& bounds);

    bool isNull() const { return !d; }
    bool operator==(const PdfAnnotation& other) const { return d == other.d; }

    // The page whose /Annots lists it; null before adding and after removal.
    PdfPage page() const;

    QVariant value(const QString& key) const;
    // An invalid `value` removes the key. Fails for values with no PDF form.
    PdfStatus setValue(const QString& key, const QVariant& value);
    QStringList keys() const; // "/Key", in dictionary order

    // Subtype without "/".
    QString type() const;
    // The normalised /Rect in page space.
    QRectF bounds() const;
    void setBounds(const QRectF& bounds);

    QString contents() const;
    void setContents(const QString& text); // empty removes /Contents

    // /C and /IC with alpha from /CA (1 when absent); "/C []" is clear.
    // Setting never writes /CA; a fully clear colour writes an empty array,
    // nullopt removes the key.
    std::optional<QColor> color() const;
    void setColor(const std::optional<QColor>& color);
    std::optional<QColor> interiorColor() const;
    void setInteriorColor(const std::optional<QColor>& color);

    // /BS /W, else /Border [h v w], else 1.
    double borderWidth() const;
    void setBorderWidth(double width);
    // /BS /D when /BS /S is /D; empty for solid borders.
    QList<double> dashPattern() const;
    void setDashPattern(const QList<double>& pattern); // empty = solid

    // Points relative to the bounds' origin (its lower-left corner in page
    // space), stored absolute.
    QPointF startPoint() const; // /L
    QPointF endPoint() const;
    void setLinePoints(const QPointF& start, const QPointF& end);
    QList<QPointF> quadrilateralPoints() const; // /QuadPoints, four per quad: UL, UR, LL, LR
    void setQuadrilateralPoints(const QList<QPointF>& points);
    QList<QList<QPointF>> inkPaths() const; // /InkList
    void setInkPaths(const QList<QList<QPointF>>& paths);

    // Font from /DA ("/Helv 12 Tf 0 g").
    QString fontName() const;
    double fontSize() const;
    QColor fontColor() const;
    void setFont(const QString& name, double size, const QColor& color);

    // Copies the entries `keys` ("/Key" or "Key") of `source` as they stand,
    // references kept, onto this annotation; keys `source` lacks are skipped.
    // Both must live in the same document.
    PdfStatus copyEntries(const PdfAnnotation& source, const QStringList& keys);

    // /Popup with its /Parent back-reference; a null handle removes it.
    PdfAnnotation popup() const;
    PdfStatus setPopup(PdfAnnotation popup);
    PdfAnnotation parent() const; // /Parent
    // /IRT: the annotation this one replies to (or, for a popup-less reply
    // group, belongs with); null without one.
    PdfAnnotation inReplyTo() const;
    // Points /IRT at `target`, an annotation of the same document.
    PdfStatus setInReplyTo(const PdfAnnotation& target);

    // /A /URI, or nothing.
    std::optional<QUrl> url() const;
    void setUrl(const QUrl& url);
    // /A /GoTo or /Dest, resolved against the document.
    std::optional<PdfDestination> destination() const;
    // Writes /A /GoTo /D [page /XYZ x y 0] and drops /Dest.
    PdfStatus setDestination(const PdfPage& page, const QPointF& point);

    // Our own drawing for this annotation: `draw` gets a painter in the
    // annotation's bounds (points, origin top left, y down) and its size.
    // It becomes the /AP /N stream before the document is written, so other
    // readers show exactly what was drawn. Redrawn after the bounds change.
    using Drawer = std::function<void(QPainter& painter, const QSizeF& size)>;
    void setAppearanceDrawer(Drawer draw);
    // Paints the drawing with a blend mode, named as PDF names it
    // ("Multiply" darkens what lies under it, as highlighter ink, instead of
    // covering it); empty or "Normal" for none. Qt's PDF recorder has no
    // blend modes of its own.
    void setAppearanceBlendMode(const QString& name);
    // Paints the drawing as one transparency group at `opacity` (0...1), so
    // that it can be drawn with opaque colours: overlapping strokes and fills
    // do not darken each other, and strokes stay strokes (Qt's PDF recorder
    // writes a translucent pen as a filled outline).
    void setAppearanceOpacity(double opacity);
    // Turns the drawer into /AP /N now rather than at the next write.
    PdfStatus updateAppearance();
    // Whether a drawing set by setAppearanceDrawer is still to become /AP /N:
    // the stored appearance is then not what the annotation shows.
    bool hasPendingDrawing() const;

    // A Form XObject of `content` over `box` as /AP /N, drawn as it stands:
    // for appearances made of PDF drawing operators rather than a painter.
    PdfStatus setAppearanceForm(const QByteArray& content, const QRectF& box);
    // /FS: a new file specification with `file` embedded (/EF /F and /UF).
    PdfStatus setEmbeddedFile(const PdfEmbeddedFile& file);
    // /Sound: a new sound stream with its samples and format entries.
    PdfStatus setSound(const PdfSound& sound);

    // This annotation's appearance alone, on transparent pixels covering its
    // bounds at `scale` (annotations on a page only).
    PdfResult<QImage> renderAppearance(double scale) const;

private:
    friend class PdfPage;
    friend struct PdfObjectAccess;
    explicit PdfAnnotation(std::shared_ptr<PdfAnnotationState> state) : d(std::move(state)) {}
    std::optional<QColor> readColor(const char* key) const;
    void writeColor(const char* key, const std::optional<QColor>& color);
    QList<double> numbers(const char* key) const;
    // The same numbers, or nothing when the entry is not an array.
    std::optional<QList<double>> numberArray(const char* key) const;
    void setNumbers(const char* key, const QList<double>& values);
    std::shared_ptr<PdfAnnotationState> d;
};

} // namespace davu
