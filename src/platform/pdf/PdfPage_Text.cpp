/*
 * Reads a page's text with positions through MuPDF and answers questions about it: character
 * boxes, hit tests, and selections by range, rectangle, points, word or line. The first successful
 * pass through text() extracts and converts everything, then keeps the result with the page, and
 * the other methods work on that shared snapshot. A character index is a position in the string
 * and in the lists that run parallel to it. Line breaks occupy an index as well but have a null
 * box, and the searches and selections use that to recognise them.
 */
#include "base/PdfDocumentState.h"
#include "PdfPage.h"
#include "PdfSelection.h"

namespace davu {
namespace {

// Input and output of extract(). The caller has to drop `text`, even after a failure, when it may
// hold part of the page.
struct Extraction {
    PdfDocumentState* doc;
    pdf_obj* pageObj;
    fz_stext_page* text;
    fz_matrix toPageSpace;
    detail::RenderStop* stop;
};

// Structured text of the page in MuPDF's own space. Plain C-style: runs under fz_try.
mu::Caught extract(fz_context* ctx, Extraction& job)
{
    pdf_page* page = nullptr;
    fz_device* device = nullptr;
    fz_device* guard = nullptr;
    // `job` needs no fz_var: it is the caller's object, reached by reference, not a local of this
    // function.
    fz_var(page);
    fz_var(device);
    fz_var(guard);
    mu::Caught caught;
    fz_try(ctx)
    {
        page = detail::loadPage(ctx, *job.doc, job.pageObj);
        fz_rect bounds;
        fz_matrix pageCtm;
        pdf_page_transform(ctx, page, &bounds, &pageCtm);
        // The content runs with the identity matrix, so the text arrives in MuPDF's space and this
        // inverse leads back to the page's. It is set before the run, so text cut short by an
        // error can still be placed.
        job.toPageSpace = fz_invert_matrix(pageCtm);
        job.text = fz_new_stext_page(ctx, fz_bound_page(ctx, reinterpret_cast<fz_page*>(page)));
        fz_stext_options options{};
        device = fz_new_stext_device(ctx, job.text, &options);
        guard = detail::newGuardDevice(ctx, device, *job.stop);
        pdf_run_page_contents(ctx, page, guard, fz_identity, &job.stop->mupdfCookie);
        fz_close_device(ctx, guard);
    }
    fz_always(ctx)
    {
        // job.text is left out on purpose: text() still builds from it after an error.
        fz_drop_device(ctx, guard);
        fz_drop_device(ctx, device);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

QRectF pageRect(const fz_quad& q, const fz_matrix& m)
{
    // The result is an upright rectangle around the character, so slanted text gets a box larger
    // than its glyph.
    const fz_rect r = fz_transform_rect(fz_rect_from_quad(q), m);
    return QRectF(r.x0, r.y0, double(r.x1) - r.x0, double(r.y1) - r.y0);
}

// Walks the extracted text (plain struct traversal, nothing throws).
PdfPageText build(fz_stext_page* text, const fz_matrix& toPageSpace)
{
    // string, boxes, origins, lines and styles grow together, one entry per UTF-16 unit; whatever
    // is appended to one must be appended to all, or indices drift apart.
    PdfPageText out;
    int line = 0;
    for (fz_stext_block* block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* l = block->u.t.first_line; l; l = l->next) {
            // A break goes in front of a line only once there is text, and counts as part of the
            // line before it. Lines "ab" and "c" give "ab\nc" with line numbers 0, 0, 0, 1. Its
            // style of -1 refers to no entry of styleTable.
            if (!out.string.isEmpty()) {
                out.string.append(QLatin1Char('\n'));
                out.boxes.append(QRectF());
                out.origins.append(QPointF());
                out.lines.append(line - 1);
                out.styles.append(-1);
            }
            for (fz_stext_char* ch = l->first_char; ch; ch = ch->next) {
                // A code point above U+FFFF becomes two units, and the loop below gives both the
                // same box, origin, line and style.
                const QString unit = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch->c), 1);
                const QRectF box = pageRect(ch->quad, toPageSpace);
                const fz_point origin = fz_transform_point(ch->origin, toPageSpace);
                const PdfPageText::Style style{QString::fromUtf8(ch->font ? fz_font_name(mu::context(), ch->font) : ""),
                                               double(ch->size), unsigned(ch->color) & 0xFFFFFFu};
                // Each distinct style is stored once, and characters refer to it by index.
                qsizetype styleIndex = out.styleTable.indexOf(style);
                if (styleIndex < 0) {
                    styleIndex = out.styleTable.size();
                    out.styleTable.append(style);
                }
                for (QChar c : unit) {
                    out.string.append(c);
                    out.boxes.append(box);
                    out.origins.append(QPointF(origin.x, origin.y));
                    out.lines.append(line);
                    out.styles.append(int(styleIndex));
                }
            }
            // Counts lines without characters too, so the numbers can skip but never repeat for
            // different lines.
            ++line;
        }
    }
    // Whitespace alone counts as no text, and the lists are emptied along with the string.
    if (out.string.trimmed().isEmpty())
        return PdfPageText{};
    return out;
}

} // namespace

std::shared_ptr<const PdfPageText> PdfPage::text() const
{
    static const auto none = std::make_shared<const PdfPageText>();
    if (!d)
        return none;
    DocLock lock(d->doc->mutex);
    // The shared pointer keeps the snapshot alive for callers after the lock is released.
    if (d->text)
        return d->text;
    // Returned without being stored, so a later call reads the page once the document is unlocked.
    if (d->doc->locked)
        return none;
    detail::RenderStop stop;
    stop.start(nullptr, textTimeLimitMs);
    Extraction job{d->doc.get(), d->obj, nullptr, fz_identity, &stop};
    fz_context* ctx = mu::context();
    detail::InlineAppearanceGuard unchanged(ctx, d->obj);
    mu::Caught caught;
    {
        const detail::WatchedStop watched(stop);
        caught = extract(ctx, job);
    }
    // A damaged content stream still yields the text read before the
    // damage; a reading given up yields none, since what it has is not the
    // page's text.
    PdfPageText read;
    if (stop.finish() != detail::RenderStop::None)
        read.stopped = true;
    else if (job.text)
        read = build(job.text, job.toPageSpace);
    auto text = std::make_shared<const PdfPageText>(std::move(read));
    // build() has copied what it needs into Qt types, so MuPDF's structure can go.
    fz_drop_stext_page(ctx, job.text);
    (void)caught;
    // A reading that was given up is stored as well: later calls report it as stopped and do not
    // try again.
    d->text = text;
    return text;
}

QString PdfPage::string() const
{
    return text()->string;
}

bool PdfPage::textStopped() const
{
    return text()->stopped;
}

int PdfPage::numberOfCharacters() const
{
    // Counts UTF-16 units, line breaks included, to match the indices used elsewhere.
    return int(text()->string.size());
}

QRectF PdfPage::characterBounds(int index) const
{
    auto t = text();
    // An index out of range gives the same null rectangle as a line break.
    return index >= 0 && index < t->boxes.size() ? t->boxes[index] : QRectF();
}

QPointF PdfPage::characterOrigin(int index) const
{
    auto t = text();
    return index >= 0 && index < t->origins.size() ? t->origins[index] : QPointF();
}

// Gives the first character whose box contains the point, else the nearest one, or -1 when the
// page has no boxes.
int PdfPage::characterIndexAt(const QPointF& point) const
{
    auto t = text();
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < t->boxes.size(); ++i) {
        const QRectF& box = t->boxes[i];
        if (box.isNull())
            continue;
        if (box.contains(point))
            return i;
        // Each gap is 0 while the point lies within the box's span in that direction. A character
        // 30 to the side on the same level scores 30 and beats one 10 above or below, which scores
        // 4 * 10 = 40.
        const double dx = std::max({box.left() - point.x(), 0.0, point.x() - box.right()});
        const double dy = std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
        // Lines matter more than columns: a point beside a line picks from that line.
        const double distance = dx + 4 * dy;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

PdfSelection PdfPage::selection(int index, int length) const
{
    const int size = numberOfCharacters();
    // The range is cut to the text, not shifted into it: index -2 with length 5 selects units 0 to
    // 2. A negative length selects nothing.
    const int from = std::clamp(index, 0, size);
    const int to = std::clamp(index + std::max(0, length), from, size);
    if (to <= from)
        return {};
    return PdfSelection(*this, {PdfTextRange{from, to - from}});
}

PdfSelection PdfPage::selection(const QRectF& rect) const
{
    auto t = text();
    const QRectF area = rect.normalized();
    QList<PdfTextRange> ranges;
    // A character belongs if its centre is inside. With "ab\ncd" fully covered, c at index 3
    // follows a range ending at 2 with only the break between, so the range grows over the break.
    // If b is outside, the range ends at 1 and c starts a new one.
    for (int i = 0; i < t->boxes.size(); ++i) {
        const QRectF& box = t->boxes[i];
        if (box.isNull() || !area.contains(box.center()))
            continue;
        // Characters of one run, and the line break between two selected lines, join up.
        if (!ranges.isEmpty() && ranges.last().index + ranges.last().length >= i - 1
            && (ranges.last().index + ranges.last().length == i || t->boxes[i - 1].isNull()))
            ranges.last().length = i + 1 - ranges.last().index;
        else
            ranges.append({i, 1});
    }
    if (ranges.isEmpty())
        return {};
    return PdfSelection(*this, ranges);
}

PdfSelection PdfPage::selection(const QPointF& from, const QPointF& to) const
{
    const int a = characterIndexAt(from);
    const int b = characterIndexAt(to);
    if (a < 0 || b < 0)
        return {};
    // Both end characters are included, in either order: hits 7 and 4 select four units from 4.
    return selection(std::min(a, b), std::abs(a - b) + 1);
}

namespace {
bool isWordUnit(QChar c)
{
    // Half of a surrogate pair cannot be classified alone, so both halves count as word units and
    // a pair is not split. Marks keep combining accents with their letter.
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_') || c.isSurrogate();
}
} // namespace

PdfSelection PdfPage::wordSelection(int index) const
{
    auto t = text();
    const int size = int(t->string.size());
    if (index < 0 || index >= size || t->boxes[index].isNull() || t->string[index].isSpace())
        return {};
    if (!isWordUnit(t->string[index]))
        return selection(index, 1);
    int from = index, to = index + 1;
    // The line test keeps a word from running on into a neighbouring line.
    while (from > 0 && t->lines[from - 1] == t->lines[index] && isWordUnit(t->string[from - 1]))
        --from;
    while (to < size && t->lines[to] == t->lines[index] && isWordUnit(t->string[to]))
        ++to;
    return selection(from, to - from);
}

PdfSelection PdfPage::lineSelection(int index) const
{
    auto t = text();
    const int size = int(t->string.size());
    if (index < 0 || index >= size || t->boxes[index].isNull())
        return {};
    const int line = t->lines[index];
    int from = index, to = index + 1;
    // The null box test matters going forward: the break after a line carries that line's number
    // and would otherwise be selected with it.
    while (from > 0 && t->lines[from - 1] == line && !t->boxes[from - 1].isNull())
        --from;
    while (to < size && t->lines[to] == line && !t->boxes[to].isNull())
        ++to;
    return selection(from, to - from);
}

} // namespace davu
