#include "SampleAnnotations.h"
#include "model/AnnotationCoding.h"
#include "model/AnnotationStorageService.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

using namespace davu;

namespace {

QByteArray envelope(const Json& annotations, const char* extra = "")
{
    return QByteArray("{\"pdfFileName\":\"a.pdf\",\"annotations\":") + QByteArray::fromStdString(annotations.dump()) +
           extra + "}";
}

Json wrapper(const char* type, const QByteArray& data)
{
    return Json::object({{"type", type}, {"data", data.toBase64().toStdString()}});
}

class SidecarTest : public ::testing::Test {
protected:
    QString writePdf(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(QDir::tempPath()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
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
    const QByteArray exact(524288, 'x');
    struct Case {
        QByteArray bytes;
    };
    for (const QByteArray& bytes : {QByteArray("%PDF-1.4 tiny"), exact, exact + "y"}) {
        const QString pdf = writePdf("k.pdf", bytes);
        const QString key = service.documentKey(pdf);
        EXPECT_EQ(key, service.documentKeyForData(bytes));
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(key).hasMatch());
    }
    // An unreadable file is keyed by its name: same name in two folders, same key.
    EXPECT_EQ(service.documentKey("/nonexistent/one/Report.pdf"), service.documentKey("/nonexistent/two/Report.pdf"));
    EXPECT_EQ(service.documentKey("/nonexistent/one/Report.pdf"), service.documentKeyForData("Report.pdf"));
}

TEST_F(SidecarTest, SaveAndLoadRoundTripWithScale)
{
    const QString pdf = writePdf("Report.pdf", "%PDF-1.4 one");
    auto list = test::sampleAnnotations();
    // One annotation that cannot be encoded is left out; the rest are written.
    RedactAnnotation broken;
    static_cast<AnnotationBase&>(broken) = AnnotationBase::fresh();
    broken.opacity = std::nan("");
    list.insert(list.begin() + 3, AnyAnnotation(broken));
    const MeasureScale scale{1, MeasureUnit::mm, 2.5, MeasureUnit::m, 1};
    EXPECT_FALSE(service.saveAnnotations(list, scale, pdf));
    EXPECT_EQ(sidecarFiles(), QStringList{service.documentKey(pdf) + ".json"});
    const auto [loaded, loadedScale, kept] = service.loadAnnotations(pdf);
    list.erase(list.begin() + 3);
    EXPECT_EQ(loaded, list);
    EXPECT_EQ(loadedScale, scale);
    EXPECT_TRUE(kept.empty());
    const auto doc = service.loadDocument(pdf);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pdfFileName, "Report.pdf");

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
        EXPECT_EQ(d->document.keptEntries.size(), size_t(c.skipped));
        EXPECT_EQ(d->document.version == 7, QByteArray(c.name) == "version 7 first");
    }
    EXPECT_EQ(AnnotationDocument::decode("{\"pdfFileName\":\"a\\/b.pdf\"}")->document.pdfFileName, "a/b.pdf");
}

TEST_F(SidecarTest, BadEntriesAreSkippedAndUnreadableFilesMovedAside)
{
    const QString pdf = writePdf("Doc.pdf", "%PDF-1.4 two");
    const auto samples = test::sampleAnnotations();
    Json list = Json::array();
    for (size_t i = 0; i < 4; ++i)
        list.push_back(wrapper(rawValue(samples[i].annotationType()).toLatin1().constData(),
                               i == 2 ? QByteArray("{\"id\":1}") : *encodeAnnotationText(samples[i])));
    writeSidecar(pdf, envelope(list));
    const auto loaded = service.loadAnnotations(pdf).annotations;
    EXPECT_EQ(loaded, (std::vector<AnyAnnotation>{samples[0], samples[1], samples[3]}));

    // Never saved: empty, no message. Unreadable: empty, kept aside when a new one is saved.
    const QString fresh = writePdf("Fresh.pdf", "%PDF-1.4 three");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(service.loadAnnotations(fresh).annotations.empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    writeSidecar(fresh, "abc");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(service.loadAnnotations(fresh).annotations.empty());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Failed to load sidecar: ", 0), 0u) << out;
    EXPECT_FALSE(service.saveAnnotations({samples[0]}, std::nullopt, fresh));
    const QStringList files = sidecarFiles().filter(service.documentKey(fresh));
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
    const Json unreadable = Json::array({
        wrapper("hologram", "{\"id\":\"x\",\"depth\":3}"),                 // a kind of a newer build
        Json::object({{"type", "hologram"}, {"data", "e30="}, {"later", {{"a/b", {1, 2}}}}}),
        Json::object({{"type", "ink"}, {"data", "@@@"}}),                       // not base64
        Json::object({{"type", "ink"}}),                                        // no data
        Json(42),                                                               // not an entry at all
        wrapper("ink", "{\"id\":1}"),                                         // data that does not decode
        Json::object({{"type", "sticker"}, {"data", "e30="}}),                   // "{}" is no sticker
    });
    Json list = Json::array({entryOf(samples[0])});
    for (const Json& e : unreadable)
        list.push_back(e);
    list.push_back(entryOf(samples[1]));
    writeSidecar(pdf, envelope(list));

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

    const LoadedAnnotations first = service.loadAnnotations(pdf);
    EXPECT_EQ(first.annotations, (std::vector<AnyAnnotation>{samples[0], samples[1]}));
    ASSERT_EQ(first.keptEntries.size(), unreadable.size());

    // The user adds one; what could not be read goes back out as it was.
    auto edited = first.annotations;
    edited.push_back(samples[2]);
    ASSERT_FALSE(service.saveAnnotations(edited, first.measureScale, pdf, first.keptEntries));
    const Json afterFirstSave = storedEntries();
    ASSERT_EQ(afterFirstSave.size(), edited.size() + unreadable.size());
    expectEachUnreadableOnce(afterFirstSave);

    // Loading and saving again under the key changes nothing and doubles nothing.
    const LoadedAnnotations second = service.loadAnnotationsForKey(service.documentKey(pdf));
    EXPECT_EQ(second.annotations, edited);
    ASSERT_FALSE(service.saveSidecar(second.annotations, second.measureScale, service.documentKey(pdf), "Newer.pdf",
                                     second.keptEntries));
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
    const QByteArray before = stored.readAll();
    stored.close();

    MeasureScale scale;
    scale.realValue = std::numeric_limits<double>::infinity();
    testing::internal::CaptureStdout();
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
