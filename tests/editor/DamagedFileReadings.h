#pragma once
// How other readers read a damaged file and what the program wrote of it,
// page by page: Poppler's and MuPDF's text of each page, the pages qpdf,
// Poppler and MuPDF count, qpdf's errors; and the judgement that every page
// the user did not touch reads as before for each reader and no page reads
// as another.
#include "support/ExternalTools.h"
#include "support/FileBytes.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

namespace davu::test::readings {

// A private copy of the fixture at `fixture`, as the user's file.
inline QString fixtureCopy(const davu::test::TempEnvironment& env, const QString& fixture)
{
    const QString path = QDir(env.root()).filePath(QFileInfo(fixture).fileName());
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(fixture, path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// How many pages qpdf, Poppler and MuPDF count.
struct Counted {
    int qpdf = -1;
    int poppler = -1;
    int mutool = -1;
    bool operator==(const Counted&) const = default;
};

inline Counted countedBy(const QString& path)
{
    Counted counted;
    const davu::test::ToolRun qpdf =
        davu::test::runTool(davu::test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--show-npages"), path},
                            {davu::test::ToolChannels::Separate});
    counted.qpdf = qpdf.out.trimmed().toInt();
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto pagesSaid = [](const davu::test::ToolRun& run) {
        const QRegularExpressionMatch found = pages.match(QString::fromUtf8(run.out));
        return found.hasMatch() ? found.captured(1).toInt() : -1;
    };
    counted.poppler = pagesSaid(davu::test::runTool(davu::test::findTool(QStringLiteral("pdfinfo")), {path},
                                                    {davu::test::ToolChannels::Separate}));
    counted.mutool =
        pagesSaid(davu::test::runTool(davu::test::findTool(QStringLiteral("mutool")), {QStringLiteral("info"), path},
                                      {davu::test::ToolChannels::Separate}));
    return counted;
}

inline std::ostream& operator<<(std::ostream& out, const Counted& counted)
{
    return out << "qpdf " << counted.qpdf << ", Poppler " << counted.poppler << ", mutool " << counted.mutool;
}

// Each reader counts the pages it counted before, `more` added; one that
// counted none in the input may count the new total (a save may mend what
// it could not follow), never another number.
inline void expectCounted(const Counted& now, const Counted& before, int more)
{
    const int total = std::max({before.qpdf, before.poppler, before.mutool}) + more;
    for (auto [was, is] : {std::pair{before.qpdf, now.qpdf}, std::pair{before.poppler, now.poppler},
                           std::pair{before.mutool, now.mutool}}) {
        if (was > 0)
            EXPECT_EQ(is, was + more) << "now " << now << "; before " << before;
        else
            EXPECT_TRUE(is <= 0 || is == total) << "now " << now << "; before " << before;
    }
}

// The errors qpdf --check names (without the file's name, which differs).
inline QStringList qpdfErrors(const QString& path)
{
    const davu::test::ToolRun run =
        davu::test::runTool(davu::test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--check"), path});
    QStringList errors;
    for (QString line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("ERROR")))
            continue;
        errors.append(line.replace(path, QStringLiteral("FILE")).simplified());
    }
    return errors;
}

// Each page's text for both readers.
struct Texts {
    QStringList poppler;
    QStringList mutool;
};

inline Texts readersTexts(const QString& path, int pages)
{
    return {davu::test::popplerPageTexts(path, pages), davu::test::mutoolPageTexts(path, pages)};
}

// The words of a page's text, as both readers spell them: they write
// ligatures apart (MuPDF as a replacement character, Poppler as letters)
// and lay lines out in other orders. Numbers count whatever their length:
// pages that differ by their number alone are other pages.
inline QSet<QString> wordsOf(QString text)
{
    static const QRegularExpression ligature(QStringLiteral("ffi|ffl|ff|fi|fl|[\\x{fb00}-\\x{fb06}\\x{fffd}]"));
    static const QRegularExpression apart(QStringLiteral("[^A-Za-z0-9]+"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    QSet<QString> words;
    for (const QString& word : text.replace(ligature, QString()).split(apart, Qt::SkipEmptyParts)) {
        if (word.size() > 2 || number.match(word).hasMatch())
            words.insert(word);
    }
    return words;
}

// Whether two readings are of one page, by their words: most are shared.
inline bool sameWords(const QSet<QString>& wordsA, const QSet<QString>& wordsB)
{
    const qsizetype shared = QSet<QString>(wordsA).intersect(wordsB).size();
    return shared * 10 >= 8 * std::max(wordsA.size(), wordsB.size()) && shared > 0;
}

inline bool samePage(const QString& a, const QString& b)
{
    return sameWords(wordsOf(a), wordsOf(b));
}

// Whether a reader reads a written page as it read the input's: as before,
// or, where the readers read the input's page apart (one read nothing there,
// or another page: a node it could not read), as the other reader read it:
// that node, changed and written again as the other readers read it, now
// gives it the page.
inline bool readsAsBefore(const QString& written, const QString& input, const QString& otherInput)
{
    if (written == input)
        return true;
    return !samePage(input, otherInput) && samePage(written, otherInput);
}

// No page of the written file reads as another: two pages a reader reads
// alike were read alike by some reader in the input (a page the file's
// tree lists twice).
inline void expectNoPageReadsAnother(const Texts& written, const Texts& input, const QList<int>& sources)
{
    // Each page's words, read once: every page is matched against every other.
    const auto wordsOfEach = [](const QStringList& texts, qsizetype count) {
        QList<QSet<QString>> words;
        for (qsizetype i = 0; i < count; ++i)
            words.append(wordsOf(texts.value(i)));
        return words;
    };
    const qsizetype inputPages = std::max(input.poppler.size(), input.mutool.size());
    const QList<QSet<QString>> inputWords[] = {wordsOfEach(input.poppler, inputPages),
                                               wordsOfEach(input.mutool, inputPages)};
    const auto readAlike = [&](int a, int b) {
        for (int x = 0; x < 2; ++x) {
            const QString& read = x == 0 ? input.poppler.value(a) : input.mutool.value(a);
            for (int y = 0; y < 2; ++y) {
                if (!read.isEmpty() && sameWords(inputWords[x].value(a), inputWords[y].value(b)))
                    return true;
            }
        }
        return false;
    };
    for (const QStringList* reader : {&written.poppler, &written.mutool}) {
        const QList<QSet<QString>> words = wordsOfEach(*reader, sources.size());
        for (qsizetype a = 0; a < sources.size(); ++a) {
            for (qsizetype b = a + 1; b < sources.size(); ++b) {
                const QString& text = reader->value(a);
                if (text.isEmpty() || sources[a] < 0 || sources[b] < 0 || !sameWords(words[a], words[b]))
                    continue;
                EXPECT_TRUE(readAlike(sources[a], sources[b]))
                    << (reader == &written.poppler ? "Poppler" : "mutool") << " reads pages " << a + 1 << " and "
                    << b + 1 << " alike: " << text.left(60).toStdString();
            }
        }
    }
}

// Both readers read the written file's pages as they read the input's at
// `sources` (-1: a page that is new, read as empty); the page at `turned`
// (which lays its lines out anew) with the same words.
inline void expectPages(const Texts& written, const Texts& input, const QList<int>& sources, qsizetype turned = -1)
{
    expectNoPageReadsAnother(written, input, sources);
    for (qsizetype p = 0; p < sources.size(); ++p) {
        const int source = sources[p];
        const QString poppler = source < 0 ? QString() : input.poppler.value(source);
        const QString mutool = source < 0 ? QString() : input.mutool.value(source);
        if (p == turned) {
            EXPECT_TRUE(samePage(written.poppler.value(p), poppler)) << "Poppler, turned page " << p + 1;
            EXPECT_TRUE(samePage(written.mutool.value(p), mutool) || samePage(written.mutool.value(p), poppler))
                << "mutool, turned page " << p + 1;
            continue;
        }
        EXPECT_TRUE(readsAsBefore(written.poppler.value(p), poppler, mutool))
            << "Poppler, page " << p + 1 << " (input page " << source + 1
            << "): " << written.poppler.value(p).left(80).toStdString() << " / " << poppler.left(80).toStdString();
        EXPECT_TRUE(readsAsBefore(written.mutool.value(p), mutool, poppler))
            << "mutool, page " << p + 1 << " (input page " << source + 1
            << "): " << written.mutool.value(p).left(80).toStdString() << " / " << mutool.left(80).toStdString();
    }
}

// pdf.js, where it is installed: every page it read in the input reads as
// before in the written file, or as Poppler read it there (readsAsBefore),
// and it reads at least as many pages, less those deleted. `sources` as
// for expectPages.
inline void expectPdfjsPages(const QString& written, const std::optional<QList<davu::test::PdfjsPage>>& input,
                             const Texts& inputTexts, const QList<int>& sources)
{
    if (!input)
        return;
    const QList<davu::test::PdfjsPage> now = davu::test::pdfjsPages(written).value_or(QList<davu::test::PdfjsPage>());
    // Less the pages the user deleted.
    const qsizetype deleted = std::max<qsizetype>(inputTexts.poppler.size() - sources.size(), 0);
    ASSERT_GE(now.size(), std::min<qsizetype>(input->size() - deleted, sources.size())) << "pages pdf.js reads";
    // Where pdf.js counted the input's pages as Poppler did, page by page.
    if (input->size() != inputTexts.poppler.size())
        return;
    for (qsizetype p = 0; p < sources.size() && p < now.size(); ++p) {
        const int source = sources[p];
        if (source < 0 || !input->at(source).read || input->at(source).text.isEmpty())
            continue;
        EXPECT_TRUE(now[p].read && readsAsBefore(now[p].text, input->at(source).text, inputTexts.poppler.value(source)))
            << "pdf.js, page " << p + 1 << " (input page " << source + 1 << "): " << now[p].text.left(80).toStdString()
            << " / " << input->at(source).text.left(80).toStdString();
    }
}

} // namespace davu::test::readings
