// Every output that writes the document while holding it (Save, Save a
// Copy, Export Flattened, Print to a file) finishes while page renders wait
// for that document. Qt converts a large picture in parts on its global pool
// and waits for them; a render that waits there for the document the output
// holds would stop the output for good.
#include "editor/EditorShareExportController.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PagePdfSource.h"
#include "platform/ui/PageRenderer.h"
#include "strings/Strings.h"

#include "editor/OutputEditor.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"
#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace davu;

namespace {

// The stamp's box on the page as the file has it, and where the test moves it.
const QRectF stampBox(100, 450, 300, 200);
constexpr double moveX = 0, moveY = -350;

// A page with another program's stamp whose appearance is a red picture.
// Read in, the stamp becomes a picture of 600 by 400 pixels, which Qt
// converts in several parts at once when it paints it into a PDF.
QByteArray imageStampPdf()
{
    QByteArray pixels;
    for (int i = 0; i < 60 * 40; ++i)
        pixels += QByteArray("\xDD\x11\x11", 3);
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /Stamp /Rect [100 450 400 650] /F 4 /AP << /N 5 0 R >> >>",
        test::rawStream("q 300 0 0 200 0 0 cm /Im Do Q",
                        "/Type /XObject /Subtype /Form /BBox [0 0 300 200] /Resources << /XObject << /Im 6 0 R >> >>"),
        test::rawStream(pixels, "/Type /XObject /Subtype /Image /Width 60 /Height 40 /ColorSpace /DeviceRGB "
                                "/BitsPerComponent 8"),
    });
}

// Page renders that keep coming while an output is made, as the page view
// and its thumbnails ask page after page: each waits for the document
// whenever the output holds it, and the pool thread running them is not
// free until the output is done.
class RendersUntilWritten : public PageSource {
public:
    explicit RendersUntilWritten(PdfDocument document) : m_inner(std::move(document)) {}

    int pageCount() const override { return m_inner.pageCount(); }
    PageGeometry geometry(int page) const override { return m_inner.geometry(page); }
    PageRenderResult render(int page, double scale, const QRect& region, const PdfRenderCookie& cookie,
                            int retry) override
    {
        started.release();
        PageRenderResult last;
        do {
            last = m_inner.render(page, scale, region, cookie, retry);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (!written.load());
        return last;
    }

    QSemaphore started;
    std::atomic<bool> written{false};

private:
    PagePdfSource m_inner;
};

// Qt's global pool and our render pool with one thread each for the test's
// time, as on a single busy processor; their sizes come back after.
class OnePoolThread {
public:
    OnePoolThread()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        Dispatch::renderPool().setMaxThreadCount(1);
    }
    ~OnePoolThread()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(m_global);
        Dispatch::renderPool().setMaxThreadCount(m_render);
    }

private:
    const int m_global = QThreadPool::globalInstance()->maxThreadCount();
    const int m_render = Dispatch::renderPool().maxThreadCount();
};

enum class Output { save, saveCopy, exportFlattened, printToFile };

// Writes `output` of `editor` into `target` (Save: the document's own
// file); whether it says it did.
bool write(test::OutputEditor& editor, Output output, const QString& target)
{
    switch (output) {
    case Output::save:
        return editor.editor.save.saveInPlaceAfterLoad().ok();
    case Output::saveCopy:
        return editor.saveCopy(target);
    case Output::exportFlattened:
        return editor.exportFlattened(target);
    case Output::printToFile:
        return editor.print(target, QPageSize(QPageSize::Letter));
    }
    return false;
}

// Page 1 of `pdf` as Poppler draws it at 36 dpi.
QImage popplerPage(const QString& pdf)
{
    const QString prefix = pdf + QStringLiteral("-page");
    const test::ToolRun run = test::runTool(
        QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("36"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    if (run.exitCode != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The colour at the middle of `box` (page space, y up) of a 36 dpi page.
QColor colourAt(const QImage& page, const QRectF& box)
{
    const double s = 36.0 / 72;
    return page.pixelColor(int(box.center().x() * s), int(page.height() - box.center().y() * s));
}

bool isStampRed(const QColor& c)
{
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

} // namespace

// Each output of a document whose foreign image stamp was moved, with Qt's
// pool and the render pool one thread each and a page render waiting for
// the document: the output finishes, and Poppler shows the stamp where it
// was moved to and nothing where it was.
TEST(OutputsWhileRendering, EachFinishesWithTheMovedStamp)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    const struct {
        Output output;
        const char* name;
    } cases[] = {
        {Output::save, "Save"},
        {Output::saveCopy, "Save a Copy"},
        {Output::exportFlattened, "Export Flattened"},
        {Output::printToFile, "Print to a file"},
    };
    test::TempEnvironment env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = env.root() + QLatin1Char('/') + QString::fromLatin1(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/stamp.pdf");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(imageStampPdf());
        }
        const QString target = c.output == Output::save ? path : folder + QStringLiteral("/out.pdf");
        {
            test::OutputEditor editor(path);
            const std::vector<AnyAnnotation> all = editor.editor.store().annotations();
            ASSERT_EQ(all.size(), 1u);
            editor.editor.store().updateAnnotation(all.front().id(), translatedAnnotation(all.front(), moveX, moveY));

            const OnePoolThread onePoolThread;
            auto renders = std::make_shared<RendersUntilWritten>(editor.editor.session.pdfDocument);
            PageRenderer renderer;
            renderer.setSource(renders);
            renderer.setWanted({PageRenderRequest{0, 1.0, QRect(0, 0, 612, 792)}});
            renders->started.acquire();
            // An output that waits for work that waits for the document it
            // holds never returns here.
            const bool written = write(editor, c.output, target);
            renders->written = true;
            test::waitFor([&renderer] { return !renderer.busy(); });
            ASSERT_TRUE(written) << editor.alerts.join(QLatin1Char('\n')).toStdString();
        }
        const QImage page = popplerPage(target);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(isStampRed(colourAt(page, stampBox.translated(moveX, moveY))))
            << colourAt(page, stampBox.translated(moveX, moveY)).name().toStdString();
        EXPECT_FALSE(isStampRed(colourAt(page, stampBox)));
    }
}
