// Reading commands on their own: the page text selected in the view as Copy
// sees it, and which of a document's outside addresses leave the editor.
#include "editor/EditorReadingCommands.h"
#include "editor/AnnotationClip.h"
#include "editor/EditorEditCommands.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"

#include "editor/SessionPieces.h"
#include "support/KeptClipboard.h"
#include "support/LinkedPdf.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Receives the addresses handed to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // In order of arrival, so a test can tell one opening from none or from two.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name, given as the string "open", so it must stay a slot
    // taking one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

class EditorReadingCommandsTest : public ::testing::Test {
protected:
    // Declared first because the two command objects below are built from its parts; members are
    // built in this order and destroyed in reverse.
    test::SessionPieces pieces;
    EditorEditCommands edits{pieces.session, pieces.toolState, pieces.pageView};
    EditorReadingCommands reading{pieces.pageView, edits};

    void SetUp() override
    {
        pieces.open(QStringLiteral("contents.pdf"), test::linkedPdf());
        edits.registerCommands(pieces.commands);
        reading.registerCommands(pieces.commands);
    }

    // Selects `length` characters of page 1 from `offset` after `word` starts.
    void selectText(const QString& word, int offset, int length)
    {
        // Looks up the word's first occurrence in the page's own text, so the index counts the
        // same characters the selection does. Offset 12 with length 1 takes just the character
        // after a 12-character word.
        const PdfPage page = pieces.pageView.document().page(0);
        const int index = int(page.string().indexOf(word));
        ASSERT_GE(index, 0) << word.toStdString();
        pieces.pageView.setTextSelection(page.selection(index + offset, length));
    }
    // Asks the command table whether Copy would be enabled for the current selection, without
    // running it or touching the clipboard.
    bool copyEnabled()
    {
        MenuCommand copy = MenuCommand::of(CommandId::copy);
        return pieces.commands.validateMenuCommand(copy);
    }
};

} // namespace

TEST_F(EditorReadingCommandsTest, SelectedPageTextIsTrimmedAndCopyNeedsSome)
{
    EXPECT_FALSE(reading.selectedPageText());
    EXPECT_FALSE(copyEnabled());
    const QString page = pieces.pageView.document().page(0).string();
    // "Chapter four" has 12 characters, so this is the index just past it. The check below makes
    // sure white space stands there; without it the last two cases would not test trimming.
    const int end = int(page.indexOf(QStringLiteral("Chapter four"))) + 12;
    ASSERT_TRUE(page.at(end).isSpace()) << "the line ends after the entry";

    struct Case {
        const char* name;
        int offset;
        int length;
        std::optional<QString> text;
    };
    // Length 13 takes the entry plus the white space after it, which must be trimmed off. Offset
    // 12 with length 1 takes that white space alone, so nothing is left and the result is no text
    // rather than an empty string.
    const Case cases[] = {
        {"one entry", 0, 12, QStringLiteral("Chapter four")},
        {"with the line's end", 0, 13, QStringLiteral("Chapter four")},
        {"only the line's end", 12, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectText(QStringLiteral("Chapter four"), c.offset, c.length);
        EXPECT_EQ(reading.selectedPageText(), c.text);
        // Copy is enabled exactly when trimmed text exists, so a selection of white space alone
        // leaves it off.
        EXPECT_EQ(copyEnabled(), c.text.has_value());
    }
    pieces.pageView.clearTextSelection();
    EXPECT_FALSE(copyEnabled());
}

TEST_F(EditorReadingCommandsTest, CopyPutsExactlyTheTextUnlessAnnotationsAreSelected)
{
    const test::KeptClipboard keptClipboard;
    selectText(QStringLiteral("Chapter four"), 0, 13);
    // A known earlier content: a Copy that wrote nothing would leave "before" here and fail the
    // comparison.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(pieces.commands.runCommand(CommandId::copy));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QStringLiteral("Chapter four"));
    // Plain text is the sole format offered, with no rich variant beside it.
    EXPECT_EQ(copied->formats(), QStringList{QStringLiteral("text/plain")});

    // Selected annotations go before the page text.
    ShapeAnnotation shape;
    // Fills in only the base part, with the id selected below, page index 0 and the bounds; the
    // shape's own fields keep their defaults.
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(300, 300, 50, 50));
    pieces.store().addAnnotations({AnyAnnotation(shape)});
    pieces.store().select(shape.id);
    ASSERT_TRUE(pieces.commands.runCommand(CommandId::copy));
    // Fetched again because the earlier pointer may no longer be valid once the clipboard's
    // content has changed.
    copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasFormat(AnnotationClip::mimeType()));
    EXPECT_FALSE(copied->hasText());
}

TEST_F(EditorReadingCommandsTest, OnlyWebAndMailAddressesLeaveTheEditor)
{
    struct Case {
        QString uri;
        bool opens; // else only shown
    };
    // The entry with tags checks that a refused address reaches the toast character for character,
    // neither escaped nor stripped.
    const Case cases[] = {
        {QStringLiteral("http://example.com/"), true},        {QStringLiteral("https://example.com/a?b=c"), true},
        {QStringLiteral("mailto:someone@example.com"), true}, {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("smb://server/share"), false},        {QStringLiteral("<b>x</b>:y"), false},
        {QStringLiteral("javascript:alert(1)"), false},
    };
    OpenedUrls catcher;
    QStringList toasts;
    QObject::connect(&reading, &EditorReadingCommands::toastRequested,
                     [&toasts](const QString& message) { toasts.append(message); });
    // Refused schemes get the handler too, so an address opened by mistake is recorded by the
    // catcher instead of reaching the real desktop.
    const char* schemes[] = {"http", "https", "file", "mailto", "smb", "javascript"};
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        catcher.opened.clear();
        toasts.clear();
        reading.openExternalLink(c.uri);
        EXPECT_EQ(catcher.opened, c.opens ? QList<QUrl>{QUrl(c.uri)} : QList<QUrl>{});
        EXPECT_EQ(toasts, c.opens ? QStringList{} : QStringList{c.uri}) << "shown as it stands";
    }
    // URL handlers are set for the whole process, so they are removed before the catcher goes out
    // of scope.
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

#include "EditorReadingCommandsTest.moc"
