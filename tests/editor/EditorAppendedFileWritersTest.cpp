// Another program appends to the file open in a window, as a program saving
// an update of its own does: every byte the window's document read still
// stands, and what reads the document's pages to make something new proves
// so first, as a save does: the page manager's Done (then Save) and its
// export, Edit Text (then Save) and Export Flattened each write, on a clean
// file and on a damaged one. Where the other program rewrote the file
// instead, also to the same size with its time set back, each says so,
// with that reason, and makes nothing.
#include "model/AnnotationStore.h"
#include "strings/Strings.h"

#include "editor/ChangesWindowPieces.h"
#include "support/EventWait.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace davu;

namespace {

const QStringList appendedLines{QStringLiteral("Alpha page"), QStringLiteral("Bravo page"),
                                QStringLiteral("Charlie page")};

// What reads the window's document and writes something of it.
enum class Writer { doneAndSave, pageManagerExport, editTextAndSave, exportFlattened };

const char* nameOf(Writer writer)
{
    switch (writer) {
    case Writer::doneAndSave: return "page manager Done, then Save";
    case Writer::pageManagerExport: return "page manager Export";
    case Writer::editTextAndSave: return "Edit Text, then Save";
    case Writer::exportFlattened: return "Export Flattened";
    }
    return "";
}

// Runs `writer` on the open document; the file it wrote, or none.
std::optional<QString> runWriter(test::ChangesWindowPieces& window, Writer writer, const QString& output)
{
    window.prompts.changedFileChoice = [](const QString&) { return EditorSavePrompts::ChangedFileChoice::saveAnyway; };
    window.prompts.failure = [&window](const EditorSavePrompts::FailureAlert& alert) {
        window.alerts << alert.message + QStringLiteral(" | ") + alert.reason;
    };
    const QString path = window.session.pdfFileURL;
    switch (writer) {
    case Writer::doneAndSave: {
        PageManagerViewController& sheet = window.pageManager();
        sheet.model().moveItems({2}, 0);
        sheet.applyAndClose();
        if (!sheet.lastMessage().isEmpty()) {
            window.alerts << sheet.lastMessage();
            return std::nullopt;
        }
        return window.save.saveCommand().ok() ? std::optional<QString>(path) : std::nullopt;
    }
    case Writer::pageManagerExport: {
        PageManagerViewController& sheet = window.pageManager();
        QSignalSpy finished(&sheet, &PageManagerViewController::exportFinished);
        sheet.exportPdf(false, output);
        test::waitFor([&finished] { return !finished.isEmpty(); });
        if (!sheet.lastMessage().isEmpty())
            window.alerts << sheet.lastMessage();
        return QFileInfo::exists(output) ? std::optional<QString>(output) : std::nullopt;
    }
    case Writer::editTextAndSave:
        window.editFirstLine(appendedLines[0], QStringLiteral("Edited page"));
        if (!window.session.hasEdits)
            return std::nullopt;
        return window.save.saveCommand().ok() ? std::optional<QString>(path) : std::nullopt;
    case Writer::exportFlattened:
        window.share.exportPrompts.chooseSavePath = [output](const QString&, const QString&) { return output; };
        window.share.exportFlattened();
        test::waitFor([&window] { return !window.exported.isEmpty() || !window.alerts.isEmpty(); });
        return window.exported == QStringList{output} ? std::optional<QString>(output) : std::nullopt;
    }
    return std::nullopt;
}

// The pages Poppler reads in what `writer` wrote from the document.
QStringList expectedPages(Writer writer)
{
    switch (writer) {
    case Writer::doneAndSave: return {appendedLines[2], appendedLines[0], appendedLines[1]};
    case Writer::editTextAndSave: return {QStringLiteral("Edited page"), appendedLines[1], appendedLines[2]};
    case Writer::pageManagerExport:
    case Writer::exportFlattened: return appendedLines;
    }
    return {};
}

const Writer allWriters[] = {Writer::doneAndSave, Writer::pageManagerExport, Writer::editTextAndSave,
                             Writer::exportFlattened};

} // namespace

TEST(EditorAppendedFileWriters, EachWritesWhatTheDocumentShows)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdftotext");
    for (const bool damaged : {false, true}) {
        for (const Writer writer : allWriters) {
            SCOPED_TRACE(std::string(damaged ? "damaged file, " : "clean file, ") + nameOf(writer));
            test::ChangesWindowPieces window;
            const QString path = window.open(QStringLiteral("doc.pdf"), test::linesPdf(appendedLines, damaged));
            ASSERT_EQ(window.session.pdfDocument.isDamaged(), damaged);
            ASSERT_TRUE(test::appendTo(path));
            const QString output = QDir(window.env.root()).filePath(QStringLiteral("out.pdf"));

            const std::optional<QString> written = runWriter(window, writer, output);
            EXPECT_EQ(window.alerts, QStringList());
            if (!written) {
                ADD_FAILURE() << "nothing written";
                continue;
            }
            // A damaged file's save appends to its damage, which qpdf reports.
            if (!damaged || *written != path) {
                EXPECT_EQ(test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), *written}).exitCode, 0);
            }
            const QStringList expected = expectedPages(writer);
            const QStringList read = test::popplerPageTexts(*written, int(expected.size()) + 1);
            ASSERT_EQ(read.size(), expected.size() + 1);
            for (int i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(read[i].contains(expected[i])) << "page " << i + 1 << ": " << read[i].toStdString();
            EXPECT_EQ(read.last(), QString()) << "no page more";
        }
    }
}

TEST(EditorAppendedFileWriters, AFileRewrittenInsteadIsSaidToBeAndNothingIsMade)
{
    for (const Writer writer : allWriters) {
        SCOPED_TRACE(nameOf(writer));
        test::ChangesWindowPieces window;
        const QString path = window.open(QStringLiteral("doc.pdf"), test::linesPdf(appendedLines));
        // Of the same size and time: only what it holds tells it apart.
        const QByteArray theirs = test::paddedToSizeOf(path, test::linesPdf({QStringLiteral("Another program's page")}));
        ASSERT_EQ(theirs.size(), QFileInfo(path).size());
        ASSERT_TRUE(test::putFileBytesKeepingTime(path, theirs));
        const QString output = QDir(window.env.root()).filePath(QStringLiteral("out.pdf"));

        EXPECT_EQ(runWriter(window, writer, output), std::nullopt);
        EXPECT_FALSE(QFileInfo::exists(output));
        EXPECT_EQ(test::fileBytes(path), theirs);
        ASSERT_FALSE(window.alerts.isEmpty());
        for (const QString& alert : window.alerts) {
            EXPECT_TRUE(alert.contains(Strings::saveErrSourceChanged())) << alert.toStdString();
            EXPECT_FALSE(alert.contains(Strings::pageManagerExportFailMsg())) << alert.toStdString();
        }
    }
}
