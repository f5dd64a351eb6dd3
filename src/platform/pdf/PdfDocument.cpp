#include "PdfDocument.h"

#include <QFile>

#include <optional>

#include "base/PdfClearStreams.h"
#include "PdfDocumentCall.h"
#include "PdfObjectState.h"
#include "base/PdfDocumentState.h"
#include "PdfPageScan.h"
#include "PdfProtectionCopy.h"
#include "base/PdfFileSource.h"
#include "damaged/PdfDamagedFile.h"
#include "base/PdfObjectStreamPacking.h"
#include "PdfPage.h"
#include "base/PdfTreePages.h"

namespace davu {

PdfDocumentState::~PdfDocumentState()
{
    fz_context* ctx = mu::context();
    detail::pagesChanged(*this);
    detail::forgetUnreadableObjects(doc);
    detail::forgetLostTreeNodes(doc);
    pdf_drop_document(ctx, doc);
    fz_drop_buffer(ctx, source);
    password.fill('\0');
}

PdfPageState::~PdfPageState()
{
    DocLock lock(doc->mutex);
    pdf_drop_obj(mu::context(), obj);
}

namespace detail {

std::shared_ptr<PdfPageState> pageState(const std::shared_ptr<PdfDocumentState>& doc, pdf_obj* pageObj)
{
    fz_context* ctx = mu::context();
    const int num = pdf_to_num(ctx, pageObj);
    auto& slot = doc->pages[num];
    if (auto existing = slot.lock())
        return existing;
    auto state = std::make_shared<PdfPageState>();
    state->doc = doc;
    state->obj = pdf_keep_obj(ctx, pageObj);
    slot = state;
    return state;
}

} // namespace detail

namespace {

struct Opened {
    pdf_document* doc = nullptr;
    int needsPassword = 0;
    int encrypted = 0;
    int hasPageTree = 0;
    bool sectionInsideHeader = false; // readSectionNamedInsideItsHeader
};

int hasPageTree(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    return pdf_is_dict(ctx, root) && pdf_is_dict(ctx, pdf_dict_get(ctx, root, PDF_NAME(Pages)));
}

// Opens the state's bytes or file (borrowed) as a PDF. Plain C-style: runs under fz_try.
mu::Caught openPdf(fz_context* ctx, const PdfDocumentState& from, Opened& out)
{
    fz_stream* stream = nullptr;
    fz_var(stream);
    mu::Caught caught;
    fz_try(ctx)
    {
        stream = from.file ? PdfFileSource::openStream(ctx, from.file) : fz_open_buffer(ctx, from.source);
        out.doc = pdf_open_document_with_stream(ctx, stream);
        // Before the tree is looked at: it may lead to the object MuPDF
        // took for the section.
        out.sectionInsideHeader = detail::readSectionNamedInsideItsHeader(ctx, out.doc);
        // Protected as MuPDF reads it: an /Encrypt that leads to no
        // dictionary (an object that does not parse) protects nothing.
        out.encrypted = out.doc->crypt != nullptr;
        detail::readEncryptionAsStored(ctx, out.doc);
        out.needsPassword = pdf_needs_password(ctx, out.doc);
        // Without the password the catalog may be unreadable (it often sits
        // in an encrypted object stream): the tree is checked on unlock.
        if (!out.needsPassword) {
            out.hasPageTree = hasPageTree(ctx, out.doc);
            if (out.hasPageTree)
                detail::settlePageCount(ctx, out.doc);
        }
    }
    fz_always(ctx) { fz_drop_stream(ctx, stream); }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

} // namespace

namespace detail {

pdf_obj* mappedPageDictionary(fz_context* ctx, pdf_document* doc, int index)
{
    const bool mapped = doc->fwd_page_map && index >= 0 && index < doc->map_page_count && doc->fwd_page_map[index] > 0;
    return mapped ? pdf_load_object(ctx, doc, doc->fwd_page_map[index]) : nullptr;
}

void dropLookupReferences(fz_context* ctx, pdf_obj* dict, int before, int kept)
{
    for (int extra = pdf_obj_refs(ctx, dict) - before - kept; extra > 0; --extra)
        pdf_drop_obj(ctx, dict);
    pdf_drop_obj(ctx, dict);
}

namespace {

// MuPDF's load finds a page by its own walk, which gives up on a tree
// whose node lists itself or a node above it. Where the page lies past
// such a kid, it finds it in a map of that one page, put in place for the
// load. Null where MuPDF's walk finds it, or where it is no object of its
// own. Plain C-style.
int* mapOnePagePastLoop(fz_context* ctx, pdf_document* doc, int index)
{
    if (doc->fwd_page_map || doc->rev_page_map || doc->page_map_nesting != 0)
        return nullptr;
    const PdfPageWay way = pageWay(ctx, doc, index);
    if (!way.passedOverNode || !pdf_is_indirect(ctx, way.kid))
        return nullptr;
    // Only this place is mapped: a lookup of any other finds no object.
    int* map = static_cast<int*>(fz_calloc(ctx, size_t(index) + 1, sizeof(int)));
    map[index] = pdf_to_num(ctx, way.kid);
    doc->fwd_page_map = map;
    doc->map_page_count = index + 1;
    doc->page_map_nesting = 1;
    return map;
}

void dropOnePageMap(fz_context* ctx, pdf_document* doc, int* map)
{
    if (!map)
        return;
    doc->fwd_page_map = nullptr;
    doc->map_page_count = 0;
    doc->page_map_nesting = 0;
    fz_free(ctx, map);
}

// The page at `index`, through the page map where one is in place.
pdf_page* loadThroughMap(fz_context* ctx, pdf_document* doc, int index)
{
    pdf_obj* dict = mappedPageDictionary(ctx, doc, index);
    if (!dict)
        return pdf_load_page(ctx, doc, index);
    // A page still open is handed out again without a lookup.
    bool open = false;
    fz_lock(ctx, FZ_LOCK_ALLOC);
    for (const fz_page* page = doc->super.open; page && !open; page = page->next)
        open = page->chapter == 0 && page->number == index;
    fz_unlock(ctx, FZ_LOCK_ALLOC);
    const int before = pdf_obj_refs(ctx, dict);
    pdf_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
    {
        page = pdf_load_page(ctx, doc, index);
    }
    fz_always(ctx)
    {
        dropLookupReferences(ctx, dict, before, page && !open && page->obj == dict ? 1 : 0);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return page;
}

} // namespace

pdf_page* loadPageAt(fz_context* ctx, pdf_document* doc, int index)
{
    readLostNodesOnTheWayTo(ctx, doc, index);
    int* onePage = mapOnePagePastLoop(ctx, doc, index);
    if (!onePage)
        return loadThroughMap(ctx, doc, index);
    pdf_page* page = nullptr;
    fz_try(ctx)
    {
        page = loadThroughMap(ctx, doc, index);
    }
    fz_always(ctx)
    {
        dropOnePageMap(ctx, doc, onePage);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return page;
}

} // namespace detail

namespace {

PdfResult<PdfDocument> fail(PdfErrorCode code, const QString& message)
{
    return PdfResult<PdfDocument>::failure(pdfError(code, message));
}

} // namespace

PdfResult<PdfDocument> PdfDocument::openData(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return fail(PdfErrorCode::OpenFailed, QStringLiteral("empty data"));
    fz_context* ctx = mu::context();
    auto state = std::make_shared<PdfDocumentState>();
    // MuPDF reads the caller's bytes where they are, kept alive (and, being
    // implicitly shared, unchanged) by the document: several documents opened
    // from one copy (the probes' helpers) neither copy nor touch fresh memory.
    // Bytes the array does not own (a file mapping) are copied once.
    state->sourceBytes = bytes;
    if (state->sourceBytes.capacity() < state->sourceBytes.size())
        state->sourceBytes.detach();
    fz_buffer* buffer = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        buffer = fz_new_buffer_from_shared_data(
            ctx, reinterpret_cast<const unsigned char*>(state->sourceBytes.constData()), size_t(bytes.size()));
    });
    if (caught.failed())
        return PdfResult<PdfDocument>::failure(mu::toError(caught, PdfErrorCode::OpenFailed));
    state->source = buffer;

    return openState(std::move(state));
}

PdfResult<PdfDocument> PdfDocument::openState(std::shared_ptr<PdfDocumentState> state, LostObjects lost)
{
    fz_context* ctx = mu::context();
    Opened opened;
    mu::Caught caught = openPdf(ctx, *state, opened);
    state->doc = opened.doc; // dropped with the state, also on failure
    if (caught.failed())
        return PdfResult<PdfDocument>::failure(mu::toError(caught, PdfErrorCode::OpenFailed));
    // A repaired file's damaged object streams are read once, not again at
    // every reference to what they lost.
    if (opened.doc->repair_attempted)
        detail::keepUnreadableObjects(opened.doc);
    if (opened.sectionInsideHeader)
        state->damageFound = true;
    if (!opened.needsPassword && !opened.hasPageTree && lost == LostObjects::readAgain
        && detail::salvageObjects(ctx, *state) > 0) {
        mu::guarded(ctx, [&] {
            opened.hasPageTree = hasPageTree(ctx, opened.doc);
            if (opened.hasPageTree)
                detail::settlePageCount(ctx, opened.doc);
        });
    }
    if (!opened.needsPassword && !opened.hasPageTree)
        return fail(PdfErrorCode::NoDocumentRoot, QStringLiteral("no document catalog or page tree"));
    // A repaired file's table holds what other readers find in it, and
    // nodes of the page tree MuPDF gives up are read as other readers read
    // them where a lookup meets one, so that the pages come in the file's
    // order.
    if (opened.doc->repair_attempted)
        detail::completeRepairedTable(ctx, *state);
    if (!opened.needsPassword)
        detail::watchForLostTreeNodes(*state);
    state->encrypted = opened.encrypted;
    state->locked = opened.needsPassword;
    if (!state->locked)
        detail::holdClearStreams(ctx, state->doc);
    return PdfDocument(std::move(state));
}

PdfResult<PdfDocument> PdfDocument::openFile(const QString& path)
{
    return openFileReading(path, LostObjects::givenUp);
}

PdfResult<PdfDocument> PdfDocument::openFileForRepair(const QString& path)
{
    return openFileReading(path, LostObjects::readAgain);
}

PdfResult<PdfDocument> PdfDocument::openFileReading(const QString& path, LostObjects lost)
{
    // Read on demand, not whole: opening then costs the cross-reference table
    // and what the first page needs, whatever the file's size. The open file
    // keeps its bytes when a save renames a new file over its name.
    QString error;
    auto state = std::make_shared<PdfDocumentState>();
    state->file = PdfFileSource::open(path, &error);
    if (!state->file)
        return fail(PdfErrorCode::OpenFailed, error);
    if (state->file->size() == 0)
        return fail(PdfErrorCode::OpenFailed, QStringLiteral("empty file"));
    return openState(std::move(state), lost);
}

PdfResult<PdfDocument> PdfDocument::openHeldFile(int fd)
{
    QString error;
    auto state = std::make_shared<PdfDocumentState>();
    state->file = PdfFileSource::adopt(fd, &error);
    if (!state->file)
        return fail(PdfErrorCode::OpenFailed, error);
    if (state->file->size() == 0)
        return fail(PdfErrorCode::OpenFailed, QStringLiteral("empty file"));
    return openState(std::move(state));
}

PdfDocument PdfDocument::create()
{
    fz_context* ctx = mu::context();
    auto state = std::make_shared<PdfDocumentState>();
    pdf_document* doc = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] { doc = pdf_create_document(ctx); });
    if (caught.failed())
        qFatal("MuPDF cannot create a document: %s", caught.message);
    state->doc = doc;
    return PdfDocument(std::move(state));
}

bool PdfDocument::isLocked() const
{
    const detail::PdfDocumentCall call(d, detail::PdfDocumentCall::WhileLocked::allowed);
    return call && d->locked;
}

bool PdfDocument::isEncrypted() const
{
    const detail::PdfDocumentCall call(d, detail::PdfDocumentCall::WhileLocked::allowed);
    return call && d->encrypted;
}

bool PdfDocument::unlock(const QString& password)
{
    const detail::PdfDocumentCall call(d, detail::PdfDocumentCall::WhileLocked::allowed);
    if (!call)
        return false;
    if (!d->encrypted || !d->hasSource())
        return !d->locked;
    // A failed attempt leaves MuPDF's key garbled, so every attempt runs on
    // a fresh parse of the same bytes; only a good password reaches ours.
    const QByteArray utf8 = password.toUtf8();
    fz_context* ctx = mu::context();
    Opened probe;
    mu::Caught caught = openPdf(ctx, *d, probe);
    int accepted = 0;
    if (!caught.failed()) {
        const char* pw = utf8.constData();
        caught = mu::guarded(ctx, [&] { accepted = pdf_authenticate_password(ctx, probe.doc, pw); });
    }
    pdf_drop_document(ctx, probe.doc);
    if (caught.failed() || !accepted)
        return false;
    if (d->locked) {
        const char* pw = utf8.constData();
        int tree = 0;
        caught = mu::guarded(ctx, [&] {
            accepted = pdf_authenticate_password(ctx, d->doc, pw);
            if (accepted && (tree = hasPageTree(ctx, d->doc)))
                detail::settlePageCount(ctx, d->doc);
        });
        // The right password on a file without a readable page tree opens
        // nothing: it stays locked rather than showing an empty document.
        if (caught.failed() || !accepted || !tree)
            return false;
        d->locked = false;
        d->password = utf8;
        detail::holdClearStreams(ctx, d->doc);
    }
    return true;
}

int PdfDocument::pageCount() const
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return 0;
    fz_context* ctx = mu::context();
    int count = 0;
    mu::Caught caught = mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, d->doc); });
    return caught.failed() ? 0 : count;
}

PdfPage PdfDocument::page(int index) const
{
    if (index < 0)
        return {};
    const detail::PdfDocumentCall call(d);
    if (!call)
        return {};
    fz_context* ctx = mu::context();
    int num = 0;
    mu::Caught caught = mu::guarded(ctx, [&] { num = detail::pageObjectNumber(ctx, *d, index); });
    if (caught.failed())
        return {};
    if (num <= 0) {
        // A page written directly in /Kids gets an object of its own first.
        detail::PageTreeEdit edit(*d);
        pdf_obj* obj = nullptr;
        caught = mu::guarded(ctx, [&] {
            if (index < pdf_count_pages(ctx, d->doc))
                obj = detail::ownPageObject(ctx, d->doc, detail::lookupPageObject(ctx, d->doc, index));
        });
        if (caught.failed() || !obj || !pdf_is_indirect(ctx, obj))
            return {};
        num = pdf_to_num(ctx, obj);
    }
    if (num <= 0)
        return {};
    pdf_obj* ref = nullptr;
    // What the tree holds at a place whose page cannot be read (debris, a
    // font where a page was) is no page, as isReadablePage says.
    bool isPage = false;
    if (mu::guarded(ctx,
                    [&] {
                        ref = pdf_new_indirect(ctx, d->doc, num, 0);
                        isPage = detail::isPageDict(ctx, ref);
                    })
            .failed()
        || !ref || !isPage) {
        pdf_drop_obj(ctx, ref);
        return {};
    }
    PdfPage page(detail::pageState(d, ref));
    pdf_drop_obj(ctx, ref);
    return page;
}

int PdfDocument::indexOf(const PdfPage& page) const
{
    if (!d || page.isNull() || page.d->doc != d)
        return -1;
    return page.index();
}

namespace {

// A changed document read from a sound file, copied as that file with what
// changed since appended, as a save appends it: only the changed objects are
// written, where a copy written whole wrote every object of the file again.
// None where anything is in doubt (damage, a repaired or leniently read
// file, protection, objects a write took as empty): those are written
// whole, mended as a write mends them.
std::optional<PdfDocument> appendedCopy(const PdfDocument& document, PdfDocumentState& d)
{
    fz_context* ctx = mu::context();
    int sound = 0;
    mu::guarded(ctx, [&] { sound = !pdf_was_repaired(ctx, d.doc) && pdf_can_be_saved_incrementally(ctx, d.doc); });
    if (!sound || d.encrypted || d.protectedAfterOpening || d.damageFound.value_or(false) || d.treeReadLeniently
        || d.borrowed || d.repairedTableCompleted || !d.takenAsEmpty.empty() || !d.enteredBeyondRepair.empty())
        return std::nullopt;
    // The copy is the written bytes as the write's check opened them and
    // read every page of: not opened a second time.
    PdfDocument made;
    PdfWriteOptions appended;
    appended.incremental = true;
    appended.check = [&made](const PdfDocument& written) {
        made = written;
        return PdfStatus();
    };
    if (!document.writeToData(appended).ok() || made.isNull() || made.isLocked())
        return std::nullopt;
    // Read as the document reads: through its own table, nothing found
    // damaged on the way.
    const std::shared_ptr<PdfDocumentState>& copy = PdfObjectAccess::doc(made);
    const detail::PdfDocumentCall call(copy);
    if (!call || copy->doc->repair_attempted || copy->damageFound.value_or(false) || copy->treeReadLeniently)
        return std::nullopt;
    copy->objectStreams = detail::keptObjectStreams(ctx, d);
    return made;
}

} // namespace

PdfResult<PdfDocument> PdfDocument::clone() const
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.failure<PdfDocument>();
    // A file-backed document not changed since it was opened is opened
    // again over the same file, read on demand: a copy written out whole
    // held the whole file in memory for as long as the copy lived (the
    // navigator keeps one for its thumbnails). A damaged file is read again
    // the same way, repairs and lenient readings included, so it is opened
    // again too: written out, it took longer than the reading it copies.
    if (d->file && !d->source && d->file->unchanged()) {
        fz_context* ctx = mu::context();
        int unchanged = 0;
        mu::Caught caught = mu::guarded(ctx, [&] { unchanged = !pdf_has_unsaved_changes(ctx, d->doc); });
        if (!caught.failed() && unchanged) {
            auto state = std::make_shared<PdfDocumentState>();
            state->file = d->file;
            PdfResult<PdfDocument> reopened = openState(std::move(state));
            if (reopened.ok() && reopened.value().isLocked())
                reopened.value().unlock(QString::fromUtf8(d->password));
            if (reopened.ok() && !reopened.value().isLocked())
                return reopened;
        }
        // Changed since: the file again with the changes on top.
        if (!caught.failed() && !unchanged) {
            if (std::optional<PdfDocument> appended = appendedCopy(*this, *d))
                return *appended;
        }
    }
    // Written as the raw layer reads it, which costs least; its saves
    // still pack as this one's do.
    PdfWriteOptions copy;
    copy.layout = PdfLayout::Classic;
    PdfResult<QByteArray> bytes = writeToData(copy);
    if (!bytes.ok())
        return PdfResult<PdfDocument>::failure(bytes.error());
    PdfResult<PdfDocument> made = openData(bytes.value());
    if (made.ok() && made.value().isLocked())
        made.value().unlock(QString::fromUtf8(d->password));
    if (made.ok())
        made.value().d->objectStreams = detail::keptObjectStreams(mu::context(), *d);
    return made;
}

} // namespace davu
