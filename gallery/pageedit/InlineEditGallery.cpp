// The in-place text editor over a real page (written by Qt's PDF writer), its
// style bar, the text-edit overlay, a free-text box typed in place and a
// moved picture, in the light and the dark appearance.
#include "Gallery.h"
#include "design/Theme.h"
#include "pageedit/FreeTextInlineEditor.h"
#include "pageedit/InlineEditFrameView.h"
#include "pageedit/InlineEditPaintView.h"
#include "pageedit/InlineEditStyleBar.h"
#include "pageedit/InlineImageEditor.h"
#include "pageedit/InlineTextEditor.h"
#include "pageedit/TextEditOverlayView.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/SystemAppearance.h"
#include "tools/geometry/PageGeometryProvider.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>

using namespace davu;

namespace {

// Draws the editing widgets over a real page and saves each scene in a light and a dark picture. A
// small PDF is made in memory and opened by the scene, which shows it as a picture on a label and
// finds its text blocks. A page provider maps page space to that label, so editors can place
// themselves over the matching text. Each render builds a scene, adds one editor or overlay to its
// host widget, drives it as a user would and passes the host to the shared capture helper. The
// last render needs no page and uses bare host widgets instead.
QByteArray galleryPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(360, 260), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, so the coordinates and pixel sizes below
    // are page points: a 12 pixel font is 12 points in the PDF.
    writer.setResolution(72);
    QPainter p(&writer);
    p.fillRect(QRectF(0, 0, 360, 260), QColor(246, 241, 226)); // a cream page
    QFont heading(QStringLiteral("DejaVu Serif"));
    heading.setPixelSize(20);
    heading.setBold(true);
    p.setFont(heading);
    p.drawText(QPointF(30, 50), QStringLiteral("Quarterly report"));
    QFont body(QStringLiteral("DejaVu Serif"));
    body.setPixelSize(12);
    p.setFont(body);
    p.drawText(QPointF(30, 90), QStringLiteral("Sales rose in every region this quarter,"));
    p.drawText(QPointF(30, 106), QStringLiteral("led by the northern stores and the new"));
    p.drawText(QPointF(30, 122), QStringLiteral("online shop. Costs stayed flat."));
    p.setPen(QColor(170, 30, 30));
    p.drawText(QPointF(30, 170), QStringLiteral("Draft: figures to be confirmed."));
    // Ending the painter makes the writer finish the file. Read before this, the buffer would hold
    // an incomplete PDF.
    p.end();
    return buffer.data();
}

// The page shown at one zoom at the top left of a label.
class GalleryPageView final : public PageGeometryProvider {
public:
    GalleryPageView(PageGeometry page, double scale, QWidget* widget) : m_page(page), m_scale(scale), m_widget(widget)
    {
    }
    int pageCount() const override { return 1; }
    PageGeometry pageGeometry(int) const override { return m_page; }
    QTransform pageToViewTransform(int) const override
    {
        // The page is first turned into its displayed form, then scaled. The result is relative to
        // the label's top left corner, not to the host, so host users must add the label's
        // position.
        return m_page.pageToDisplayed() * QTransform::fromScale(m_scale, m_scale);
    }
    std::optional<int> pageForPoint(const QPointF&, bool) const override { return 0; }
    double scaleFactor() const override { return m_scale; }
    double minScaleFactor() const override { return 0.25; }
    double maxScaleFactor() const override { return 8; }
    void setScaleFactor(double scale) override { m_scale = scale; }
    QWidget* viewWidget() const override { return m_widget; }
    Token observe(std::function<void()>) override { return {}; }

private:
    PageGeometry m_page;
    double m_scale;
    QWidget* m_widget;
};

// Runs the event loop several times, since handling one batch of events can post more, such as a
// repaint after a layout change.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Shows the widget, then saves it as name-light and name-dark. The same widget is used for both,
// so whatever the caller typed or selected appears in each picture.
void inBothAppearances(QWidget* view, const QString& name, const QDir& out)
{
    view->show();
    settle();
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(appearance);
        // The change of appearance must reach the widgets before the grab, or the picture could
        // still show the previous colours.
        settle();
        save(view->grab().toImage(), out, name + "-" + suffix);
    }
    // The appearance belongs to the whole application and dark comes last, so it is cleared here
    // to keep the next scene from starting dark.
    setApplicationAppearance(std::nullopt);
}

// Owns all that an editor needs: the document, a host widget, the page picture and the mapping
// between them. The label is a child of the host, which deletes it. Editors are created as
// children of the host too, so they go with the scene.
struct GalleryScene {
    GalleryScene()
    {
        document = PdfDocument::openData(galleryPdf()).value();
        const PdfPage page = document.page(0);
        host.resize(640, 520);
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor(120, 120, 126));
        host.setPalette(palette);
        pageLabel = new QLabel(&host);
        const double scale = 1.6;
        const auto image = page.render(QRectF(), scale);
        pageLabel->setPixmap(QPixmap::fromImage(image.value()));
        // At scale 1.6 the 360 by 260 page becomes 576 by 416 pixels. Placed at (34, 60) it ends
        // at (610, 476), which leaves a grey margin inside the 640 by 520 host.
        pageLabel->setGeometry(QRect(QPoint(34, 60), image.value().size()));
        // Uses the same scale as the picture and is created after the label it points to. A
        // different scale here would shift every editor off its text.
        view = std::make_shared<GalleryPageView>(PageGeometry{page.cropBox(), page.rotation()}, scale, pageLabel);
        blocks = extractTextBlocks(page, 0);
    }

    // Maps a page rectangle to host coordinates: scaled first, then moved by the label's position.
    // A block 100 points wide becomes 160 pixels wide, and its left edge gains 34.
    QRectF hostRect(const QRectF& pageRect) const
    {
        return view->pageToViewTransform(0).mapRect(pageRect).translated(pageLabel->pos());
    }

    PdfDocument document;
    QWidget host;
    QLabel* pageLabel = nullptr;
    std::shared_ptr<GalleryPageView> view;
    QList<PageTextBlock> blocks;
};

} // namespace

DAVU_GALLERY(InlineTextEditing)
{
    {
        // Each scene has its own block, so its host and editors are destroyed before the next
        // scene is built.
        GalleryScene scene;
        auto* overlay = new TextEditOverlayView(&scene.host);
        // The overlay fills the host from its origin, so rectangles in host coordinates need no
        // further shift.
        overlay->setGeometry(scene.host.rect());
        QList<QRectF> rects;
        for (const PageTextBlock& block : scene.blocks)
            rects.append(scene.hostRect(block.pageRect));
        overlay->setBlockRects(rects);
        overlay->flash(QStringLiteral("Click to edit • Hold empty space to add text"));
        inBothAppearances(&scene.host, "text-edit-overlay", out);
    }
    {
        GalleryScene scene;
        // The paragraph: its lines hidden under patches of the cream page colour.
        const PageTextBlock block = scene.blocks.size() > 1 ? scene.blocks[1] : scene.blocks.value(0);
        // The flag is false for a block already on the page and true for the new one further down.
        // The calls after it keep one order in both scenes: chrome, text, then height.
        auto* editor = new InlineTextEditor(block, scene.document.page(0), false, &scene.host, scene.view);
        editor->installChrome(block);
        editor->loadBlockText(block);
        editor->fitHeight(false);
        QTextCursor cursor = editor->textView()->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" Staff numbers grew by a tenth."));
        // Selects from the start to the beginning of the second word, so the selection includes
        // the space after the first.
        cursor.setPosition(0);
        cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        // textCursor() returns a copy. Without setting it back the view would keep its old
        // selection, and the bold below would not apply to the first word.
        editor->textView()->setTextCursor(cursor);
        editor->toggleTrait(InlineEditTextView::Trait::bold);
        editor->textView()->setFocus();
        inBothAppearances(&scene.host, "inline-text-editor", out);
    }
    {
        GalleryScene scene;
        // A new block started on empty space near the top: the bar goes below.
        PageTextBlock block = makeEmptyTextBlock(scene.document.page(0).cropBox(), 0, QPointF(200, 250));
        auto* editor = new InlineTextEditor(block, scene.document.page(0), true, &scene.host, scene.view);
        editor->installChrome(block);
        editor->loadBlockText(block);
        editor->fitHeight(false);
        // Inserts at the view's own cursor, so no copy has to be put back.
        editor->textView()->insertPlainText(QStringLiteral("New note"));
        inBothAppearances(&scene.host, "inline-text-editor-new-block", out);
    }
}

DAVU_GALLERY(FreeTextAndPictureEditing)
{
    {
        GalleryScene scene;
        // A text box with a fill and a dashed border, typed into where it stands.
        FreeTextAnnotation box;
        // Assigns only the base part; the text box's own fields keep their defaults until set
        // below.
        static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, QRectF(150, 40, 170, 40));
        box.text = QStringLiteral("Approved by finance");
        box.fontName = QStringLiteral("DejaVu Sans");
        box.fontSize = 13;
        box.color = QStringLiteral("#1F3A93");
        box.autoSize = false;
        box.backgroundColor = QStringLiteral("#FFF6C8");
        box.borderColor = QStringLiteral("#D0021B");
        box.borderStyle = BorderStyle::dashed;
        box.borderWidth = 1.5;
        auto* editor = new FreeTextInlineEditor(box, false, scene.view, &scene.host);
        editor->begin();
        QTextCursor cursor = editor->textView()->textCursor();
        cursor.movePosition(QTextCursor::End);
        // Puts the moved copy back so the typed words land at the end: "Approved by finance on
        // Monday".
        editor->textView()->setTextCursor(cursor);
        editor->textView()->insertPlainText(QStringLiteral(" on Monday"));
        inBothAppearances(&scene.host, "free-text-editor", out);
    }
    {
        GalleryScene scene;
        // A stamp drawn on the page, moved down and to the left and made wider.
        const QRectF stamp(250, 150, 80, 50);
        // Twice the stamp's 80 by 50 in each direction, so the picture keeps its proportions.
        QImage picture(160, 100, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        QPainter p(&picture);
        p.setPen(QPen(Qt::white, 6));
        p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("PAID"));
        p.end();
        const PageGeometry page{scene.document.page(0).cropBox(), 0};
        // Adds the label's offset to the page mapping, as the editor's parent is the host. It is
        // worked out anew on each call and holds the scene by reference, so it must not be called
        // once the scene is gone.
        const auto toHost = [&scene] {
            return scene.view->pageToViewTransform(0) * QTransform::fromTranslate(scene.pageLabel->x(), scene.pageLabel->y());
        };
        auto* editor = new InlineImageEditor(stamp, page.box, toHost, &scene.host);
        editor->setPreview(picture, QColor(246, 241, 226));
        editor->moveBy(QSizeF(-60, -40));
        editor->resizeBy(QSizeF(30, 0));
        editor->show();
        inBothAppearances(&scene.host, "inline-image-editor", out);
    }
}

DAVU_GALLERY(InlineEditChromeParts)
{
    QWidget bar;
    bar.resize(620, 60);
    auto* styleBar = new InlineEditStyleBar(&bar);
    styleBar->showStyle(QStringLiteral("DejaVu Serif"), 12.5, true, false, QColor(170, 30, 30));
    styleBar->setGeometry(QRect(QPoint(10, 10), styleBar->preferredSize()));
    inBothAppearances(&bar, "inline-style-bar", out);

    QWidget frameHost;
    frameHost.resize(360, 200);
    auto* paint = new InlineEditPaintView(&frameHost);
    paint->fillColor = QColor(255, 244, 200);
    paint->strokeColor = QColor(200, 120, 0);
    paint->lineWidth = 2;
    paint->dash = {6, 3};
    paint->setGeometry(100, 70, 160, 50);
    // Created after the paint view, so it stacks above it. It covers the whole host but is laid
    // out around the same rectangle the paint view fills.
    auto* frame = new InlineEditFrameView(&frameHost);
    frame->setGeometry(frameHost.rect());
    frame->layoutAround(QRectF(100, 70, 160, 50), false);
    inBothAppearances(&frameHost, "inline-edit-frame", out);
}
