#pragma once
// Finding outside programs: the part of support/ExternalTools.h without its
// runner's ToolRun type, for test folders that work inside davu::test with
// the document-tool engines' own ToolRun. Everything else includes
// support/ExternalTools.h.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>

// Outside programs (qpdf, mutool, pdftoppm, gs, ...) that tests use to check our
// output the way other readers see it. tools/setup.sh installs them, so on CI
// (CI=true) a missing one is a broken set-up and fails the test that needs it;
// on a developer's machine the test skips instead.
namespace davu::test {

// The program's full path on PATH, or empty.
QString findTool(const QString& name);

// Whether the program is on PATH. On CI a missing program that the set-up
// installs also records a failure, so a check written as
// `if (hasTool("qpdf")) { ... }` is never silently left out there.
bool hasTool(const QString& name);
// The names among `names` that are not on PATH (no failure recorded).
QStringList missingTools(const QStringList& names);

// True when the environment says this is CI (CI=true, 1 or yes), where
// everything the set-up provides must be present.
bool setupRequired();
// The Debian package in tools/setup.sh that provides a program; empty when the
// set-up does not install it (optional producers such as LibreOffice).
QString setupPackageFor(const QString& program);
// "qpdf (package qpdf), mutool (package mupdf-tools) not installed; ..."
std::string missingToolsMessage(const QStringList& missing);

// Older spellings, kept for existing tests.
inline bool haveTool(const QString& name) { return hasTool(name); }
bool haveTools(std::initializer_list<const char*> names);
// Exit code (-1 when it did not run to the end); merged output into `output`.
int runProgram(const QString& program, const QStringList& args, QByteArray* output = nullptr);

} // namespace davu::test

// In a test body: skips the test unless every named program is on PATH; on CI
// a program the set-up installs fails the test instead.
//   DAVU_REQUIRE_TOOLS("qpdf", "mutool");
#define DAVU_REQUIRE_TOOLS(...)                                                                                \
    do {                                                                                                       \
        const QStringList davuMissingTools_ = ::davu::test::missingTools(QStringList{__VA_ARGS__});           \
        if (!davuMissingTools_.isEmpty()) {                                                                    \
            bool davuSetupHasOne_ = false;                                                                     \
            for (const QString& davuTool_ : davuMissingTools_)                                                 \
                davuSetupHasOne_ = davuSetupHasOne_ || !::davu::test::setupPackageFor(davuTool_).isEmpty();    \
            if (davuSetupHasOne_ && ::davu::test::setupRequired())                                             \
                FAIL() << ::davu::test::missingToolsMessage(davuMissingTools_);                               \
            GTEST_SKIP() << ::davu::test::missingToolsMessage(davuMissingTools_);                             \
        }                                                                                                      \
    } while (false)

// In a test body: skips the test unless `condition` holds, for something the
// set-up provides (a font, an encoder); on CI it fails the test instead.
//   DAVU_REQUIRE_SETUP(boldFamily.has_value(), "a second font family with a bold face");
#define DAVU_REQUIRE_SETUP(condition, what)                                                                    \
    do {                                                                                                       \
        if (!(condition)) {                                                                                    \
            if (::davu::test::setupRequired())                                                                 \
                FAIL() << "missing " << (what) << ": tools/setup.sh provides it";                             \
            GTEST_SKIP() << "missing " << (what);                                                              \
        }                                                                                                      \
    } while (false)
