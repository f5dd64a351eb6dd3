// Annotations of reviewing programs that the user changes keep their
// comments: every imported kind of pdf.js's comment files, moved and saved,
// still carries its comment text, name, rich text, intent, flags, popup, the
// replies that point at it and the blend mode its appearance paints with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

#include "SavePieces.h"
#include "interchange/AppearanceBlendMode.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"
#include "support/TempEnvironment.h"
#include "strings/QStringPrinter.h"

using namespace davu;

namespace {

PdfDocument openSaved(const QString& path)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    return opened.ok() ? opened.value() : PdfDocument();
}

// An annotation as a reviewer knows it: its kind, its name and its comment.
// A caret is edited as the picture its appearance draws, and a changed one
// is written back as a stamp of that picture.
QString identity(const PdfObject& a)
{
    const QString kind = a.get(u"Subtype").toName().value_or(QString());
    return (kind == QLatin1String("Caret") ? QStringLiteral("Stamp") : kind) + QLatin1Char('|')
           + a.get(u"NM").toText().value_or(QString()) + QLatin1Char('|')
           + a.get(u"Contents").toText().value_or(QString()).left(20) + QLatin1Char('|')
           + a.get(u"RC").toText().value_or(QString()).right(40);
}

// What a change must keep of each annotation that is not a popup, by its
// identity: the comment entries, the flags, how many listed popups name it
// as their parent and whether its own /Popup is one of them, and the
// identity of the annotation it replies to.
std::map<QString, QStringList> comments(const PdfDocument& doc)
{
    std::map<QString, QStringList> out;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const PdfObject annots = PdfObject::pageDictionary(doc.page(i)).get(u"Annots");
        std::vector<PdfObject> popups;
        for (int k = 0; k < annots.size(); ++k)
            if (annots.at(k).get(u"Subtype").toName() == QStringLiteral("Popup"))
                popups.push_back(annots.at(k));
        for (int k = 0; k < annots.size(); ++k) {
            const PdfObject a = annots.at(k);
            if (a.get(u"Subtype").toName() == QStringLiteral("Popup"))
                continue;
            QStringList entries;
            for (const char16_t* key : {u"Contents", u"NM", u"RC", u"IT", u"RT", u"Subj", u"T", u"F"})
                entries << QString::fromUtf16(key) + QLatin1Char('=') + a.get(QStringView(key)).toVariant().toString();
            int named = 0;
            for (const PdfObject& popup : popups)
                named += popup.get(u"Parent").sameObject(a) ? 1 : 0;
            const PdfObject own = a.get(u"Popup");
            const bool ownListed =
                std::any_of(popups.begin(), popups.end(), [&own](const PdfObject& p) { return p.sameObject(own); });
            entries << QStringLiteral("popups=%1").arg(named)
                    << QStringLiteral("own popup listed=%1")
                           .arg(own.isNull() ? QStringLiteral("none")
                                : ownListed  ? QStringLiteral("yes")
                                             : QStringLiteral("no"));
            // The one it replies to by what it is, and whether the page lists it.
            const PdfObject replied = a.get(u"IRT");
            bool repliedListed = false;
            for (int r = 0; r < annots.size(); ++r)
                repliedListed = repliedListed || annots.at(r).sameObject(replied);
            entries << QStringLiteral("IRT=") + (replied.isNull() ? QString() : identity(replied))
                    << QStringLiteral("IRT listed=%1").arg(repliedListed);
            // How its appearance blends with the page (pdf.js's highlights multiply).
            entries << QStringLiteral("blend=")
                           + AppearanceBlendMode::pdfName(AppearanceBlendMode::readStream(a.get(u"AP").get(u"N")));
            const QString key = QStringLiteral("page %1 ").arg(i + 1) + identity(a);
            EXPECT_FALSE(out.count(key)) << key.toStdString() << " is not one annotation's";
            out[key] = entries;
        }
    }
    return out;
}

class ChangedForeignComments : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString folder = env.root() + QStringLiteral("/docs");

    void SetUp() override { QDir().mkpath(folder); }
};

} // namespace

// Every model of the file moved a little (the replies with the annotations
// they answer), saved, opened again with its sidecar and saved once more.
TEST_F(ChangedForeignComments, MovedAnnotationsKeepTheirComments)
{
    for (const char* name : {"pdfjs-comments-p1.pdf", "pdfjs-issue13447.pdf"}) {
        SCOPED_TRACE(name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/") + QLatin1String(name), path));
        const std::map<QString, QStringList> before = comments(openSaved(path));
        ASSERT_GT(before.size(), 5u);
        {
            test::SavePieces editor;
            editor.open(path);
            std::vector<AnyAnnotation> all = editor.store().annotations();
            ASSERT_FALSE(all.empty());
            for (const AnyAnnotation& model : all)
                editor.store().updateAnnotation(model.id(), translatedAnnotation(model, 3, -2));
            ASSERT_TRUE(editor.save.saveInPlaceAfterLoad());
        }
        {
            test::SavePieces editor;
            editor.open(path);
            ASSERT_TRUE(editor.save.saveInPlaceAfterLoad());
        }
        const std::map<QString, QStringList> after = comments(openSaved(path));
        for (const auto& [key, entries] : before) {
            SCOPED_TRACE(key.toStdString());
            const auto found = after.find(key);
            ASSERT_NE(found, after.end()) << [&after] {
                std::string keys;
                for (const auto& [k, v] : after)
                    keys += "\n  " + k.toStdString();
                return "written:" + keys;
            }();
            QStringList written = found->second, read = entries;
            // A note written afresh brings a popup of its own.
            if (key.contains(QLatin1String(" Text|")) && read.contains(QStringLiteral("popups=0")))
                for (QStringList* list : {&written, &read})
                    list->erase(std::remove_if(list->begin(), list->end(),
                                               [](const QString& e) {
                                                   return e.startsWith(QLatin1String("popups="))
                                                          || e.startsWith(QLatin1String("own popup"));
                                               }),
                                list->end());
            // A blend mode the original had is kept; our highlights multiply anyway.
            if (read.contains(QStringLiteral("blend=Normal")))
                written.removeIf([](const QString& e) { return e.startsWith(QLatin1String("blend=")); }),
                    read.removeAll(QStringLiteral("blend=Normal"));
            EXPECT_EQ(written, read);
        }
        EXPECT_EQ(after.size(), before.size());
        if (test::hasTool(QStringLiteral("qpdf"))) {
            const test::ToolRun check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
            EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        }
    }
}
