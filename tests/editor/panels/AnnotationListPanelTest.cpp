// The annotation list: labels and grouping per kind, and a panel that follows
// the store, rebuilds only when what it shows changed and asks its owner to
// reveal a clicked annotation.
#include "editor/panels/AnnotationListPanelView.h"

#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSLabel.h"
#include "design/VexaIconView.h"

#include "model/AnnotationStore.h"
#include "model/AudioAnnotation.h"
#include "model/ChartAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/InkAnnotation.h"
#include "model/LinkAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "model/SignatureAnnotation.h"
#include "model/StickerAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "strings/Strings.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;
using AnnotationList::Group;

namespace {

template <typename K> AnyAnnotation listItem(qint64 page, const std::function<void(K&)>& fill = {})
{
    K value;
    static_cast<AnnotationBase&>(value) = AnnotationBase::fresh(page, QRectF(100, 100, 40, 40));
    if (fill)
        fill(value);
    return AnyAnnotation(value);
}

AnyAnnotation listNote(qint64 page, const QString& text)
{
    return listItem<StickyNoteAnnotation>(page, [&](StickyNoteAnnotation& n) { n.text = text; });
}

// A group's heading in the panel: its icon and the label of its title and count.
struct GroupHeading {
    QWidget* heading = nullptr;
    VexaIconView* icon = nullptr;
    QLabel* title = nullptr;
};

GroupHeading groupHeading(const AnnotationListPanelView& panel, const QString& groupTitle)
{
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        if (!label->accessibleName().startsWith(groupTitle + u' '))
            continue;
        QWidget* heading = label->parentWidget();
        for (QWidget* view : heading->findChildren<QWidget*>())
            if (auto* icon = dynamic_cast<VexaIconView*>(view))
                return {heading, icon, label};
    }
    return {};
}

} // namespace

TEST(AnnotationListEntriesTest, LabelsAndGroupsPerKind)
{
    struct Case {
        const char* name;
        AnyAnnotation annotation;
        Group group;
        QString label;
    };
    const Case cases[] = {
        {"ink", listItem<InkAnnotation>(0), Group::ink, Strings::annoInk()},
        {"signature beside ink", listItem<SignatureAnnotation>(0), Group::ink, Strings::toolSignature()},
        {"sticker with images", listItem<StickerAnnotation>(0), Group::imageStamp, Strings::toolSticker()},
        {"blank note falls back", listNote(0, QStringLiteral("  \n \r\n ")), Group::note, Strings::toolNote()},
        {"lines joined by one space", listNote(0, QStringLiteral("two\n\nwords")), Group::note,
         QStringLiteral("\u201Ctwo words\u201D")},
        {"24 characters stay whole", listNote(0, QString(24, u'a')), Group::note,
         QStringLiteral("\u201C") + QString(24, u'a') + QStringLiteral("\u201D")},
        {"25 characters are cut", listNote(0, QString(25, u'a')), Group::note,
         QStringLiteral("\u201C") + QString(24, u'a') + QStringLiteral("…\u201D")},
        {"voice 2.5 s", listItem<AudioAnnotation>(0, [](AudioAnnotation& a) { a.duration = 2.5; }), Group::media,
         Strings::format(Strings::annListAudioFmt(), 3)},
        {"voice 2.4 s", listItem<AudioAnnotation>(0, [](AudioAnnotation& a) { a.duration = 2.4; }), Group::media,
         Strings::format(Strings::annListAudioFmt(), 2)},
        {"voice of no number", listItem<AudioAnnotation>(0, [](AudioAnnotation& a) { a.duration = std::nan(""); }),
         Group::media, Strings::format(Strings::annListAudioFmt(), 0)},
        {"voice of negative length", listItem<AudioAnnotation>(0, [](AudioAnnotation& a) { a.duration = -4; }),
         Group::media, Strings::format(Strings::annListAudioFmt(), 0)},
        {"voice of a huge length", listItem<AudioAnnotation>(0, [](AudioAnnotation& a) { a.duration = 1e300; }),
         Group::media, Strings::format(Strings::annListAudioFmt(), 86400)},
        {"attachment without name", listItem<FileAttachAnnotation>(0), Group::media, Strings::toolAttach()},
        {"url link without address", listItem<LinkAnnotation>(0, [](LinkAnnotation& l) {
             l.linkType = LinkType::url;
             l.urlString = QString();
         }),
         Group::link, Strings::format(Strings::annListToPage(), 1)},
        {"long url cut to 30", listItem<LinkAnnotation>(0, [](LinkAnnotation& l) {
             l.linkType = LinkType::url;
             l.urlString = QStringLiteral("https://example.org/a/very/long/path/indeed");
         }),
         Group::link, QStringLiteral("https://example.org/a/very/lon")},
        {"untitled pie chart", listItem<ChartAnnotation>(0, [](ChartAnnotation& c) { c.spec.chartType = ChartKind::pie; }),
         Group::chart, Strings::toolChart() + QStringLiteral(" \u00B7 ") + Strings::chartKindPie()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnnotationList::groupOf(c.annotation), c.group);
        EXPECT_EQ(AnnotationList::labelOf(c.annotation), c.label);
    }
    EXPECT_FALSE(AnnotationList::groupFromRaw(11));
    EXPECT_EQ(AnnotationList::groupFromRaw(10), Group::chart);
}

TEST(AnnotationListEntriesTest, SortedByGroupThenPageThenDrawingOrder)
{
    const AnyAnnotation laterA = listNote(2, QStringLiteral("A"));
    const AnyAnnotation first = listNote(0, QStringLiteral("B"));
    const AnyAnnotation laterC = listNote(2, QStringLiteral("C"));
    const AnyAnnotation ink = listItem<InkAnnotation>(5);
    const auto entries = AnnotationList::makeEntries({laterA, first, laterC, ink});
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].id, ink.id());
    EXPECT_EQ(entries[1].id, first.id());
    EXPECT_EQ(entries[2].id, laterA.id());
    EXPECT_EQ(entries[3].id, laterC.id());
}

TEST(AnnotationListPanelTest, FollowsTheStoreAndRevealsAClickedRow)
{
    AnnotationStore store;
    AnnotationListPanelView panel;
    panel.resize(260, 500);
    panel.show();
    std::vector<QUuid> asked;
    QObject::connect(&panel, &AnnotationListPanelView::annotationChosen, [&](const QUuid& id) {
        asked.push_back(id);
        store.select(id); // what the editor's reveal does to the store
    });
    panel.setStore(&store);
    EXPECT_TRUE(panel.showsEmptyState());
    EXPECT_EQ(panel.titleText(), Strings::format(Strings::annListTitle(), 0));

    const AnyAnnotation note = listNote(0, QStringLiteral("hello"));
    const AnyAnnotation shape = listItem<ShapeAnnotation>(1);
    store.addAnnotations({note, shape});
    // A burst of changes gives one reload on the next turn.
    for (int i = 0; i < 100; ++i)
        emit store.changed();
    EXPECT_EQ(panel.rows().size(), 0u);
    const int rebuildsBefore = panel.rebuildCount();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.rebuildCount(), rebuildsBefore + 1);
    ASSERT_EQ(panel.rows().size(), 2u);
    EXPECT_FALSE(panel.showsEmptyState());
    EXPECT_EQ(panel.titleText(), Strings::format(Strings::annListTitle(), 2));
    EXPECT_EQ(panel.rows()[0]->annotationID(), shape.id()); // shapes come before notes
    EXPECT_EQ(panel.rows()[1]->pageText(), Strings::format(Strings::annListPageFmt(), 1));

    // Moving within the page changes no entry: nothing is rebuilt.
    AnyAnnotation moved = note;
    moved.base().bounds.translate(30, 30);
    store.updateAnnotation(note.id(), moved);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.rebuildCount(), rebuildsBefore + 1);

    // A click asks for the annotation; the selection marks its row and scrolls once.
    const int reveals = panel.revealCount();
    QTest::mouseClick(panel.rows()[1], Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], note.id());
    EXPECT_TRUE(panel.rows()[1]->isActive());
    EXPECT_FALSE(panel.rows()[0]->isActive());
    EXPECT_EQ(panel.revealCount(), reveals + 1);
    store.select(note.id());
    EXPECT_EQ(panel.revealCount(), reveals + 1);

    // Deleting it rebuilds; a click on a stale row still only asks by id.
    store.removeAnnotations({note.id()});
    QCoreApplication::processEvents();
    ASSERT_EQ(panel.rows().size(), 1u);
    EXPECT_EQ(panel.titleText(), Strings::format(Strings::annListTitle(), 1));
}

TEST(AnnotationListPanelTest, EmptyStateHeadingsAndRowsAsLaidOut)
{
    AnnotationStore store;
    AnnotationListPanelView panel;
    panel.resize(240, 500);
    panel.show();
    panel.setStore(&store);

    // Nothing yet: a list icon on its own tile, and the text inset 24 each side.
    std::vector<DSIconTile*> tiles;
    for (QWidget* view : panel.findChildren<QWidget*>())
        if (auto* tile = dynamic_cast<DSIconTile*>(view))
            tiles.push_back(tile);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->iconID(), QStringLiteral("ui-list"));
    EXPECT_EQ(tiles[0]->size(), QSize(52, 52));
    EXPECT_TRUE(tiles[0]->isVisible());
    DSLabel* emptyText = nullptr;
    for (QLabel* label : panel.findChildren<QLabel*>())
        if (label->text() == Strings::annListEmpty())
            emptyText = dynamic_cast<DSLabel*>(label);
    ASSERT_TRUE(emptyText);
    EXPECT_EQ(emptyText->contentsRect().width(), emptyText->parentWidget()->width() - 48);

    const QString longName = QStringLiteral("a-very-long-attachment-name-that-cannot-fit.pdf");
    store.addAnnotations({listItem<FileAttachAnnotation>(8, [&](FileAttachAnnotation& f) { f.displayName = longName; })});
    panel.reload();
    QCoreApplication::processEvents();
    ASSERT_EQ(panel.rows().size(), 1u);
    AnnotationListRow* row = panel.rows()[0];

    // A long name is cut at its tail; the page stays whole at the right edge.
    DSLabel* name = nullptr;
    DSLabel* page = nullptr;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (label->text() == longName)
            name = dynamic_cast<DSLabel*>(label);
        else if (label->text() == row->pageText())
            page = dynamic_cast<DSLabel*>(label);
    }
    ASSERT_TRUE(name && page);
    EXPECT_EQ(name->lineBreak(), DSLabel::LineBreak::truncateTail);
    EXPECT_LT(name->width(), name->naturalWidth());
    EXPECT_GE(page->width(), page->naturalWidth());
    EXPECT_EQ(page->geometry().right() + 1, row->width() - 8);

    // The group's icon stands 5 above the heading's bottom, its title with
    // its count 6 after the icon, centred on it.
    const GroupHeading media = groupHeading(panel, Strings::annListGroupMedia());
    ASSERT_TRUE(media.title);
    EXPECT_EQ(media.heading->height(), 30);
    EXPECT_EQ(media.icon->geometry().bottom() + 1, 30 - 5);
    EXPECT_EQ(media.title->x(), media.icon->geometry().right() + 1 + 6);
    EXPECT_NEAR(media.title->geometry().center().y(), media.icon->geometry().center().y(), 1);
    EXPECT_EQ(media.title->accessibleName(), Strings::annListGroupMedia() + QStringLiteral(" (1)"));
}

// A group's title too long for the panel's width wraps onto a second line,
// its count after its last word, instead of being cut; where it fits it
// keeps one line.
TEST(AnnotationListPanelTest, AGroupTitleShowsWholeAtEveryPanelWidth)
{
    AnnotationStore store;
    AnnotationListPanelView panel;
    panel.show();
    panel.setStore(&store);
    store.addAnnotations({listItem<StickerAnnotation>(0), listItem<StickerAnnotation>(1)});
    panel.reload();
    struct Case {
        int width;
        bool wraps;
    };
    for (const Case c : {Case{230, true}, Case{240, true}, Case{420, false}}) {
        SCOPED_TRACE(c.width);
        panel.resize(c.width, 500);
        QTest::qWait(20);
        const GroupHeading images = groupHeading(panel, Strings::annListGroupImage());
        ASSERT_TRUE(images.title);
        const QLabel& title = *images.title;
        EXPECT_EQ(title.accessibleName(), Strings::annListGroupImage() + QStringLiteral(" (2)"));
        QTextDocument shown;
        shown.setHtml(title.text());
        EXPECT_EQ(shown.toRawText(), Strings::annListGroupImage() + QStringLiteral("\u00A0(2)"));
        // Every line of it has room in the label, and the label in the heading.
        EXPECT_GE(title.height(), title.heightForWidth(title.width()));
        EXPECT_LE(title.geometry().right() + 1, images.heading->width() - 6);
        EXPECT_LE(title.geometry().bottom() + 1, images.heading->height());
        EXPECT_EQ(images.heading->height() > 30, c.wraps);
        EXPECT_EQ(images.icon->geometry().bottom() + 1, 30 - 5); // beside the first line
    }
}

// At the panel's narrowest, with many rows of long quoted text, every row is
// as wide as the list: the quoted text is cut, the page stays whole in view,
// and the title stays whole; narrower still, it keeps its count whole,
// cutting its word instead.
TEST(AnnotationListPanelTest, NamesGiveWayToThePageAndTheTitleToItsCount)
{
    AnnotationStore store;
    AnnotationListPanelView panel;
    panel.resize(230, 500);
    panel.show();
    panel.setStore(&store);
    std::vector<AnyAnnotation> notes;
    for (int i = 0; i < 18; ++i)
        notes.push_back(listNote(i * 7 + 1, QStringLiteral("Please check this figure again before printing")));
    store.addAnnotations(notes);
    panel.reload();
    QTest::qWait(50); // the list settles its width
    ASSERT_EQ(panel.rows().size(), 18u);
    const QWidget* viewport = panel.rows().front()->parentWidget();
    while (viewport && !viewport->objectName().contains(QStringLiteral("viewport")))
        viewport = viewport->parentWidget();
    ASSERT_TRUE(viewport);
    for (AnnotationListRow* row : panel.rows()) {
        SCOPED_TRACE(row->pageText().toStdString());
        const auto* page = row->findChildren<DSLabel*>().back();
        ASSERT_EQ(page->text(), row->pageText());
        EXPECT_EQ(page->shownText(), page->text());
        EXPECT_LE(page->mapTo(viewport, QPoint(page->width(), 0)).x(), viewport->width());
        const auto* name = row->findChildren<DSLabel*>().front();
        EXPECT_TRUE(name->shownText().endsWith(QStringLiteral("…"))) << name->shownText().toStdString();
    }

    DSLabel* title = nullptr;
    for (DSLabel* label : panel.findChildren<DSLabel*>())
        if (label->text() == panel.titleText())
            title = label;
    ASSERT_TRUE(title);
    ASSERT_EQ(title->text(), QStringLiteral("Annotations (18)"));
    // From the panel's narrowest up the title is whole, a little smaller
    // where a wide interface font needs it; only a narrower panel cuts the
    // word, at the least size.
    const qreal full = DSFont::system(15, QFont::Bold).pointSizeF();
    const qreal least = DSFont::system(13, QFont::Bold).pointSizeF();
    struct Case {
        int width;
        bool cut;
    };
    for (const Case& c : {Case{1000, false}, Case{240, false}, Case{230, false}, Case{150, true}, Case{400, false}}) {
        SCOPED_TRACE(c.width);
        panel.resize(c.width, 500);
        QTest::qWait(20);
        const QString shown = title->shownText();
        EXPECT_EQ(shown != title->text(), c.cut) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(" (18)"))) << shown.toStdString();
        const int needed = QFontMetrics(title->font()).horizontalAdvance(title->text());
        EXPECT_EQ(needed > title->contentsRect().width(), c.cut) << needed;
        EXPECT_GE(title->font().pointSizeF(), least);
        if (c.cut)
            EXPECT_EQ(title->font().pointSizeF(), least);
        if (c.width >= 400)
            EXPECT_EQ(title->font().pointSizeF(), full);
    }
}

TEST(AnnotationListPanelTest, AHiddenListWaitsUntilItIsShownAgain)
{
    AnnotationStore store;
    AnnotationListPanelView panel;
    panel.resize(260, 400);
    panel.show();
    panel.setStore(&store);
    const int rebuilds = panel.rebuildCount();

    panel.hide();
    const AnyAnnotation note = listNote(0, QStringLiteral("later"));
    store.addAnnotations({note});
    store.select(note.id());
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.rebuildCount(), rebuilds);
    EXPECT_TRUE(panel.rows().empty());

    // Shown again, the owner reloads it: the list and its selection are current.
    panel.show();
    panel.reload();
    ASSERT_EQ(panel.rows().size(), 1u);
    EXPECT_TRUE(panel.rows()[0]->isActive());
    EXPECT_EQ(panel.rebuildCount(), rebuilds + 1);
}
