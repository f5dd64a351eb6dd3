#pragma once
// In-page edits without the window: the session pieces, the page-edit
// controller tied to the loader and the pages as the window ties them, the
// text-edit tool committing into it, and the save controller writing the
// file. A click reaches the tool at a page point, as the interaction view
// hands it on.
#include "editor/EditorPageEditController.h"
#include "editor/EditorSaveController.h"
#include "pageedit/InPageEditRunner.h"
#include "pageedit/TextEditToolController.h"
#include "platform/pdf/PdfPage.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolMouse.h"
#include "tools/geometry/PageViewGeometry.h"

#include "editor/SessionPieces.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QTextEdit>

#include <memory>

namespace davu::test {

struct PageEditPieces : SessionPieces {
    // The view progress and failures show over.
    QWidget host;
    EditorPageEditController pageEdits{session, &host};
    EditorSaveController save{session};
    std::shared_ptr<PageViewGeometry> geometry = std::make_shared<PageViewGeometry>(&pageView);
    ToolContext toolContext{session.store, geometry, nullptr, toolState};
    QStringList toasts;
    // Made when first used, as the window makes it when the tool is chosen.
    std::unique_ptr<TextEditToolController> tool;

    PageEditPieces()
    {
        QObject::connect(&loader, &EditorDocumentLoader::documentAdopted, &pageEdits,
                         [this] { pageEdits.rememberLoadedFile(); });
        QObject::connect(&pageEdits, &EditorPageEditController::pendingLoadFinishRequested, &loader,
                         &EditorDocumentLoader::completeLoad);
        QObject::connect(&pageEdits, &EditorPageEditController::documentReplaced, &pageView,
                         [this](const PdfDocument& document) { pageView.setDocument(document); });
        QObject::connect(&pageEdits, &EditorPageEditController::edited, &pageEdits,
                         [this] { session.hasEdits = true; });
        QObject::connect(&pageEdits, &EditorPageEditController::toastRequested, &pageEdits,
                         [this](const QString& message) { toasts << message; });
        QObject::connect(&save, &EditorSaveController::completeLoadRequested, &loader,
                         &EditorDocumentLoader::completeLoad);
        QObject::connect(&save, &EditorSaveController::editsSettled, &save, [this] { session.hasEdits = false; });
        QObject::connect(&save, &EditorSaveController::documentReplaced, &save, [this](const PdfDocument& document) {
            pageView.setDocument(document);
            pageEdits.forgetEditedBytes();
        });
        pageEdits.textEditController = [this] { return tool.get(); };
    }

    // The text-edit tool, chosen for text or for pictures.
    TextEditToolController& useTool(TextEditToolController::Mode mode = TextEditToolController::Mode::editText)
    {
        if (!tool) {
            TextEditToolControllerDelegate delegate;
            delegate.hostView = [this]() -> QWidget* { return &pageView; };
            delegate.document = [this] { return session.pdfDocument; };
            delegate.documentBytes = [this] { return pageEdits.documentBytes(); };
            delegate.password = [this] { return session.currentUserPassword; };
            delegate.commitTextEdits = [this](const PageTextBlock& block, const TextEditCommitResult& result) {
                pageEdits.commitTextEdits(block, result);
            };
            delegate.commitImageEdit = [this](const PageImageEditAction& action,
                                              const PDFImageEditEngine::LocatedImage& image,
                                              int page) { pageEdits.commitImageEdit(action, image, page); };
            tool = std::make_unique<TextEditToolController>(toolContext, std::move(delegate));
        }
        tool->activate(mode);
        return *tool;
    }

    // A click of the tool at a point of a page.
    void click(QPointF pagePoint, int page = 0)
    {
        ToolMouse mouse;
        mouse.pdfPoint = pagePoint;
        mouse.pageIndex = page;
        mouse.page = geometry->pageGeometry(page);
        mouse.viewPoint = geometry->pageToViewTransform(page).map(pagePoint);
        mouse.canvasPoint = mouse.viewPoint;
        tool->mouseDown(mouse);
        tool->mouseUp(mouse);
    }

    // Opens the line of page 1 whose text is `words` (all of it, or part
    // unless `whole`) by a click on it; the open text view, or null.
    QTextEdit* openLine(const QString& words, bool whole = false)
    {
        TextEditToolController& textTool = useTool();
        for (const PageTextBlock& block : textTool.blocksForPage(0)) {
            if (whole ? block.text.trimmed() == words : block.text.contains(words)) {
                click(block.lineRects.first().center());
                return textTool.textEditor() ? textTool.textEditor()->textView() : nullptr;
            }
        }
        return nullptr;
    }

    // Ends typing with Ctrl+Return, as the user commits a line.
    static void commit(QTextEdit* text)
    {
        QKeyEvent keys(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QApplication::sendEvent(text, &keys);
    }

    // Waits for the edits running and shows their outcome.
    void settle()
    {
        pageEdits.runner().waitForDone();
        for (int i = 0; i < 400 && pageEdits.runner().pendingCount() > 0; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QString pageText(int page = 0) const { return session.pdfDocument.page(page).string(); }
};

} // namespace davu::test
