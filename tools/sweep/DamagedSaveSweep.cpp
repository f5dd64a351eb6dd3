// Opens a PDF in an editor window, as the application opens a file, does
// one of the user's steps on it and saves it as the editor saves: one line
// of JSON for tools/damaged-save-sweep.py, which judges the written file
// with other programs.
//   damaged_save_sweep <step> <input.pdf> [<copy.pdf> | <output folder>]
// The steps: probe (open only, no window), stroke (a pen stroke on the first
// page the document reads, Save), stroke-middle (the same on its middle
// readable page), twice (stroke, Save, a second stroke, Save), copy (stroke,
// Save a Copy into <copy.pdf>), pages (the page manager deletes the middle
// readable page, Done, Save), edittext (Edit Text shortens a line of the
// first readable page with text it can edit, Save). In a document that reads
// none of its pages the stroke goes on page 1 and the middle page goes. The
// input is changed in place. The tools' steps, compress, rotate (every page
// by 90 degrees), split (every page) and watermark, run the Tools page's
// tool on the input with its sheet's starting values, publishing into
// <output folder>: the line then says what the document showed as the
// tool opens it, the outputs in the order the tool made them, and the
// result alert's text or the error shown. Otherwise the line starts
// "sweep-result " and says what the document showed
// (pages, the unreadable ones, each page's object number), which pages the
// step used, what each save returned, the store's annotations after it (by
// id, with the page of the input they belong to) and every alert shown.
#include "SweepEditor.h"
#include "SweepTools.h"

#include "editor/EditorDocumentOpener.h"
#include "model/AnyAnnotation.h"
#include "model/StyleEnums.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

using namespace davu;
using davu::sweep::SweepEditor;
using davu::sweep::ToolOutcome;
using davu::sweep::runTool;

namespace {

QJsonArray numbers(const QList<int>& list)
{
    QJsonArray array;
    for (int n : list)
        array.append(n);
    return array;
}

QJsonArray texts(const QStringList& list)
{
    QJsonArray array;
    for (const QString& text : list)
        array.append(text.left(400));
    return array;
}

// The sweep's tool steps and the tools they run.
const std::pair<const char*, const char*> toolSteps[] = {
    {"compress", "compress"},
    {"rotate", "rotatePages"},
    {"split", "split"},
    {"watermark", "watermark"},
};

QString toolOfStep(const QString& step)
{
    for (const auto& [name, tool] : toolSteps) {
        if (step == QLatin1String(name))
            return QLatin1String(tool);
    }
    return {};
}

// What the document shows: its pages, which of them it cannot read, and
// each page's object number (0 where none is read).
struct Shown {
    int pages = 0;
    QList<int> unreadable;
    QList<int> objects;
    QList<int> readable;

    explicit Shown(const PdfDocument& document) : pages(document.pageCount()), unreadable(document.unreadablePages())
    {
        const QList<PdfPage> all = document.pages();
        for (int i = 0; i < pages; ++i) {
            const PdfPage page = i < all.size() ? all[i] : PdfPage();
            objects.append(page.isNull() ? 0 : PdfObject::pageDictionary(page).objectNumber());
            if (!page.isNull() && !unreadable.contains(i))
                readable.append(i);
        }
    }
    // The first page the document reads; the first page when it reads none
    // (a change the user can still make there).
    int first() const { return readable.isEmpty() ? (pages > 0 ? 0 : -1) : readable.first(); }
    // The readable page nearest the middle (the middle page when it reads
    // none).
    int middle() const
    {
        if (readable.isEmpty())
            return pages > 0 ? pages / 2 : -1;
        int best = readable.first();
        for (int i : readable) {
            if (std::abs(i - pages / 2) < std::abs(best - pages / 2))
                best = i;
        }
        return best;
    }
    int objectOf(int page) const { return page >= 0 && page < objects.size() ? objects[page] : 0; }
    void write(QJsonObject& out) const
    {
        out[QStringLiteral("pages")] = pages;
        out[QStringLiteral("unreadable")] = numbers(unreadable);
        out[QStringLiteral("pageObjects")] = numbers(objects);
    }
};

// Save, and what it returned and how long it took.
QJsonObject savedJson(SweepEditor& editor)
{
    QElapsedTimer clock;
    clock.start();
    const SaveStatus saved = editor.save();
    QJsonObject out;
    out[QStringLiteral("seconds")] = double(clock.elapsed()) / 1000;
    out[QStringLiteral("ok")] = saved.ok();
    if (!saved.ok()) {
        out[QStringLiteral("reason")] = int(saved.error().reason);
        out[QStringLiteral("detail")] = saved.error().detail.simplified().left(400);
        out[QStringLiteral("pages")] = numbers(saved.error().pages);
    }
    return out;
}

// The text the document reads on a page (empty where it reads none).
QString pageText(const PdfDocument& document, int page)
{
    const PdfPage shown = page >= 0 ? document.page(page) : PdfPage();
    return shown.isNull() ? QString() : shown.plainText().simplified().left(4000);
}

// A page of the input, its object and its text as the document read it
// before the step, under `key`.
void notePage(QJsonObject& out, const char* key, int page, const Shown& shown, const QString& text = {})
{
    QJsonObject used;
    used[QStringLiteral("page")] = page;
    used[QStringLiteral("object")] = shown.objectOf(page);
    used[QStringLiteral("readable")] = shown.readable.contains(page);
    used[QStringLiteral("text")] = text;
    out[QLatin1String(key)] = used;
}

// A tool of the Tools page on the file: the document as the tool opens it,
// then what the run published or the error it showed.
void runToolStep(const QString& tool, const QString& path, const QString& outputFolder, QJsonObject& out)
{
    const auto opened = PdfDocument::openFile(path);
    out[QStringLiteral("opened")] = opened.ok();
    if (opened.ok())
        Shown(opened.value()).write(out);
    const ToolOutcome outcome = runTool(tool, path, outputFolder);
    QJsonObject result;
    result[QStringLiteral("started")] = outcome.started;
    result[QStringLiteral("finished")] = outcome.finished;
    result[QStringLiteral("outputs")] = texts(outcome.outputs);
    if (outcome.reportTitle)
        result[QStringLiteral("report")] = (*outcome.reportTitle + QStringLiteral(" | ") + outcome.reportText).left(2000);
    result[QStringLiteral("errors")] = texts(outcome.errors);
    result[QStringLiteral("notices")] = texts(outcome.notices);
    result[QStringLiteral("sheetRefusals")] = texts(outcome.sheetRefusals);
    result[QStringLiteral("sheetStrings")] = texts(outcome.sheetStrings);
    out[QStringLiteral("tool")] = result;
}

int run(const QString& step, const QString& path, const QString& copyPath, QJsonObject& out)
{
    if (const QString tool = toolOfStep(step); !tool.isEmpty()) {
        if (copyPath.isEmpty()) {
            std::fprintf(stderr, "the step %s needs an output folder\n", qPrintable(step));
            return 2;
        }
        runToolStep(tool, path, copyPath, out);
        return 0;
    }
    if (step == QLatin1String("probe")) {
        EditorDocumentOpener opener;
        QString failure;
        opener.showError = [&failure](const QString& message) { failure = message; };
        auto opened = opener.open(path);
        out[QStringLiteral("opened")] = bool(opened);
        if (opened)
            Shown(opened.value().document).write(out);
        else
            out[QStringLiteral("failure")] = failure.isEmpty() ? QStringLiteral("a password is asked") : failure;
        return 0;
    }
    QString failure;
    std::unique_ptr<SweepEditor> editor = SweepEditor::open(path, &failure);
    out[QStringLiteral("opened")] = bool(editor);
    if (!editor) {
        out[QStringLiteral("failure")] = failure;
        return 0;
    }
    const Shown shown(editor->document());
    shown.write(out);
    QJsonArray saves;
    QJsonArray strokes;
    const auto stroke = [&](int page, int nth) {
        const std::optional<QUuid> made = editor->drawStroke(page, nth);
        if (made)
            strokes.append(made->toString(QUuid::WithoutBraces));
        return bool(made);
    };
    // The store's pages after the step are the input's, but for a deleted one.
    int deleted = -1;
    if (step == QLatin1String("stroke") || step == QLatin1String("stroke-middle") || step == QLatin1String("twice")
        || step == QLatin1String("copy")) {
        const int page = step == QLatin1String("stroke-middle") ? shown.middle() : shown.first();
        notePage(out, "drawnOn", page, shown);
        const bool drawn = page >= 0 && stroke(page, 0);
        if (step == QLatin1String("copy")) {
            out[QStringLiteral("copyWritten")] = editor->saveCopy(copyPath);
        } else if (drawn) {
            saves.append(savedJson(*editor));
            if (step == QLatin1String("twice") && stroke(page, 1))
                saves.append(savedJson(*editor));
        }
    } else if (step == QLatin1String("pages")) {
        const int page = shown.middle();
        notePage(out, "deleted", page, shown, pageText(editor->document(), page));
        if (page >= 0 && shown.pages > 1 && editor->deletePage(page)) {
            deleted = page;
            saves.append(savedJson(*editor));
        }
    } else if (step == QLatin1String("edittext")) {
        // The first readable pages in turn, until one holds text the tool edits.
        int edited = -1;
        QString before;
        for (int k = 0; k < shown.readable.size() && k < 8 && edited < 0; ++k) {
            before = pageText(editor->document(), shown.readable[k]);
            if (editor->editText(shown.readable[k]))
                edited = shown.readable[k];
        }
        notePage(out, "edited", edited, shown, edited >= 0 ? before : QString());
        if (edited >= 0)
            saves.append(savedJson(*editor));
    } else {
        std::fprintf(stderr, "unknown step %s\n", qPrintable(step));
        return 2;
    }
    out[QStringLiteral("strokes")] = strokes;
    out[QStringLiteral("saves")] = saves;
    out[QStringLiteral("editedAfter")] = editor->hasEdits();
    QJsonArray store;
    for (const AnyAnnotation& a : editor->annotations()) {
        QJsonObject one;
        one[QStringLiteral("id")] = a.id().toString(QUuid::WithoutBraces);
        one[QStringLiteral("type")] = QLatin1String(EnumNames<AnnotationType>::names[int(a.annotationType())]);
        const int page = int(a.pageIndex());
        const int inputPage = deleted >= 0 && page >= deleted ? page + 1 : page;
        one[QStringLiteral("page")] = page;
        one[QStringLiteral("inputObject")] = shown.objectOf(inputPage);
        store.append(one);
    }
    out[QStringLiteral("store")] = store;
    QJsonArray alerts;
    for (const QString& text : editor->alerts().texts())
        alerts.append(text.left(400));
    out[QStringLiteral("alerts")] = alerts;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Davu ROR"));
    QApplication::setOrganizationName(QStringLiteral("Davu ROR"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: damaged_save_sweep <step> <input.pdf> [<copy.pdf> | <output folder>]\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QJsonObject out;
    out[QStringLiteral("step")] = args[1];
    const int status = run(args[1], args[2], args.value(3), out);
    out[QStringLiteral("seconds")] = double(clock.elapsed()) / 1000;
    std::printf("sweep-result %s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return status;
}
