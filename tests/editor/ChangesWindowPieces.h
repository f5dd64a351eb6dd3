#pragma once
// An editor's pieces that change the document itself and write it, for
// tests where another program writes into the open file: the page manager
// and the outline, in-page edits, the save with its questions answered by
// the test, and the exports of the window's document. Each file holds one
// line of text per page.
#include "editor/EditorPagesController.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorSidePanels.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/NavigatorOutlineTab.h"
#include "pages/PageManagerViewController.h"

#include "editor/PageEditPieces.h"
#include "support/PdfFixtureBuilder.h"
#include "support/ScriptedSavePrompts.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace davu::test {

// The lines of the window's file, and of the file another program writes
// over it: one a page.
inline const QStringList ourPageLines{QStringLiteral("Our first page"), QStringLiteral("Our second page"),
                                      QStringLiteral("Our third page")};
inline const QStringList theirPageLines{QStringLiteral("Their first page"), QStringLiteral("Their second page"),
                                        QStringLiteral("Their third page"), QStringLiteral("Their fourth page")};

// One line of text per page; `damaged`, its startxref points into its
// first object, so the document is read through MuPDF's repair and saves
// and edits go into the document itself.
inline QByteArray linesPdf(const QStringList& lines, bool damaged = false)
{
    PdfFixtureBuilder builder;
    for (const QString& line : lines)
        builder.addPage({.lines = {line}});
    QByteArray bytes = builder.build();
    if (damaged)
        bytes = bytes.left(bytes.lastIndexOf("startxref")) + "startxref\n17\n%%EOF\n";
    return bytes;
}

// What another program appends to a file: an update's worth of bytes after
// its end.
inline bool appendTo(const QString& path)
{
    QFile file(path);
    const QByteArray note = "\n% another program's update\n";
    return file.open(QIODevice::Append) && file.write(note) == note.size();
}

struct ChangesWindowPieces : PageEditPieces {
    EditorSidePanels panels{new QWidget};
    EditorPagesController pages{session, &pageView, &panels, &host};
    EditorShareExportController share{session, &host};
    ScriptedSavePrompts& prompts = scriptSavePrompts(save);
    // Every alert and message box shown, as "text | informative text".
    QStringList alerts;
    QStringList exported;
    QTimer closer;

    ChangesWindowPieces()
    {
        pages.buildNavigator();
        QObject::connect(&pages, &EditorPagesController::edited, &pages, [this] { session.hasEdits = true; });
        QObject::connect(&pages, &EditorPagesController::outlineEdited, &pages, [this] { session.hasEdits = true; });
        share.exportPrompts.showAlert = [this](const EditorAlert& alert) {
            alerts << alert.message + QStringLiteral(" | ") + alert.informativeText;
            return -1;
        };
        share.exportPrompts.revealInFolder = [this](const QString& shown) { exported << shown; };
        // The in-page editor's message boxes, closed as they show.
        QObject::connect(&closer, &QTimer::timeout, &closer, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            alerts << box->text() + QStringLiteral(" | ") + box->informativeText();
            box->reject();
        });
        closer.start(20);
        host.resize(800, 600);
        host.show();
    }

    // The page manager over the document, quiet (its messages kept).
    PageManagerViewController& pageManager()
    {
        pages.openPageManager();
        PageManagerViewController* sheet = pages.pageManager();
        EXPECT_NE(sheet, nullptr);
        sheet->quiet = true;
        return *sheet;
    }

    // The line of page 1 starting `line` given as `typed`, committed.
    void editFirstLine(const QString& line, const QString& typed)
    {
        QTextEdit* text = openLine(line);
        if (!text)
            return;
        text->selectAll();
        text->insertPlainText(typed);
        commit(text);
        settle();
    }
};

} // namespace davu::test
