#pragma once
// One editor with its save, share and print commands over a window on
// screen (Save a Copy and Export Flattened ask for a place only while one
// is), its questions answered by the test: the outputs it writes and the
// alerts it showed.
#include "editor/EditorShareExportController.h"
#include "strings/Strings.h"

#include "editor/SavePieces.h"
#include "support/EventWait.h"

#include <QPageLayout>
#include <QPrinter>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <optional>

namespace davu::test {

struct OutputEditor {
    SavePieces editor;
    QWidget host;
    EditorShareExportController share{editor.session, &host};
    std::optional<SaveStatus> printed;
    QStringList exported;
    QStringList alerts; // each alert's message
    QStringList alertTexts; // each alert's message and informative text

    explicit OutputEditor(const QString& path)
    {
        QObject::connect(&share, &EditorShareExportController::pendingWorkFinishRequested, &editor.loader,
                         [this] { editor.loader.completeLoad(); });
        QObject::connect(&editor.save, &EditorSaveController::printFinished, &editor.save,
                         [this](const SaveStatus& status) { printed = status; });
        share.exportPrompts.showAlert = [this](const EditorAlert& alert) {
            alerts << alert.message;
            alertTexts << alert.message + QLatin1Char(' ') + alert.informativeText;
            return -1;
        };
        share.exportPrompts.revealInFolder = [this](const QString& shown) { exported << shown; };
        host.resize(800, 600);
        host.show();
        editor.open(path);
    }

    // On `paper` without margins: paper the size of the shown page puts a
    // printed page where the page shows.
    bool print(const QString& target, const QPageSize& paper)
    {
        editor.prompts.print = [target, paper](QPrinter& printer, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            printer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF()));
            return true;
        };
        if (!editor.save.printDocument(nullptr).ok())
            return false;
        waitFor([this] { return printed.has_value(); });
        return printed->ok();
    }

    bool exportFlattened(const QString& target)
    {
        share.exportPrompts.chooseSavePath = [target](const QString&, const QString&) { return target; };
        share.exportFlattened();
        waitFor([this] { return !exported.isEmpty() || !alerts.isEmpty(); });
        return exported == QStringList{target};
    }

    bool saveCopy(const QString& target)
    {
        share.exportPrompts.chooseSavePath = [target](const QString&, const QString&) { return target; };
        share.saveCopy();
        return alerts == QStringList{Strings::saveAsCopySuccess()};
    }
};

} // namespace davu::test
