#pragma once
// What the tests of changes a damaged file cannot take share: the user's
// copy of a damaged fixture, a pen stroke, the page of a written file that
// holds our annotation, and what a new window on a file shows.
#include "editor/SavePieces.h"
#include "model/AnnotationStore.h"
#include "model/InkAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace davu::test {

// A private copy of the fixture file, as the user's file.
inline QString userCopy(const TempEnvironment& env, const QString& fixture)
{
    const QString path = QDir(env.root()).filePath(QFileInfo(fixture).fileName());
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(fixture, path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// A pen stroke across the page's lower left, in `colour`.
inline InkAnnotation inkStroke(int page, const QString& colour = {})
{
    InkAnnotation ink;
    ink.strokes = {{QPointF(100, 100), QPointF(150, 140), QPointF(200, 120)}};
    ink.lineWidth = 3;
    static_cast<AnnotationBase&>(ink) =
        AnnotationBase::fresh(page, InkAnnotation::strokeBounds(ink.strokes, ink.lineWidth));
    if (!colour.isEmpty())
        ink.color = colour;
    return ink;
}

// The page (0-based) of the file at `path` that lists our annotation of
// model `id`; none when no page the file's reading reaches lists it.
inline std::optional<int> pageInFile(const QString& path, const QUuid& id)
{
    const PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    if (!opened.ok())
        return std::nullopt;
    const PdfDocument document = opened.value();
    for (int i = 0; i < document.pageCount(); ++i) {
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        const PdfObject annots = PdfObject::pageDictionary(page).get(u"Annots");
        for (int k = 0; k < annots.size(); ++k) {
            if (annots.at(k).get(u"VexaId").toText() == id.toString(QUuid::WithoutBraces))
                return i;
        }
    }
    return std::nullopt;
}

// The pages of the store's annotations, by model id.
inline std::map<QUuid, int> pagesInStore(const AnnotationStore& store)
{
    std::map<QUuid, int> pages;
    for (const AnyAnnotation& a : store.annotations())
        pages[a.id()] = int(a.pageIndex());
    return pages;
}

// The file opened again, as a new window opens it: what its store holds.
inline std::map<QUuid, int> reopened(const QString& path)
{
    SavePieces again;
    again.open(path);
    return pagesInStore(again.store());
}

} // namespace davu::test
