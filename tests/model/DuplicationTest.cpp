/*
 * Checks what changes when an annotation is copied, and what text and area a group of annotations
 * yields. The first test runs through the sample annotations, with and without a target page; the
 * second feeds small hand-made lists to the two group functions.
 */
#include "SampleAnnotations.h"
#include "model/AnnotationDuplicate.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

TEST(Duplication, NewIdentityDatesAndPageEverythingElseKept)
{
    // The 900 milliseconds must be dropped: the copy's dates are whole seconds.
    const QDateTime when(QDate(2025, 6, 1), QTime(8, 15, 30, 900), Qt::UTC);
    for (AnyAnnotation original : test::sampleAnnotations(2)) {
        SCOPED_TRACE(rawValue(original.annotationType()).toStdString());
        original.base().isLocked = true;
        // Without a page the copy stays on the original's page 2.
        for (std::optional<qint64> page : {std::optional<qint64>(), std::optional<qint64>(3)}) {
            const auto copy = AnnotationDuplicate::duplicate(original, page, when);
            ASSERT_TRUE(copy);
            EXPECT_NE(copy->id(), original.id());
            EXPECT_FALSE(copy->isLocked());
            EXPECT_EQ(copy->createdAt(), QDateTime(QDate(2025, 6, 1), QTime(8, 15, 30), Qt::UTC));
            EXPECT_EQ(copy->modifiedAt(), copy->createdAt());
            EXPECT_EQ(copy->pageIndex(), page.value_or(2));
            // Only the five fields that may differ are overwritten, so a change to any other
            // compared field fails.
            AnyAnnotation expected = original;
            AnnotationBase& b = expected.base();
            b.id = copy->id();
            b.isLocked = false;
            b.createdAt = b.modifiedAt = copy->createdAt();
            b.pageIndex = copy->pageIndex();
            EXPECT_EQ(*copy, expected);
        }
    }
    RedactAnnotation broken;
    // A rotation that is not a number yields no copy.
    broken.rotation = std::nan("");
    EXPECT_FALSE(AnnotationDuplicate::duplicate(broken, std::nullopt, when));
}

TEST(Duplication, PlainTextAndBoundsUnion)
{
    InkAnnotation ink;
    FreeTextAnnotation hello, b;
    hello.text = "Hello";
    b.text = "B";
    StickyNoteAnnotation emptyNote, a;
    a.text = "A";
    EXPECT_EQ(plainTextOfAnnotations({ink, hello, emptyNote}), "Hello");
    EXPECT_EQ(plainTextOfAnnotations({a, b}), "A\nB");
    EXPECT_EQ(plainTextOfAnnotations({}), "");

    RedactAnnotation r1, r2, point;
    r1.bounds = QRectF(10, 10, 20, 20);
    r2.bounds = QRectF(50, 0, 10, 10);
    point.bounds = QRectF(100, 100, 0, 0);
    EXPECT_EQ(boundsUnionOfAnnotations({}), QRectF(0, 0, 0, 0));
    EXPECT_EQ(boundsUnionOfAnnotations({r1}), QRectF(10, 10, 20, 20));
    EXPECT_EQ(boundsUnionOfAnnotations({r1, r2}), QRectF(10, 0, 50, 30));
    // The point has no area but still counts: 10 to 100 both ways gives 90 by 90, whereas
    // QRectF::united would skip a null rectangle.
    EXPECT_EQ(boundsUnionOfAnnotations({r1, point}), QRectF(10, 10, 90, 90));
}

} // namespace
