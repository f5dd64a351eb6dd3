#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <functional>
#include <memory>

class QPainter;

#include "base/PdfError.h"

typedef struct pdf_obj pdf_obj;

namespace davu {

class PdfAnnotation;
class PdfDocument;
class PdfSelection;
struct PdfLink;
struct PdfPageText;
struct PdfPageState;

enum class PdfBox { Media, Crop };

// Stops a render under way from any thread: the render returns
// PdfErrorCode::Aborted soon after abort(). One cookie per render.
class PdfRenderCookie {
public:
    PdfRenderCookie();
    ~PdfRenderCookie();
    PdfRenderCookie(const PdfRenderCookie&) = delete;
    PdfRenderCookie& operator=(const PdfRenderCookie&) = delete;

    void abort();
    bool aborted() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

struct PdfRenderOptions {
    PdfBox box = PdfBox::Crop;
    bool annotations = true;
    // Some pages take unbounded time to draw. A render still running after
    // this long stops with PdfErrorCode::TimedOut; 0 lets it run.
    int timeLimitMs = 0;
    const PdfRenderCookie* cookie = nullptr;
    // Transparent: Format_RGBA8888_Premultiplied with nothing under the page.
    // Opaque: Format_RGB888 on white.
    bool transparent = false;
    // Opaque only: Format_RGB32 on white instead, the format screens paint
    // fastest, drawn as it is rather than converted afterwards.
    bool rgb32 = false;
};

// One page of a PdfDocument. A handle: copies share the page, equality is
// identity, and a document hands out equal handles for the same page.
//
// Page space is PDF user space: points, y up, unrotated, with the origin
// wherever the boxes put it. The displayed box is the box turned clockwise
// by rotation(); display space has its origin at the displayed box's corner.
class PdfPage {
public:
    PdfPage() = default; // a null handle

    bool isNull() const { return !d; }
    bool operator==(const PdfPage& other) const { return d == other.d; }

    PdfDocument document() const;
    // Position in its document, -1 once removed.
    int index() const;

    QRectF mediaBox() const;
    // Clipped to the media box, as displayed.
    QRectF cropBox() const;
    QRectF bounds(PdfBox box) const { return box == PdfBox::Media ? mediaBox() : cropBox(); }
    PdfStatus setMediaBox(const QRectF& box);
    PdfStatus setCropBox(const QRectF& box);

    // /Rotate as the renderer applies it: 0, 90, 180 or 270.
    int rotation() const;
    // Any multiple of 90, reduced to 0..270.
    PdfStatus setRotation(int degrees);

    // Size of the displayed box (width and height swapped for 90 and 270).
    QSizeF displaySize(PdfBox box = PdfBox::Crop) const;
    // Page space to display space with y up and the displayed box at (0, 0).
    QTransform displayTransform(PdfBox box = PdfBox::Crop) const;
    // Page space to display space with y down (image orientation), origin
    // at the displayed box's top left.
    QTransform viewTransform(PdfBox box = PdfBox::Crop) const;

    // Renders `region` (display space, y down, points; empty = the whole box)
    // at `scale` pixels per point: max(1, round(size * scale)) pixels. A page
    // whose content is damaged draws what can be read.
    PdfResult<QImage> render(const QRectF& region, double scale, const PdfRenderOptions& options = {}) const;
    // The displayed box fitted into `size` on white, centred, annotations included.
    PdfResult<QImage> thumbnail(const QSize& size, PdfBox box = PdfBox::Crop) const;

    // Every entry of /Annots in order: links, widgets and popups included.
    QList<PdfAnnotation> annotations() const;
    // Appends to /Annots. An annotation from elsewhere (made with
    // PdfAnnotation::create or from another document) is copied in and the
    // handle then refers to the copy; one already on a page is refused.
    PdfStatus addAnnotation(const PdfAnnotation& annotation);
    // Takes it (and its popup) off /Annots; the next write drops the objects.
    PdfStatus removeAnnotation(const PdfAnnotation& annotation);
    // Takes each off as removeAnnotation would, one after another, with one
    // pass over /Annots: removing one at a time moves the rest of the list
    // each time, which made a page of thousands quadratic. Returns how many
    // of `annotations` were found.
    int removeAnnotations(const QList<PdfAnnotation>& annotations);

    // The page's text in reading order: words separated by spaces, lines by
    // "\n". Empty when the page has no text or only whitespace. Indexes
    // everywhere are UTF-16 units of this string.
    QString string() const;
    // The same text read afresh without character boxes and styles, and not
    // kept: for reading the text of whole documents page after page.
    QString plainText() const;
    // Reading a page's text stops after this long: a page whose content
    // takes that long to read (a hostile one runs for ever) has no text.
    static constexpr int textTimeLimitMs = 10000;
    // Whether reading this page's text was given up at that limit.
    bool textStopped() const;
    int numberOfCharacters() const;
    // Box of one character in page space (empty for the line breaks we add).
    QRectF characterBounds(int index) const;
    // Where one character's glyph starts on its baseline, in page space
    // (a null point for the line breaks we add).
    QPointF characterOrigin(int index) const;
    // Index of the character at or nearest to `point` (page space), -1 without text.
    int characterIndexAt(const QPointF& point) const;
    PdfSelection selection(int index, int length) const;
    // Characters whose centre lies in `rect` (page space).
    PdfSelection selection(const QRectF& rect) const;
    // From the character nearest `from` to the one nearest `to`, in reading order.
    PdfSelection selection(const QPointF& from, const QPointF& to) const;
    // The word holding the character at `index` (letters and digits run
    // together; any other character stands alone); empty on a line break.
    PdfSelection wordSelection(int index) const;
    // The text line holding the character at `index`, without its break.
    PdfSelection lineSelection(int index) const;

    // The page's links in /Annots order, resolved; those leading nowhere are left out.
    QList<PdfLink> links() const;

    // Drawing onto this page as vectors, for pages being composed.
    // Places `source` (from any document) as a Form XObject: `sourceToThis`
    // maps the source's page space into this page's. `clip` (source page
    // space) limits it, e.g. to the source's crop box; empty = no clip.
    // With annotations, each visible annotation appearance is placed too.
    PdfStatus placePage(const PdfPage& source, const QTransform& sourceToThis, const QRectF& clip, bool annotations);
    // Places `source` as placePage does, without its annotations and
    // unclipped, painted onto what lies under it with the PDF blend mode
    // `blendMode` ("Multiply"); a name of anything but letters is refused.
    PdfStatus placeBlended(const PdfPage& source, const QTransform& sourceToThis, const QString& blendMode);
    // Places `source` as placePage does (unclipped, without annotations) on
    // a page with content of its own, above that content (kept apart from
    // the state it leaves) or under it, marked as an artifact with the
    // property list `artifactProperties` when given. Only the page's
    // dictionary changes, and new objects are added: what it refers to
    // stays as the file holds it. Where this program reads the page's
    // resources otherwise than the file holds them, the page's content goes
    // into a form of its own that names them as the page did. A page whose
    // dictionary, resources' node or contents it reads so is refused,
    // PagesUnreadable: written again, other readers would lose what they
    // read of it.
    PdfStatus placeOverlay(const PdfPage& source, const QTransform& sourceToThis, bool below,
                           const QByteArray& artifactProperties);
    // Our own drawing over `area` (page space): the painter works in points
    // from the area's top-left corner, y down.
    PdfStatus drawOver(const QRectF& area, const std::function<void(QPainter&, const QSizeF&)>& draw);

    // Burns the page in: everything it draws is replaced by `picture`, which
    // covers the media box unturned (page space, its top row at the box's
    // top), and only its Link annotations stay. The page object, boxes and
    // rotation stay, so links and destinations keep working, and resources
    // other pages share are left alone. A photographic picture is stored as
    // JPEG, any other deflated; the next write drops what the page no
    // longer uses.
    PdfStatus replaceWithImage(const QImage& picture);

    // Largest render, in pixels per side and in total.
    static constexpr int maxRenderSide = 32000;
    static constexpr qint64 maxRenderPixels = 64LL * 1024 * 1024;

private:
    friend class PdfDocument;
    friend class PdfAnnotation;
    friend struct PdfObjectAccess;
    explicit PdfPage(std::shared_ptr<PdfPageState> state) : d(std::move(state)) {}
    PdfStatus setBox(::pdf_obj* key, const QRectF& box);
    // placePage's work; `blendMode` empty for normal.
    PdfStatus placeWith(const PdfPage& source, const QTransform& sourceToThis, const QRectF& clip, bool annotations,
                        const QByteArray& blendMode);
    std::shared_ptr<const PdfPageText> text() const;
    friend class PdfSelection;
    std::shared_ptr<PdfPageState> d;
};

} // namespace davu
