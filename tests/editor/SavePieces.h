#pragma once
// The save controller on one editor's document pieces, tied to them as the
// window ties it: a load still waiting finishes before a save, and settled
// edits clear the edited mark. Its questions are scripted (each one "no"
// until a test answers it). It makes no environment of its own, unlike
// SessionPieces: the test's environment outlives several of these, so a
// file opened again in new pieces finds the sidecar the last save wrote.
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSaveController.h"
#include "editor/SessionPieces.h"
#include "editor/WindowEditMarks.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"

#include "support/ScriptedSavePrompts.h"

#include <QTest>

#include <gtest/gtest.h>

namespace davu::test {

struct SavePieces {
    EditorDocumentSession session;
    PageView pageView;
    EditorDocumentLoader loader{session, pageView};
    EditorSaveController save{session};
    ScriptedSavePrompts& prompts = scriptSavePrompts(save);

    SavePieces()
    {
        pageView.resize(900, 700);
        answerSaveAsTheWindowDoes(session, loader, save);
    }

    // Opens `path` as the window does (a password asked through
    // session.requestPassword) and waits for its annotations.
    void open(const QString& path) { openThroughLoader(loader, session, path); }

    AnnotationStore& store() const { return *session.store; }
};

} // namespace davu::test
