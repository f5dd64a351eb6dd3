#include "ExternalTools.h"

#include "PdfjsReader.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <QStandardPaths>
#include <QTemporaryDir>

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
    if (!p.waitForFinished(-1))
        return run;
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

using ReadPages = std::function<ToolRun(int first, int last)>;

// Reads the text of pages `first` to `last` (from 1) into `texts`: from one
// run where the reader ends each page with a form feed, else (it left a page
// out) from a run over each half, down to a run per page. A page read
// alone gives whatever the reader printed for it.
void readPageRange(QStringList& texts, int first, int last, const ReadPages& read)
{
    const QList<QByteArray> parts = read(first, last).out.split('\f');
    if (parts.size() == last - first + 2) {
        for (int n = first; n <= last; ++n)
            texts[n - 1] = QString::fromUtf8(parts[n - first]).simplified();
    } else if (first == last) {
        texts[first - 1] = QString::fromUtf8(parts.join()).simplified();
    } else {
        const int middle = first + (last - first) / 2;
        readPageRange(texts, first, middle, read);
        readPageRange(texts, middle + 1, last, read);
    }
}

// Each of the first `pages` pages' text: from one run over them all where
// the reader marks every page's end, else from runs over the pages
// `readable()` marks (all where it marks none, or not `pages`) and as empty
// for the others, as a run of such a page alone reads.
QStringList pageTexts(int pages, const ReadPages& read, const std::function<QList<bool>()>& readable)
{
    QStringList texts;
    for (int i = 0; i < pages; ++i)
        texts.append(QString());
    if (pages <= 0)
        return texts;
    const QList<QByteArray> parts = read(1, pages).out.split('\f');
    if (parts.size() == pages + 1) {
        for (int n = 1; n <= pages; ++n)
            texts[n - 1] = QString::fromUtf8(parts[n - 1]).simplified();
        return texts;
    }
    QList<bool> marked = readable ? readable() : QList<bool>();
    if (marked.size() != pages)
        marked = QList<bool>(pages, true);
    for (int first = 1; first <= pages; ++first) {
        if (!marked[first - 1])
            continue;
        int last = first;
        while (last < pages && marked[last])
            ++last;
        if (first == 1 && last == pages) { // read whole above: halves
            const int middle = pages / 2;
            readPageRange(texts, 1, middle, read);
            readPageRange(texts, middle + 1, pages, read);
        } else {
            readPageRange(texts, first, last, read);
        }
        first = last;
    }
    return texts;
}

} // namespace

QStringList popplerPageTexts(const QString& path, int pages, const QString& password)
{
    const auto range = [&](int first, int last) {
        QStringList args{QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"), QString::number(last)};
        if (!password.isEmpty())
            args << QStringLiteral("-upw") << password;
        return args;
    };
    const auto read = [&](int first, int last) {
        const QStringList args = QStringList{QStringLiteral("-q")} + range(first, last) << path << QStringLiteral("-");
        return runTool(findTool(QStringLiteral("pdftotext")), args, {ToolChannels::Separate});
    };
    // pdftotext leaves out the pages Poppler cannot get, form feed and all:
    // those pdfinfo gives no size.
    const auto readable = [&] {
        static const QRegularExpression size(QStringLiteral("^Page\\s+(\\d+) size:\\s+(\\S+) x (\\S+)"),
                                             QRegularExpression::MultilineOption);
        const ToolRun info =
            runTool(findTool(QStringLiteral("pdfinfo")), range(1, pages) << path, {ToolChannels::Separate});
        QList<bool> sized;
        for (auto it = size.globalMatch(QString::fromUtf8(info.out)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1).toInt() != sized.size() + 1)
                break;
            sized.append(m.captured(2).toDouble() > 0 && m.captured(3).toDouble() > 0);
        }
        return sized;
    };
    return pageTexts(pages, read, readable);
}

QStringList mutoolPageTexts(const QString& path, int pages, const QString& password)
{
    const auto read = [&](int first, int last) {
        QStringList args{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt")};
        if (!password.isEmpty())
            args << QStringLiteral("-p") << password;
        args << path << QStringLiteral("%1-%2").arg(first).arg(last);
        return runTool(findTool(QStringLiteral("mutool")), args, {ToolChannels::Separate});
    };
    // mutool draw stops at the first page MuPDF cannot load: those pages
    // MuPDF's script reader finds in one run.
    const auto readable = [&] {
        QStringList args{QStringLiteral("run"),
                         QStringLiteral(DAVU_SOURCE_DIR "/tests/support/mutool-loaded-pages.js"), path};
        if (!password.isEmpty())
            args << password;
        QList<bool> loaded;
        for (const char c : runTool(findTool(QStringLiteral("mutool")), args, {ToolChannels::Separate}).out.trimmed())
            loaded.append(c == '1');
        return loaded;
    };
    return pageTexts(pages, read, readable);
}

QStringList ghostscriptPageTexts(const QString& path, int pages)
{
    // One run over every page, each into a file of its own: Ghostscript's
    // text device marks no page's end.
    QStringList texts;
    if (pages <= 0)
        return texts;
    QTemporaryDir dir;
    const QStringList args{QStringLiteral("-q"),
                           QStringLiteral("-dNOPAUSE"),
                           QStringLiteral("-dBATCH"),
                           QStringLiteral("-dSAFER"),
                           QStringLiteral("-sDEVICE=txtwrite"),
                           QStringLiteral("-dFirstPage=1"),
                           QStringLiteral("-dLastPage=%1").arg(pages),
                           QStringLiteral("-sOutputFile=") + dir.filePath(QStringLiteral("page-%d.txt")),
                           path};
    runTool(findTool(QStringLiteral("gs")), args, {ToolChannels::Separate});
    for (int n = 1; n <= pages; ++n) {
        QFile page(dir.filePath(QStringLiteral("page-%1.txt").arg(n)));
        texts.append(page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()).simplified() : QString());
    }
    return texts;
}

std::optional<QList<PdfjsPage>> pdfjsPages(const QString& path, const QString& password)
{
    return pdfjsPagesFrom(QStringLiteral(DAVU_SOURCE_DIR "/tools/pdfjs"), path, password);
}

std::optional<QList<QList<PdfjsPage>>> pdfjsPagesOfEach(const QStringList& paths)
{
    const PdfjsReader reader;
    QList<QList<PdfjsPage>> each;
    for (const QString& path : paths) {
        const std::optional<QList<PdfjsPage>> pages = pdfjsPages(path);
        if (!pages)
            return std::nullopt;
        each.append(*pages);
    }
    return each;
}

std::optional<QList<PdfjsPage>> pdfjsPagesFrom(const QString& folder, const QString& path, const QString& password)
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
    // One process for every file while a reader lives, else one for this
    // file (and for a protected one, whose password the reader's lines do
    // not carry).
    int exitCode = 0;
    QByteArray out;
    QByteArray errors;
    PdfjsReader* reader = password.isEmpty() ? PdfjsReader::current() : nullptr;
    if (reader) {
        out = reader->read(folder, path, &errors);
        exitCode = out.isEmpty() ? 1 : out == "null" ? 2 : 0;
    } else {
        QStringList args{folder + QStringLiteral("/page-texts.mjs"), path};
        if (!password.isEmpty())
            args.append(password);
        const ToolRun run = runTool(node, args, {ToolChannels::Separate});
        exitCode = run.exitCode;
        out = run.out;
        errors = run.err;
    }
    // Exit 2: pdf.js could not open the file, which is an answer. Anything
    // else but a list of pages is pdf.js not working, which on CI is a broken
    // set-up rather than a check to leave out.
    if (exitCode == 2)
        return QList<PdfjsPage>{};
    QJsonParseError parsed;
    const QJsonDocument json = QJsonDocument::fromJson(out, &parsed);
    if (exitCode != 0 || parsed.error != QJsonParseError::NoError || !json.isArray()) {
        if (setupRequired())
            ADD_FAILURE() << "pdf.js in " << folder.toStdString() << " did not read " << path.toStdString()
                          << " (exit code " << exitCode << "): " << errors.trimmed().toStdString();
        return std::nullopt;
    }
    QList<PdfjsPage> pages;
    for (const QJsonValue& value : json.array()) {
        PdfjsPage page;
        page.read = value.isObject();
        page.text = value[QStringLiteral("text")].toString().simplified();
        for (const QJsonValue& subtype : value[QStringLiteral("annotations")].toArray())
            page.annotations.append(subtype.toString());
        pages.append(page);
    }
    return pages;
}

} // namespace davu::test
