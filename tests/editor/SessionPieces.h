#pragma once
// The pieces every editor controller is built from, without the window: a
// document session loaded from a real file by the loader, the page view
// showing it, the tool state and the command registry the controllers
// register with. A test builds the one controller it exercises on these.
#include "editor/EditorCommands.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"
#include "tools/state/EditorToolState.h"

#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace davu::test {

// Opens `path` as the window does: the file as it was before it was opened
// known to the saves, page 1 shown, then the annotations read in (sidecar
// or the PDF's own) before this returns.
inline void openThroughLoader(EditorDocumentLoader& loader, EditorDocumentSession& session, const QString& path)
{
    const std::optional<StampedPath> known = StampedPath::of(path);
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    loader.setPendingDocument(std::move(opened).value());
    session.pdfFileURL = path;
    session.knownFile = known;
    loader.loadPendingDocument();
    test::waitFor([&loader] { return loader.isLoaded(); });
}

struct SessionPieces {
    TempEnvironment env;
    EditorDocumentSession session;
    PageView pageView;
    std::shared_ptr<EditorToolState> toolState = std::make_shared<EditorToolState>();
    EditorCommands commands;
    EditorDocumentLoader loader{session, pageView};

    SessionPieces() { pageView.resize(900, 700); }

    void open(const QString& path) { openThroughLoader(loader, session, path); }

    // Writes `bytes` to `name` in the test's own folder and opens it.
    QString open(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(env.root()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        open(path);
        return path;
    }

    AnnotationStore& store() const { return *session.store; }
};

} // namespace davu::test
