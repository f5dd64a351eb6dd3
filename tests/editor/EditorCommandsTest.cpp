// The editor's command answers keyed by id: what a registered command says
// and does, what an unanswered one does (nothing), and the open text box
// stored before the commands on stored annotations.
#include "editor/EditorCommands.h"

#include <gtest/gtest.h>

namespace davu {
namespace {

TEST(EditorCommands, ACommandIsAnsweredAsRegisteredAndAnUnansweredOneDoesNothing)
{
    EditorCommands commands;
    QStringList ran;
    QObject::connect(&commands, &EditorCommands::openTextBoxToStore,
                     [&ran] { ran << QStringLiteral("store text box"); });
    bool lockAvailable = false;
    commands.add(
        CommandId::toggleLock,
        EditorCommands::Check([&lockAvailable](MenuCommand& c) {
            c.title = QStringLiteral("Unlock");
            return lockAvailable;
        }),
        [&ran](const MenuCommand&) { ran << QStringLiteral("lock"); });
    commands.add(CommandId::copy, [] { return true; }, [&ran] { ran << QStringLiteral("copy"); });

    struct Case {
        const char* name;
        CommandId id;
        bool answered;
        QStringList runs;
    };
    const Case cases[] = {
        // A command on stored annotations stores an open text box first.
        {"toggle lock", CommandId::toggleLock, true, {QStringLiteral("store text box"), QStringLiteral("lock")}},
        {"copy", CommandId::copy, true, {QStringLiteral("copy")}},
        {"nothing answers cut", CommandId::cut, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        EXPECT_EQ(commands.answersCommand(c.id), c.answered);
        EXPECT_EQ(commands.runCommand(c.id), c.answered);
        EXPECT_EQ(ran, c.runs);
    }

    // Validation asks the command's own check, which may retitle its item;
    // an unanswered command is never available.
    MenuCommand lock = MenuCommand::of(CommandId::toggleLock);
    EXPECT_FALSE(commands.validateMenuCommand(lock));
    EXPECT_EQ(lock.title, QStringLiteral("Unlock"));
    lockAvailable = true;
    EXPECT_TRUE(commands.validateMenuCommand(lock));
    MenuCommand cut = MenuCommand::of(CommandId::cut);
    EXPECT_FALSE(commands.validateMenuCommand(cut));
}

} // namespace
} // namespace davu
