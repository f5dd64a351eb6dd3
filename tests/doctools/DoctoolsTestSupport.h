#pragma once
// Shared pieces of the document-tool engine tests: generated inputs, a run
// that publishes into the test's Documents folder, and checks by other
// programs (qpdf, pdftoppm, pdftotext, unzip).

#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalToolsFinder.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace davu::test {

// A PDF of `count` pages whose text is "P1", "P2", …
inline QByteArray labelledPdf(int count, QSizeF size = {612, 792}, int rotate = 0, const QString& prefix = QStringLiteral("P"))
{
    PdfFixtureBuilder builder;
    for (int i = 0; i < count; ++i) {
        FixturePage page;
        page.size = size;
        page.rotate = rotate;
        page.lines = {prefix + QString::number(i + 1)};
        builder.addPage(page);
    }
    return builder.build();
}

inline PdfDocument openPdf(const QByteArray& bytes)
{
    auto opened = PdfDocument::openData(bytes);
    EXPECT_TRUE(opened.ok());
    return opened.ok() ? opened.value() : PdfDocument();
}

inline PdfDocument openPdfFile(const QString& path, const QString& password = {})
{
    auto opened = PdfDocument::openFile(path);
    EXPECT_TRUE(opened.ok()) << path.toStdString();
    if (!opened.ok())
        return {};
    PdfDocument doc = opened.value();
    if (!password.isEmpty()) {
        EXPECT_TRUE(doc.unlock(password));
    }
    return doc;
}

// The trimmed text of every page, in order.
inline QStringList pageTexts(const PdfDocument& doc)
{
    QStringList texts;
    for (int i = 0; i < doc.pageCount(); ++i)
        texts.append(doc.page(i).string().trimmed());
    return texts;
}

// qpdf --check passes and pdftoppm renders page 1 (when the programs exist).
inline void expectSoundPdf(const QString& path, const QString& password = {})
{
    if (hasTool(QStringLiteral("qpdf"))) {
        QByteArray out;
        QStringList args{QStringLiteral("--check")};
        if (!password.isEmpty())
            args << QStringLiteral("--password=") + password;
        args << path;
        const int code = runProgram(QStringLiteral("qpdf"), args, &out);
        EXPECT_TRUE(code == 0 || code == 3) << path.toStdString() << "\n" << out.toStdString();
    }
    if (hasTool(QStringLiteral("pdftoppm"))) {
        QTemporaryDir dir;
        QStringList args{QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-f"), QStringLiteral("1"),
                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png")};
        if (!password.isEmpty())
            args << QStringLiteral("-upw") << password;
        args << path << dir.filePath(QStringLiteral("p"));
        QByteArray out;
        EXPECT_EQ(runProgram(QStringLiteral("pdftoppm"), args, &out), 0) << out.toStdString();
    }
}

// qpdf --requires-password: 0 when a password is needed, 2 when not.
inline std::optional<bool> requiresPassword(const QString& path)
{
    if (!hasTool(QStringLiteral("qpdf")))
        return std::nullopt;
    const int code = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path});
    if (code == 0)
        return true;
    if (code == 2)
        return false;
    return std::nullopt;
}

inline QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names.append(QFileInfo(p).fileName());
    return names;
}

inline QStringList documentsEntries(const TempEnvironment& env)
{
    return QDir(env.documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A run whose PDF outputs take `input`'s own protection, as the flows start one.
inline ToolRun::Options protectedLike(const PdfDocument& input)
{
    ToolRun::Options options;
    options.protection = PdfOutputProtection::like(input);
    return options;
}

// A run whose PDF outputs get `password` as user and owner password.
inline ToolRun::Options protectedWith(const QString& password)
{
    ToolRun::Options options;
    options.protection = PdfOutputProtection::withPassword(password);
    return options;
}

// Records every progress report of a run.
struct RecordingRun {
    std::vector<double> reports;
    ToolRun run{ToolRun::Options{QString(), [this](double f) { reports.push_back(f); }, {}}};
};

} // namespace davu::test
