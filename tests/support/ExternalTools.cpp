#include "ExternalTools.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <functional>
#include <QStandardPaths>

namespace davu::test {

namespace {

struct SetupTool {
    const char* program;
    const char* package;
};

// The checkers tools/setup.sh installs, by the Debian package that brings them.
constexpr SetupTool kSetupTools[] = {
    {"qpdf", "qpdf"},
    {"mutool", "mupdf-tools"},
    {"pdftoppm", "poppler-utils"},
    {"pdftocairo", "poppler-utils"},
    {"pdftotext", "poppler-utils"},
    {"pdfinfo", "poppler-utils"},
    {"pdfdetach", "poppler-utils"},
    {"gs", "ghostscript"},
    {"img2pdf", "img2pdf"},
    {"python3", "python3"},
    {"unzip", "unzip"},
    {"Xvfb", "xvfb"},
    {"ffprobe", "ffmpeg"},
    {"strace", "strace"},
};

} // namespace

QString findTool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

QString setupPackageFor(const QString& program)
{
    for (const SetupTool& tool : kSetupTools) {
        if (program == QLatin1String(tool.program))
            return QString::fromLatin1(tool.package);
    }
    return {};
}

bool setupRequired()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1" || ci == "yes";
}

std::string missingToolsMessage(const QStringList& missing)
{
    QStringList parts;
    bool fromSetup = false;
    for (const QString& name : missing) {
        const QString package = setupPackageFor(name);
        fromSetup = fromSetup || !package.isEmpty();
        parts << (package.isEmpty() ? name : QStringLiteral("%1 (package %2)").arg(name, package));
    }
    QString text = parts.join(QStringLiteral(", ")) + QStringLiteral(" not installed");
    if (fromSetup)
        text += QStringLiteral("; tools/setup.sh installs it");
    return text.toStdString();
}

QStringList missingTools(const QStringList& names)
{
    QStringList missing;
    for (const QString& name : names) {
        if (findTool(name).isEmpty())
            missing << name;
    }
    return missing;
}

bool hasTool(const QString& name)
{
    if (!findTool(name).isEmpty())
        return true;
    if (setupRequired() && !setupPackageFor(name).isEmpty())
        ADD_FAILURE() << missingToolsMessage({name});
    return false;
}

bool haveTools(std::initializer_list<const char*> names)
{
    bool all = true;
    for (const char* name : names)
        all = hasTool(QString::fromLatin1(name)) && all;
    return all;
}

ToolRun runTool(const QString& program, const QStringList& args, const ToolRunOptions& options)
{
    QProcess p;
    if (options.channels == ToolChannels::Merged)
        p.setProcessChannelMode(QProcess::MergedChannels);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    p.start(program, args);
    ToolRun run;
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    if (options.channels == ToolChannels::Separate)
        run.err = p.readAllStandardError();
    return run;
}

int runProgram(const QString& program, const QStringList& args, QByteArray* output)
{
    const ToolRun run = runTool(program, args);
    if (output)
        *output = run.out;
    return run.exitCode;
}

namespace {

// Each page's text, from one run over every page where the reader ends each
// page with a form feed, else (a page it left out) from a run per page.
QStringList pageTexts(int pages, const std::function<ToolRun(int first, int last)>& read)
{
    QStringList texts;
    if (pages <= 0)
        return texts;
    const QList<QByteArray> all = read(1, pages).out.split('\f');
    if (all.size() == pages + 1) {
        for (int i = 0; i < pages; ++i)
            texts.append(QString::fromUtf8(all[i]).simplified());
        return texts;
    }
    for (int n = 1; n <= pages; ++n)
        texts.append(QString::fromUtf8(read(n, n).out).remove(QLatin1Char('\f')).simplified());
    return texts;
}

} // namespace

QStringList popplerPageTexts(const QString& path, int pages, const QString& password)
{
    return pageTexts(pages, [&](int first, int last) {
        QStringList args{QStringLiteral("-q"), QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"),
                         QString::number(last)};
        if (!password.isEmpty())
            args << QStringLiteral("-upw") << password;
        args << path << QStringLiteral("-");
        return runTool(findTool(QStringLiteral("pdftotext")), args, {ToolChannels::Separate});
    });
}

QStringList mutoolPageTexts(const QString& path, int pages, const QString& password)
{
    return pageTexts(pages, [&](int first, int last) {
        QStringList args{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt")};
        if (!password.isEmpty())
            args << QStringLiteral("-p") << password;
        args << path << QStringLiteral("%1-%2").arg(first).arg(last);
        return runTool(findTool(QStringLiteral("mutool")), args, {ToolChannels::Separate});
    });
}

QStringList ghostscriptPageTexts(const QString& path, int pages)
{
    return pageTexts(pages, [&](int first, int last) {
        const QStringList args{QStringLiteral("-q"),
                               QStringLiteral("-dNOPAUSE"),
                               QStringLiteral("-dBATCH"),
                               QStringLiteral("-dSAFER"),
                               QStringLiteral("-sDEVICE=txtwrite"),
                               QStringLiteral("-dFirstPage=%1").arg(first),
                               QStringLiteral("-dLastPage=%1").arg(last),
                               QStringLiteral("-sOutputFile=-"),
                               path};
        return runTool(findTool(QStringLiteral("gs")), args, {ToolChannels::Separate});
    });
}

namespace {

QList<PdfjsPage> pdfjsPagesIn(const QJsonArray& json)
{
    QList<PdfjsPage> pages;
    for (const QJsonValue& value : json) {
        PdfjsPage page;
        page.read = value.isObject();
        page.text = value[QStringLiteral("text")].toString().simplified();
        for (const QJsonValue& subtype : value[QStringLiteral("annotations")].toArray())
            page.annotations.append(subtype.toString());
        pages.append(page);
    }
    return pages;
}

// What pdf.js in `folder` prints of `paths`, as JSON; none where it is not
// installed or does not work (on CI where Node.js and npm are, also a
// failure). An empty array where it could not open a single file.
// `password` opens protected files.
std::optional<QJsonArray> pdfjsReading(const QString& folder, const QStringList& paths,
                                       const QString& password = {})
{
    // The set-up installs pdf.js only where both are; elsewhere it is left out
    // on CI too, as a producer the set-up does not install.
    const QString node = findTool(QStringLiteral("node"));
    if (node.isEmpty() || findTool(QStringLiteral("npm")).isEmpty())
        return std::nullopt;
    if (!QFileInfo::exists(folder + QStringLiteral("/node_modules/pdfjs-dist/package.json"))) {
        if (setupRequired())
            ADD_FAILURE() << "pdf.js not installed in " << folder.toStdString()
                          << ": tools/setup.sh installs it where Node.js and npm are";
        return std::nullopt;
    }
    ToolRunOptions options{ToolChannels::Separate};
    options.timeoutMs *= int(std::max<qsizetype>(paths.size(), 1));
    QStringList args{folder + QStringLiteral("/page-texts.mjs")};
    if (!password.isEmpty())
        args.append(QStringLiteral("--password=") + password);
    const ToolRun run = runTool(node, args + paths, options);
    // Exit 2: pdf.js could not open the file, which is an answer. Anything
    // else but a list of pages is pdf.js not working, which on CI is a broken
    // set-up rather than a check to leave out.
    if (run.exitCode == 2 && paths.size() == 1)
        return QJsonArray{};
    QJsonParseError parsed;
    const QJsonDocument json = QJsonDocument::fromJson(run.out, &parsed);
    if (run.exitCode != 0 || parsed.error != QJsonParseError::NoError || !json.isArray()
        || (paths.size() > 1 && json.array().size() != paths.size())) {
        if (setupRequired())
            ADD_FAILURE() << "pdf.js in " << folder.toStdString() << " did not read "
                          << paths.join(QLatin1Char(' ')).toStdString() << " (exit code " << run.exitCode
                          << "): " << run.err.trimmed().toStdString();
        return std::nullopt;
    }
    return json.array();
}

} // namespace

std::optional<QList<PdfjsPage>> pdfjsPages(const QString& path, const QString& password)
{
    return pdfjsPagesFrom(QStringLiteral(DAVU_SOURCE_DIR "/tools/pdfjs"), path, password);
}

std::optional<QList<PdfjsPage>> pdfjsPagesFrom(const QString& folder, const QString& path, const QString& password)
{
    const std::optional<QJsonArray> json = pdfjsReading(folder, {path}, password);
    if (!json)
        return std::nullopt;
    return pdfjsPagesIn(*json);
}

std::optional<QList<QList<PdfjsPage>>> pdfjsPagesOfEach(const QStringList& paths)
{
    if (paths.isEmpty())
        return QList<QList<PdfjsPage>>{};
    if (paths.size() == 1) {
        const std::optional<QList<PdfjsPage>> one = pdfjsPages(paths.first());
        return one ? std::optional(QList<QList<PdfjsPage>>{*one}) : std::nullopt;
    }
    const std::optional<QJsonArray> json = pdfjsReading(QStringLiteral(DAVU_SOURCE_DIR "/tools/pdfjs"), paths);
    if (!json)
        return std::nullopt;
    QList<QList<PdfjsPage>> each;
    for (const QJsonValue& file : *json)
        each.append(pdfjsPagesIn(file.toArray()));
    return each;
}

} // namespace davu::test
