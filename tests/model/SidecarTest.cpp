/*
 * Tests how annotations are saved to and loaded from a sidecar, a JSON file named by a hash of the
 * PDF. An envelope holds a list of entries, each with a type and a base64 record, so damage can
 * sit in the file, in an entry or in the record inside it. The tests write damaged bytes straight
 * to the path the service will look up, then load, save and load again. An unreadable file is
 * moved aside whole, while an unreadable entry is handed back to the caller, who must pass it to
 * the next save to keep it.
 */
#include "SampleAnnotations.h"
#include "model/AnnotationCoding.h"
#include "model/AnnotationStorageService.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <limits>

using namespace davu;

namespace {

// Builds the file text by joining strings, so a test can add members the encoder would never
// write. The extra text lands just before the closing brace and must therefore start with its own
// comma, as in ,"lastModified":"soon".
QByteArray envelope(const Json& annotations, const char* extra = "")
{
    return QByteArray("{\"pdfFileName\":\"a.pdf\",\"annotations\":") + QByteArray::fromStdString(annotations.dump()) +
           extra + "}";
}

// Encodes any bytes without checking them. With "abc" the result is a well-formed entry whose
// record is not JSON, which separates faults of the entry from faults of its record.
Json wrapper(const char* type, const QByteArray& data)
{
    return Json::object({{"type", type}, {"data", data.toBase64().toStdString()}});
}

// Gives each test its own environment and service. Members are constructed in the order declared,
// so the environment is in place before the service is built and outlives it.
class SidecarTest : public ::testing::Test {
protected:
    // Writes the bytes and returns the path; the file is flushed and closed when the local QFile
    // goes out of scope. It uses EXPECT because ASSERT returns without a value and cannot stand in
    // a function that returns one. The bytes decide the key, so tests use different contents for
    // different documents.
    QString writePdf(const QString& name, const QByteArray& bytes)
    {
        // In the test's own folder: the system's temporary folder keeps no leftovers.
        const QString path = QDir(env.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Puts raw bytes where the service will look for this PDF's sidecar, replacing what was there.
    // A failed ASSERT leaves only this helper, not the test that called it.
    void writeSidecar(const QString& pdf, const QByteArray& content)
    {
        QFile f(service.sidecarPath(service.documentKey(pdf)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList sidecarFiles() const { return QDir(service.storageDirectory()).entryList(QDir::Files); }

    test::TempEnvironment env;
    AnnotationStorageService service;
};

TEST_F(SidecarTest, KeysAreLowerHexSha256OfBytesOrName)
{
    // The three inputs are 13, 524288 and 524289 bytes long, so a key taken from only the first
    // 524288 bytes would be caught by the last one.
    const QByteArray exact(524288, 'x');
    struct Case {
        QByteArray bytes;
    };
    for (const QByteArray& bytes : {QByteArray("%PDF-1.4 tiny"), exact, exact + "y"}) {
        const QString pdf = writePdf("k.pdf", bytes);
        const QString key = service.documentKey(pdf);
        // Hashing from disk and from memory must agree, since a document may be saved under the
        // key of its bytes and later opened as a file.
        EXPECT_EQ(key, service.documentKeyForData(bytes));
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(key).hasMatch());
    }
    // An unreadable file is keyed by its name: same name in two folders, same key.
    EXPECT_EQ(service.documentKey("/nonexistent/one/Report.pdf"), service.documentKey("/nonexistent/two/Report.pdf"));
    // Fixes what the fallback hashes: the bytes of the file name alone, without its folder.
    EXPECT_EQ(service.documentKey("/nonexistent/one/Report.pdf"), service.documentKeyForData("Report.pdf"));
}

TEST_F(SidecarTest, SaveAndLoadRoundTripWithScale)
{
    const QString pdf = writePdf("Report.pdf", "%PDF-1.4 one");
    auto list = test::sampleAnnotations();
    // One annotation that cannot be encoded is left out; the rest are written.
    RedactAnnotation broken;
    static_cast<AnnotationBase&>(broken) = AnnotationBase::fresh();
    // JSON has no number for NaN, so this record cannot be encoded.
    broken.opacity = std::nan("");
    // Placed in the middle so that records on both sides must survive and keep their order. The
    // same index is erased again before the comparison.
    list.insert(list.begin() + 3, AnyAnnotation(broken));
    const MeasureScale scale{1, MeasureUnit::mm, 2.5, MeasureUnit::m, 1};
    // The result holds an error when the save fails, so false means success, here even though one
    // annotation was left out.
    EXPECT_FALSE(service.saveAnnotations(list, scale, pdf));
    // Exactly one file may remain: a leftover from the writing step would show up in this list.
    EXPECT_EQ(sidecarFiles(), QStringList{service.documentKey(pdf) + ".json"});
    const auto [loaded, loadedScale, kept] = service.loadAnnotations(pdf);
    list.erase(list.begin() + 3);
    EXPECT_EQ(loaded, list);
    EXPECT_EQ(loadedScale, scale);
    EXPECT_TRUE(kept.empty());
    const auto doc = service.loadDocument(pdf);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pdfFileName, "Report.pdf");

    // Saves under a key made from bytes that were never written as a PDF. An empty list and no
    // scale still produce a sidecar that loads.
    EXPECT_FALSE(service.saveSidecar({}, std::nullopt, service.documentKeyForData("new bytes"), "Untitled.pdf"));
    const auto untitled = service.loadDocumentForKey(service.documentKeyForData("new bytes"));
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->pdfFileName, "Untitled.pdf");
    EXPECT_FALSE(untitled->measureScale);
}

TEST_F(SidecarTest, EnvelopeDecodingRules)
{
    const AnyAnnotation ink = test::sampleAnnotations()[0];
    const QByteArray inkData = *encodeAnnotationText(ink);
    struct Case {
        const char* name;
        QByteArray text;
        bool decodes;
        size_t wrappers;
        int skipped;
    };
    // Decoding the envelope reads the base64 but does not open the record. That is why the record
    // "abc" counts as a wrapper here and is only turned down when annotations are loaded. A wrong
    // date or a missing file name refuses the whole document, while a faulty entry costs only
    // itself.
    const Case cases[] = {
        {"only the name", "{\"pdfFileName\":\"a.pdf\"}", true, 0, 0},
        {"no name", "{\"annotations\":[]}", false, 0, 0},
        {"version 7 first", "{\"version\":7,\"pdfFileName\":\"a.pdf\"}", true, 0, 0},
        {"unknown tag skipped", envelope(Json::array({wrapper("ink", inkData), wrapper("comment", inkData)})), true, 1, 1},
        {"bad base64 skipped", envelope(Json::array({Json::object({{"type", "ink"}, {"data", "@@@"}}),
                                                     wrapper("ink", inkData)})), true, 1, 1},
        {"data of the wrong shape kept as a wrapper", envelope(Json::array({wrapper("ink", "abc")})), true, 1, 0},
        {"bad date", envelope(Json::array(), ",\"lastModified\":\"soon\""), false, 0, 0},
        {"not json", "abc", false, 0, 0},
        {"escaped slashes", "{\"pdfFileName\":\"a\\/b.pdf\"}", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = AnnotationDocument::decode(c.text);
        ASSERT_EQ(d.has_value(), c.decodes);
        if (!d)
            continue;
        EXPECT_EQ(d->document.annotations.size(), c.wrappers);
        EXPECT_EQ(d->skippedEntries, c.skipped);
        // Each skipped entry must also be kept, or the next save would lose it.
        EXPECT_EQ(d->document.keptEntries.size(), size_t(c.skipped));
        // Both sides are true only for the version case, so this also checks that documents
        // without a version do not read as 7.
        EXPECT_EQ(d->document.version == 7, QByteArray(c.name) == "version 7 first");
    }
    EXPECT_EQ(AnnotationDocument::decode("{\"pdfFileName\":\"a\\/b.pdf\"}")->document.pdfFileName, "a/b.pdf");
}

TEST_F(SidecarTest, BadEntriesAreSkippedAndUnreadableFilesMovedAside)
{
    const QString pdf = writePdf("Doc.pdf", "%PDF-1.4 two");
    const auto samples = test::sampleAnnotations();
    Json list = Json::array();
    // Entry 2 gets a record whose id is a number. It is valid JSON in valid base64, so only
    // decoding the record can reject it, and samples 0, 1 and 3 must still load.
    for (size_t i = 0; i < 4; ++i)
        list.push_back(wrapper(rawValue(samples[i].annotationType()).toLatin1().constData(),
                               i == 2 ? QByteArray("{\"id\":1}") : *encodeAnnotationText(samples[i])));
    writeSidecar(pdf, envelope(list));
    const auto loaded = service.loadAnnotations(pdf).annotations;
    EXPECT_EQ(loaded, (std::vector<AnyAnnotation>{samples[0], samples[1], samples[3]}));

    // Never saved: empty, no message. Unreadable: empty, kept aside when a new one is saved.
    const QString fresh = writePdf("Fresh.pdf", "%PDF-1.4 three");
    // A document that was never saved is an ordinary state, so loading it must print nothing. The
    // capture is started afresh for each load to keep their messages apart.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(service.loadAnnotations(fresh).annotations.empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    writeSidecar(fresh, "abc");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(service.loadAnnotations(fresh).annotations.empty());
    const std::string out = testing::internal::GetCapturedStdout();
    // A reverse search limited to position 0 finds the text only at the very start, so this is a
    // prefix check.
    EXPECT_EQ(out.rfind("Failed to load sidecar: ", 0), 0u) << out;
    EXPECT_FALSE(service.saveAnnotations({samples[0]}, std::nullopt, fresh));
    const QStringList files = sidecarFiles().filter(service.documentKey(fresh));
    // Both names contain the key: the new sidecar and the damaged file set aside.
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files.filter(".unreadable-").size() == 1);
    EXPECT_EQ(service.loadAnnotations(fresh).annotations.size(), 1u);
}

TEST_F(SidecarTest, EntriesThatCannotBeReadSurviveLaterSaves)
{
    const QString pdf = writePdf("Newer.pdf", "%PDF-1.4 newer");
    const auto samples = test::sampleAnnotations();
    auto entryOf = [](const AnyAnnotation& a) {
        return wrapper(rawValue(a.annotationType()).toLatin1().constData(), *encodeAnnotationText(a));
    };
    // The entries must all differ, because each is later counted and expected exactly once. The
    // two of the unknown kind differ in their data and in the extra member, whose nested value
    // must come back unchanged.
    const Json unreadable = Json::array({
        wrapper("hologram", "{\"id\":\"x\",\"depth\":3}"),                 // a kind of a newer build
        Json::object({{"type", "hologram"}, {"data", "e30="}, {"later", {{"a/b", {1, 2}}}}}),
        Json::object({{"type", "ink"}, {"data", "@@@"}}),                       // not base64
        Json::object({{"type", "ink"}}),                                        // no data
        Json(42),                                                               // not an entry at all
        wrapper("ink", "{\"id\":1}"),                                         // data that does not decode
        Json::object({{"type", "sticker"}, {"data", "e30="}}),                   // "{}" is no sticker
    });
    // Readable entries stand first and last, so a reader that stops at the first bad entry would
    // lose the second sample.
    Json list = Json::array({entryOf(samples[0])});
    for (const Json& e : unreadable)
        list.push_back(e);
    list.push_back(entryOf(samples[1]));
    writeSidecar(pdf, envelope(list));

    // Parses the file directly instead of asking the service, so an entry the service dropped on
    // writing cannot be hidden by how it loads.
    auto storedEntries = [&] {
        QFile f(service.sidecarPath(service.documentKey(pdf)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        return Json::parse(bytes.begin(), bytes.end())["annotations"];
    };
    auto expectEachUnreadableOnce = [&](const Json& entries) {
        for (const Json& e : unreadable)
            EXPECT_EQ(std::count(entries.begin(), entries.end(), e), 1) << e.dump();
    };

    // Nine entries are stored: two load as annotations and seven come back as kept entries.
    const LoadedAnnotations first = service.loadAnnotations(pdf);
    EXPECT_EQ(first.annotations, (std::vector<AnyAnnotation>{samples[0], samples[1]}));
    ASSERT_EQ(first.keptEntries.size(), unreadable.size());

    // The user adds one; what could not be read goes back out as it was.
    auto edited = first.annotations;
    edited.push_back(samples[2]);
    ASSERT_FALSE(service.saveAnnotations(edited, first.measureScale, pdf, first.keptEntries));
    const Json afterFirstSave = storedEntries();
    // Three annotations and seven kept entries make ten. A kept entry that was written twice or
    // lost would change the sum or the counts below.
    ASSERT_EQ(afterFirstSave.size(), edited.size() + unreadable.size());
    expectEachUnreadableOnce(afterFirstSave);

    // Loading and saving again under the key changes nothing and doubles nothing.
    const LoadedAnnotations second = service.loadAnnotationsForKey(service.documentKey(pdf));
    EXPECT_EQ(second.annotations, edited);
    ASSERT_FALSE(service.saveSidecar(second.annotations, second.measureScale, service.documentKey(pdf), "Newer.pdf",
                                     second.keptEntries));
    // Compares the whole list in order, so the second save may neither reorder the entries nor
    // rewrite them.
    EXPECT_EQ(storedEntries(), afterFirstSave);

    // A save that is not handed them drops them: the caller decides.
    ASSERT_FALSE(service.saveAnnotations(edited, std::nullopt, pdf));
    EXPECT_EQ(storedEntries().size(), edited.size());
}

TEST_F(SidecarTest, FailedSaveIsReportedToTheCallerAndPrinted)
{
    const QString pdf = writePdf("Keep.pdf", "%PDF-1.4 four");
    // The sidecar folder cannot exist: a plain file holds its name.
    const QString dir = service.storageDirectory();
    // The folder has to go first, because a file cannot be created under a name a directory still
    // holds. While the file is there, the folder cannot be made and both ways of saving must fail.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    QFile blocker(dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testing::internal::CaptureStdout();
    const auto error = service.saveAnnotations({test::sampleAnnotations()[0]}, std::nullopt, pdf);
    const auto sidecarError = service.saveSidecar({}, std::nullopt, service.documentKey(pdf), "Keep.pdf");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(error);
    EXPECT_TRUE(sidecarError);
    // Each way of saving prints its own message, so the two calls can be told apart in one
    // captured output.
    EXPECT_NE(out.find("Failed to save annotations: "), std::string::npos) << out;
    EXPECT_NE(out.find("Failed to save sidecar: "), std::string::npos) << out;
}

TEST_F(SidecarTest, UnwritableScaleFailsTheSaveAndKeepsTheOldFile)
{
    const QString pdf = writePdf("Scale.pdf", "%PDF-1.4 five");
    const auto samples = test::sampleAnnotations();
    ASSERT_FALSE(service.saveAnnotations({samples[0]}, std::nullopt, pdf));
    QFile stored(service.sidecarPath(service.documentKey(pdf)));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The exact bytes are kept for the comparison after the failed saves; equal annotations alone
    // would not prove that the file was left untouched.
    const QByteArray before = stored.readAll();
    stored.close();

    MeasureScale scale;
    // Infinity has no JSON number. An annotation with such a value is left out of a save that
    // succeeds, but the scale belongs to the whole document, so here the save itself must fail.
    scale.realValue = std::numeric_limits<double>::infinity();
    testing::internal::CaptureStdout();
    // Both lists differ from the stored one, so a file replaced in spite of the error would not
    // match the earlier bytes.
    const auto error = service.saveAnnotations({samples[0], samples[1]}, scale, pdf);
    const auto sidecarError = service.saveSidecar({samples[1]}, scale, service.documentKey(pdf), "Scale.pdf");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(error);
    EXPECT_TRUE(sidecarError);
    EXPECT_NE(out.find("Failed to save annotations: "), std::string::npos) << out;
    EXPECT_NE(out.find("Failed to save sidecar: "), std::string::npos) << out;
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
    EXPECT_EQ(service.loadAnnotations(pdf).annotations, std::vector<AnyAnnotation>{samples[0]});
}

} // namespace

namespace {

// Damaged files in the sidecar folder: each is refused whole, moved aside and
// never crashes the load, however deep or wide it is.
TEST_F(SidecarTest, DamagedFilesAreMovedAsideWithoutCrashing)
{
    const int deep = 60000;
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The second case turns each opening brace into {"a": so 60000 objects nest inside one another
    // around the number 1. The first two are closed properly and differ only in where the depth
    // sits; the third never closes.
    const Case cases[] = {
        {"nested as one value", "{\"pdfFileName\":\"a.pdf\",\"annotations\":" + QByteArray(deep, '[') +
                                    QByteArray(deep, ']') + "}"},
        {"nested as an entry", "{\"pdfFileName\":\"a.pdf\",\"annotations\":[" + QByteArray(deep, '{').replace("{", "{\"a\":") +
                                   "1" + QByteArray(deep, '}') + "]}"},
        {"nested and unclosed", QByteArray(deep, '[')},
    };
    const QString pdf = writePdf("Deep.pdf", "%PDF-1.4 deep");
    const QString key = service.documentKey(pdf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one key, so files from the previous case are removed first; otherwise
        // the count of one file below would fail.
        for (const QString& old : sidecarFiles())
            QFile::remove(service.storageDirectory() + u'/' + old);
        writeSidecar(pdf, c.content);
        testing::internal::CaptureStdout();
        const LoadedAnnotations loaded = service.loadAnnotations(pdf);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(loaded.annotations.empty());
        EXPECT_TRUE(loaded.keptEntries.empty());
        EXPECT_EQ(out.rfind("Failed to load sidecar: ", 0), 0u) << out;
        const QStringList files = sidecarFiles();
        // The load alone moves the file: no sidecar is left under the plain name, only the one
        // with the suffix.
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files.first().startsWith(key + ".json.unreadable-")) << files.first().toStdString();
        QFile aside(service.storageDirectory() + u'/' + files.first());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // The file set aside must hold the original bytes, so nothing in it is lost to the user.
        EXPECT_EQ(aside.readAll(), c.content);
        // The next save writes a fresh file beside the one kept aside.
        EXPECT_FALSE(service.saveAnnotations({test::sampleAnnotations()[0]}, std::nullopt, pdf));
        EXPECT_EQ(service.loadAnnotations(pdf).annotations.size(), 1u);
    }
}

// Many entries and entries whose own data is damaged: the good ones load, the
// others are kept as written and go back out with the next save.
TEST_F(SidecarTest, WideFilesAndDeepDataKeepEveryEntry)
{
    const QString pdf = writePdf("Wide.pdf", "%PDF-1.4 wide");
    const auto samples = test::sampleAnnotations();
    // The depth is hidden inside base64, so the envelope parses as a flat list and only opening
    // this record meets the 5000 levels.
    const QByteArray deepData = QByteArray(5000, '[') + QByteArray(5000, ']');
    Json list = Json::array({wrapper("ink", *encodeAnnotationText(samples[0])), wrapper("ink", deepData)});
    const size_t filler = 100000;
    // Each filler is a one-number array such as [0] or [1]. It is not an entry, and its number
    // makes a lost or swapped one visible.
    for (size_t i = 0; i < filler; ++i)
        list.push_back(Json::array({Json(qint64(i))}));
    // The last entry is a good one, which shows that reading went on past all the fillers.
    list.push_back(wrapper(rawValue(samples[1].annotationType()).toLatin1().constData(), *encodeAnnotationText(samples[1])));
    writeSidecar(pdf, envelope(list));

    const LoadedAnnotations loaded = service.loadAnnotations(pdf);
    EXPECT_EQ(loaded.annotations, (std::vector<AnyAnnotation>{samples[0], samples[1]}));
    // The 100000 fillers and the one deep record make 100001 kept entries. The deep one stood
    // before the fillers and must come first, since the order is kept.
    ASSERT_EQ(loaded.keptEntries.size(), filler + 1);
    EXPECT_EQ(loaded.keptEntries.front(), wrapper("ink", deepData));
    ASSERT_FALSE(service.saveAnnotations(loaded.annotations, std::nullopt, pdf, loaded.keptEntries));
    const LoadedAnnotations again = service.loadAnnotations(pdf);
    EXPECT_EQ(again.annotations, loaded.annotations);
    EXPECT_EQ(again.keptEntries, loaded.keptEntries);
}

// Texts the model may hold from outside go through the sidecar and come back
// the same, or as U+FFFD once for half a surrogate pair; then they stay so.
TEST_F(SidecarTest, OddTextsReadBackAsWritten)
{
    const QString pdf = writePdf("Texts.pdf", "%PDF-1.4 texts");
    const QChar high(char16_t(0xD800)), low(char16_t(0xDC00)), nul(char16_t(0));
    const QString fffd(QChar::ReplacementCharacter);
    struct Case {
        QString written;
        QString read;
    };
    // Each surrogate without its partner becomes one replacement character, so two high ones give
    // two, and a low one before a high one is no pair either. A null second text means the text
    // must return unchanged, as for the emoji, which is a proper pair.
    const Case cases[] = {
        {QString(high) + high + "A", fffd + fffd + "A"},
        {QString(low), fffd},
        {QString(low) + high, fffd + fffd},
        {QStringLiteral(u"\U0001F600 / \\ \" ") + nul + QChar(0xFFFE) + QChar(0xFEFF), {}},
        {QStringLiteral(u"\u00FF\u00FE") + "A" + nul, {}},
    };
    std::vector<AnyAnnotation> written;
    std::vector<AnyAnnotation> expected;
    for (const Case& c : cases) {
        AnyAnnotation a = test::sampleAnnotations()[1];
        // All the records are copies of one sample, so each needs its own id.
        a.base().id = QUuid::createUuid();
        a.base().author = c.written;
        a.base().subject = c.written;
        written.push_back(a);
        a.base().author = a.base().subject = c.read.isNull() ? c.written : c.read;
        expected.push_back(a);
    }
    ASSERT_FALSE(service.saveAnnotations(written, std::nullopt, pdf));
    const LoadedAnnotations loaded = service.loadAnnotations(pdf);
    EXPECT_EQ(loaded.annotations, expected);
    // The loaded texts now hold replacement characters instead of half pairs, so a second round
    // must change nothing more.
    ASSERT_FALSE(service.saveAnnotations(loaded.annotations, std::nullopt, pdf));
    EXPECT_EQ(service.loadAnnotations(pdf).annotations, expected);
}

// The check a save makes before replacing the file: bytes that would not load
// into what was saved are named, with the reason.
TEST_F(SidecarTest, ReadBackCheckNamesWhatWouldBeLost)
{
    const auto samples = test::sampleAnnotations();
    // One kept entry is not an object and the other is of an unknown kind, so the check has to
    // account for both forms.
    const KeptEntries kept{Json(42), wrapper("hologram", "{}")};
    const AnnotationDocument document =
        AnnotationDocument::make({samples[0], samples[1]}, std::nullopt, "a.pdf", kept);
    const QByteArray good = *document.encode();
    const Json parsed = Json::parse(good.begin(), good.end());
    // Applies one change to a fresh copy of the parsed document, so each case differs from the
    // good bytes in a single place.
    auto with = [&](const std::function<void(Json&)>& change) {
        Json copy = parsed;
        change(copy);
        return QByteArray::fromStdString(copy.dump());
    };
    // Same kind and same id as the second sample, with only the author changed. It decodes and the
    // entry count is right, so only a comparison of values can notice it.
    AnyAnnotation renamed = samples[1];
    renamed.base().author = QStringLiteral("Bob");
    const QByteArray otherRecord = *encodeAnnotationText(renamed);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool readsBack;
    };
    const Case cases[] = {
        {"as encoded", good, true},
        {"not JSON", good.left(good.size() / 2), false},
        {"an entry dropped", with([](Json& j) { j["annotations"].erase(1); }), false},
        {"a record that does not decode", with([](Json& j) { j["annotations"][0]["data"] = "e30="; }), false},
        {"a record read differently",
         with([&](Json& j) { j["annotations"][1]["data"] = otherRecord.toBase64().toStdString(); }), false},
        {"no file name", with([](Json& j) { j.erase("pdfFileName"); }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = AnnotationStorageService::readBackProblem(c.bytes, document);
        // An empty result means the bytes read back, hence the negation; a failure prints the
        // reason it was given.
        EXPECT_EQ(!problem, c.readsBack) << (problem ? problem->toStdString() : "");
        if (problem) {
            EXPECT_TRUE(problem->startsWith("The sidecar would not read back")) << problem->toStdString();
        }
    }
}

} // namespace
