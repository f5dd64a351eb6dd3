// The pictures promised for other programs' drawings are made many at a
// time, each page loaded once for them and their fonts loaded once. Each
// must come out byte for byte as when it is made alone, whatever order its
// pages come in and whichever thread makes them.
#include "editor/EditorDetachedImport.h"
#include "model/ImageStorageService.h"
#include "model/PendingPictures.h"
#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfDocument.h"

#include "support/EventWait.h"
#include "support/ExternalTools.h"
#include "support/FirstPagesInRounds.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

using namespace davu;

namespace {

const QString othersFixtures = QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/");

// Page 1 of other programs' files, twice over (the same fonts on other
// pages), one page of them turned by the file; each round from copies of
// its own, so that no annotation is listed twice.
QString firstPagesOfOthers(const QString& folder)
{
    return test::firstPagesInRounds(folder, othersFixtures,
                                    {QStringLiteral("foreign-notes-turned-90"), QStringLiteral("foreign-extra"),
                                     QStringLiteral("rich-co"), QStringLiteral("pdfjs-comments-p1"),
                                     QStringLiteral("stamp-past-its-page"), QStringLiteral("foreign-sound")},
                                    2, QStringLiteral("others.pdf"));
}

struct PromisedPicture {
    QString name;
    int page;
};

std::vector<PromisedPicture> picturesPromisedBy(const PdfDocument& document, ImageStorageService& images)
{
    std::vector<PromisedPicture> out;
    const std::optional<std::vector<EditorDetachedImport::Read>> reads =
        EditorDetachedImport::readCopy(document, &images);
    if (reads)
        for (const EditorDetachedImport::Read& read : *reads)
            if (const QString name = PendingPictures::pictureOf(read.model); !name.isEmpty())
                out.push_back({name, read.page});
    return out;
}

QByteArray pictureBytes(const ImageStorageService& images, const QString& name)
{
    QFile file(QDir(images.storageDirectory()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Orders in which a batch may be handed the pictures: the indexes of a
// read's pictures.
using PictureOrder = std::function<std::vector<size_t>(const std::vector<PromisedPicture>&)>;

std::vector<size_t> inReadOrder(const std::vector<PromisedPicture>& promised)
{
    std::vector<size_t> order(promised.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    return order;
}

std::vector<size_t> lastPagesFirst(const std::vector<PromisedPicture>& promised)
{
    std::vector<size_t> order = inReadOrder(promised);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return promised[a].page > promised[b].page; });
    return order;
}

// One of each page in turn: every picture on another page than the last.
std::vector<size_t> eachPageInTurn(const std::vector<PromisedPicture>& promised)
{
    std::map<int, std::vector<size_t>> byPage;
    for (size_t i = 0; i < promised.size(); ++i)
        byPage[promised[i].page].push_back(i);
    std::vector<size_t> order;
    for (size_t k = 0; order.size() < promised.size(); ++k)
        for (const auto& [page, indexes] : byPage)
            if (k < indexes.size())
                order.push_back(indexes[k]);
    return order;
}

enum class PictureMaker { nearTheScreen, behindTheWindow };

struct PictureBatchCase {
    const char* label;
    PictureOrder order;
    PictureMaker maker;
};

void makeAsABatch(const std::vector<QString>& names, const std::shared_ptr<ImageStorageService>& images, PictureMaker maker)
{
    if (maker == PictureMaker::nearTheScreen) {
        EditorDetachedImport::makePictures(names, *images, {});
        return;
    }
    bool done = false;
    EditorDetachedImport::makePicturesBehind(names, images, {}, [&done] { Dispatch::toMain([&done] { done = true; }); });
    test::waitFor([&] { return done; });
}

} // namespace

TEST(PicturesMadeByPage, BatchesMakeThePicturesMadeOneByOne)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const test::TempEnvironment env;
    const QString path = firstPagesOfOthers(env.root());
    ASSERT_FALSE(path.isEmpty());
    PdfResult<PdfDocument> document = PdfDocument::openFile(path);
    ASSERT_TRUE(document.ok());
    const auto images = std::make_shared<ImageStorageService>();

    // Each made alone, as a page, a print or an export asks for one.
    const std::vector<PromisedPicture> alone = picturesPromisedBy(document.value(), *images);
    std::set<int> pages;
    for (const PromisedPicture& p : alone)
        pages.insert(p.page);
    ASSERT_GT(pages.size(), 6u) << "pictures on every page of others";
    std::vector<QByteArray> expected;
    for (const PromisedPicture& p : alone) {
        PendingPictures::make(p.name, *images);
        expected.push_back(pictureBytes(*images, p.name));
        EXPECT_FALSE(expected.back().isEmpty()) << p.name.toStdString() << " on page " << p.page;
    }

    const PictureBatchCase cases[] = {
        {"as read, near the screen", inReadOrder, PictureMaker::nearTheScreen},
        {"last page first, near the screen", lastPagesFirst, PictureMaker::nearTheScreen},
        {"a page of each in turn, near the screen", eachPageInTurn, PictureMaker::nearTheScreen},
        {"as read, behind the window", inReadOrder, PictureMaker::behindTheWindow},
        {"a page of each in turn, behind the window", eachPageInTurn, PictureMaker::behindTheWindow},
    };
    for (const PictureBatchCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Another read of the same file promises the same pictures in the
        // same order, under names of their own.
        const std::vector<PromisedPicture> batched = picturesPromisedBy(document.value(), *images);
        ASSERT_EQ(batched.size(), alone.size());
        std::vector<QString> names;
        for (const size_t i : c.order(batched))
            names.push_back(batched[i].name);
        makeAsABatch(names, images, c.maker);
        for (size_t i = 0; i < batched.size(); ++i) {
            EXPECT_FALSE(PendingPictures::isPending(batched[i].name)) << i;
            EXPECT_TRUE(pictureBytes(*images, batched[i].name) == expected[i])
                << "picture " << i << " on page " << batched[i].page;
        }
    }
}
