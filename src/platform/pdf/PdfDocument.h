#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QVariantMap>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "PdfAnnotation.h"
#include "base/PdfError.h"
#include "PdfObject.h"
#include "PdfOutlineItem.h"

namespace davu {

class PdfPage;
class PdfPageSource;
class PdfSelection;
struct PdfDocumentState;
namespace detail {
struct PdfPageScan;
}

// What a page view needs of a page before drawing it.
struct PdfPageFrame {
    QRectF cropBox; // as PdfPage::cropBox()
    int rotation = 0;
    bool operator==(const PdfPageFrame&) const = default;
};

struct PdfFindOptions {
    bool caseInsensitive = true;
    bool diacriticInsensitive = false; // "e" also finds "é"
};

enum class PdfEncryption {
    Keep,   // an encrypted document stays encrypted as it was; a plain one stays plain
    Aes256, // user and owner passwords, all permissions
    None,   // written without encryption, also when the document was opened encrypted
};

// How the objects of a written file are laid out.
enum class PdfLayout {
    // In object streams (as pdfTeX and qpdf write them) when the document's
    // file, or one it was made from, kept them; else each on its own: what a
    // file handed to the user gets.
    LikeSource,
    // Each object on its own, indexed by a classic cross-reference table:
    // what our raw PDF layer reads (it reads no object streams).
    Classic,
    // In object streams whatever the source did: for outputs made to be small.
    Compact,
};

class PdfDocument;

// What a write that is not appended to the document's file does about a
// page nothing of it can be read: such a page can only be written empty.
enum class PdfLostPages {
    writtenEmpty, // an empty page in its place, so the pages after it keep their numbers (PdfWritten::emptiedPages)
    refused,      // the write fails (PagesUnreadable, naming them in PdfError::pages); nothing is written
};

struct PdfWriteOptions {
    PdfEncryption encryption = PdfEncryption::Keep;
    QString userPassword;
    QString ownerPassword;
    // Append only what changed to the bytes the document was opened from,
    // which stay as they are.
    bool incremental = false;
    // Objects keep their numbers and are each written on their own (no
    // collecting, no renumbering), so that a decrypted copy names every
    // object as the protected file does.
    bool keepObjectNumbers = false;
    PdfLayout layout = PdfLayout::LikeSource;
    // The caller is done with the document: nothing uses a handle into it
    // after this write. A new document (not opened from a file or bytes)
    // may then be renumbered in place as it is written once, where it would
    // otherwise be snapshotted and written again from the snapshot.
    bool lastUse = false;
    // How many pages the written file must hold, every one readable; -1: as
    // many as the document shows when it is written.
    int expectedPages = -1;
    // Checked as well on the written file, opened once (and unlocked as the
    // document is) before it is kept, before its pages are counted; its
    // failure is the write's.
    std::function<PdfStatus(const PdfDocument& written)> check;
    // The SHA-256 of the written file (PdfWritten::sha256), taken while it
    // is written.
    bool digest = false;
    PdfLostPages lostPages = PdfLostPages::writtenEmpty;
    // writeToFile: asked last, once the written file is checked and on the
    // disk, just before it replaces the target. False stops the write
    // (Aborted) and leaves the target as it was: a Cancel that comes in time.
    std::function<bool()> mayPublish;
    // writeToFile: asked as the file's bytes are written; true stops the
    // write there (Aborted), the target left as it was: a Cancel that comes
    // while the file is written stops the writing too.
    std::function<bool()> stop;
};

// What a write to a file made.
struct PdfWritten {
    QString sha256;          // when asked for: 64 lower-case hexadecimal digits
    bool packed = false;     // its objects are in object streams
    QList<int> emptiedPages; // the pages (0-based) written empty: nothing of them could be read
    // The other pages written without an object they use (their resources,
    // a font, their contents) that nothing could read.
    QList<int> partialPages;
    // Its changes were appended to the bytes of a damaged file, which stay
    // as they were: every page the user did not change reads as before.
    bool appended = false;
    // Nothing was appended: the damaged file at the path, the document's
    // own, was left as it was, bytes and times.
    bool leftAlone = false;
};

// One entry of the document's /EmbeddedFiles name tree.
struct PdfNamedFile {
    QString name;       // the key, as text
    PdfObject fileSpec; // the file specification it names
};

// A page of one of several documents, for PdfDocument::assemble.
struct PdfPagePick {
    int document = 0; // index into the sources
    int page = 0;
    bool operator==(const PdfPagePick&) const = default;
};

// A page of a document rearranged from pages of others (PdfDocument::arrange).
struct PdfArrangedPage {
    int document = 0; // index into the sources
    int page = 0;
    // A page that comes more than once is carried by one of its picks: what
    // leads to the page (outline, links, named destinations, the form) leads
    // to that one. The others say `again`: each is a page of its own with
    // annotations of its own, sharing contents, fonts and pictures with it.
    bool again = false;
    // Annotations of the page's document that no page lists (taken off this
    // page), copied along with it: their copies are on no page, and lead to
    // this one as the originals led to theirs, popups and replies included.
    QList<PdfAnnotation> offPage;
};

struct PdfArrangement;
struct PdfInPlaceArrangement;
struct PdfPlacedPage;
struct PdfFilePart;

// A PDF document. A handle: copies share the document, and equality is
// identity. All calls are serialised per document, so any thread may use it,
// one at a time; for parallel work give each thread its own clone().
class PdfDocument {
public:
    PdfDocument() = default; // a null handle

    static PdfResult<PdfDocument> openFile(const QString& path);
    static PdfResult<PdfDocument> openData(const QByteArray& bytes);
    // The file open as `fd` (a copy of the descriptor is kept), never opened
    // again by name: how a file a writer of its own wrote is checked.
    static PdfResult<PdfDocument> openHeldFile(int fd);
    // As openFile, for repair: where MuPDF cannot read the catalog or the
    // page tree, the objects its reading lost are read again leniently
    // before the file is given up (what the repair would do next).
    static PdfResult<PdfDocument> openFileForRepair(const QString& path);
    // A new document with no pages.
    static PdfDocument create();

    bool isNull() const { return !d; }
    bool operator==(const PdfDocument& other) const { return d == other.d; }

    // Locked only while a non-empty user password has not been given.
    bool isLocked() const;
    // True for a file opened encrypted, also after unlocking.
    bool isEncrypted() const;
    // Accepts the user or the owner password exactly as typed.
    bool unlock(const QString& password);
    // Unlocks with the password that unlocked `other` (a document this one
    // was written from), which the caller need not know. True when unlocked.
    bool unlockLike(const PdfDocument& other);

    // 0 while locked.
    int pageCount() const;
    // A null page when out of range, locked, or where no page can be read
    // (isReadablePage); a page's index() is the place it was asked for (the
    // first one, for a page object the tree lists twice). The same page
    // gives equal handles.
    PdfPage page(int index) const;
    // Every page in order, as page(i) gives it, found in one walk over the
    // page tree (page(i) walks from the root each time). Empty while locked.
    QList<PdfPage> pages() const;
    // -1 when the page is not (or no longer) in this document.
    int indexOf(const PdfPage& page) const;
    // Crop box and rotation of every page in order, read in one pass over
    // the page tree without loading any page (page(i) one by one walks the
    // tree from its root each time). Empty while locked.
    QList<PdfPageFrame> pageFrames() const;
    // Indices, in order, of the pages whose /Annots array has any entry, read
    // in one pass over the page tree without loading any page: walks over
    // annotations skip the rest, which hold none. Empty while locked.
    QList<int> pagesWithAnnotations() const;

    // Copies `page` from any open document (this one included) to `index`
    // (pageCount() appends), as insertPageCopies copies it, turned
    // `extraRotation` degrees further (a multiple of 90).
    PdfResult<PdfPage> insertPageCopy(const PdfPage& page, int index, int extraRotation = 0);
    // Copies pages[k] to indexes[k] for k = 0, 1, … in turn (each index
    // counts the pages inserted before it), as withPages copies a page:
    // every entry the page carries (its annotations, actions, tab order,
    // transition, structure), what pages of one document share (fonts,
    // pictures, drawn forms) copied once for all of them. Their widgets
    // leave their fields behind, and links to pages not copied, or to named
    // destinations this document lacks, lose their target. A page listed
    // again is a page of its own with annotations of its own, sharing
    // contents and resources with its first copy. The sources stay unchanged.
    PdfStatus insertPageCopies(const QList<PdfPage>& pages, const QList<int>& indexes);
    // A page that shows the image and nothing else; its media box is
    // `sizeInPoints` at (0, 0) (the pixel count when empty). Encoded JPEG
    // data is embedded as it is.
    PdfResult<PdfPage> insertImagePage(const QByteArray& encodedImage, const QSizeF& sizeInPoints, int index);
    PdfResult<PdfPage> insertImagePage(const QImage& image, const QSizeF& sizeInPoints, int index);
    // A new empty page with `mediaBox` (page space, any origin) at `index`.
    PdfResult<PdfPage> insertBlankPage(const QRectF& mediaBox, int index);
    PdfStatus removePage(int index);
    PdfStatus exchangePages(int first, int second);

    // Indices of the pages the page tree counts but that cannot be read: a
    // damaged page object, a tree that loops or ends early. Empty while locked.
    QList<int> unreadablePages() const;
    // Whether the document's file is damaged: MuPDF had to repair it, or an
    // object or page the document reaches cannot be read. Writes that keep
    // its protection and layout then append to the file (PdfWritten::appended),
    // and what changes in it should change as little of the file as it can.
    // The first answer may read every object the trailer reaches.
    bool isDamaged() const;
    // Whether every stream the document's file stores ends where its
    // /Length says ("endstream" follows): a reader that takes the lengths
    // as given then reads the file's streams as the document does. Reads
    // every object of the file.
    bool storesStreamsByTheirLength() const;
    // Whether unreadablePages() would leave the page at `index` out, asked of
    // that page alone: nothing else of the tree is read.
    bool isReadablePage(int index) const;
    // For repairing a damaged file, when some pages cannot be read: their
    // places go, in order, to page objects the tree no longer reaches (a
    // damaged /Kids entry, a /Count too small), in the order of their
    // numbers; places still left get an empty page the size of the page
    // before (of the first page for a first). Pages a /Count too large claims, beyond the places the tree
    // has, are dropped (pageCount() falls). The tree becomes one node.
    // Returns the indices of the empty pages; nothing when every page could
    // be read or while locked.
    QList<int> mendPageTree();
    // A new document of the pages at `order` (each at most once), carrying
    // what the document carries: annotations, form fields with the widgets
    // that stay, links, outline entries, named destinations and the open
    // action re-pointed to the copied pages (dropped where their page stays
    // behind), page labels as the pages were labelled, names and
    // attachments, XMP, language, viewer preferences and the Info
    // dictionary. Shared resources are copied once. Fails for a page that
    // cannot be read (PagesUnreadable, naming the positions in `order` in
    // PdfError::pages) or is repeated (PageOutOfRange).
    PdfResult<PdfDocument> withPages(const QList<int>& order) const;
    // A new document of pages of `sources` in `order`: annotations, form
    // fields with their widgets, links, outline entries and named
    // destinations whose target page is copied, page labels as each source
    // labelled its pages; the sources' outlines one after another. A
    // top-level field or a named destination whose name an earlier source
    // took is renamed "name+1" (the next free number), and the source's
    // links and outline entries follow, so that each stays its own.
    // Resources shared within a source are copied once. Fails as withPages
    // does.
    static PdfResult<PdfDocument> assemble(const QList<PdfDocument>& sources, const QList<PdfPagePick>& order);
    // A new document of pages of `sources` at `order`, for rearranging
    // sources[0]: its pages come with what it carries, as withPages carries
    // it; pages of the other sources come alone, as insertPageCopies copies
    // them. Every page picked is carried by exactly one pick that does not
    // say `again`. An off-page annotation of another document than its
    // page's is not copied. Fails as withPages does.
    static PdfResult<PdfArrangement> arrange(const QList<PdfDocument>& sources, const QList<PdfArrangedPage>& order);
    // For a document whose writes append to its file (isDamaged): the
    // same file opened again, holding every change made in this document
    // (which stays as it is), with its page tree changed in place to hold
    // the pages of `order`. A page left out is taken out of its parent's
    // /Kids, a moved one taken out and put in at its new place (what it
    // inherited at the old place and the new one would give otherwise
    // made its own), a copy made as a new object and put in; every /Count
    // above a change is corrected; pages turn as they say. Nothing else of
    // the file changes: the objects keep their numbers (the same
    // annotations are counterpart()s there), links and the outline keep
    // leading to the pages they named, and page labels change only where a
    // page would otherwise show another label. So every page the change
    // does not touch reads as before for every reader, and the write
    // appends the changed nodes and the new pages alone (every node, where
    // some reader reads the file's tree apart and the document's reading
    // of it can be written whole). A page the document cannot read stays
    // as the file holds it. Fails, changing nothing, where that cannot be
    // done soundly (damaged/PdfDamagedFile.h): a node to change reads as a damaged
    // one, or a page nothing can read would have to go, move or turn where
    // the damage keeps it, naming the pages in the way (NotInPlace,
    // PagesUnreadable).
    PdfResult<PdfInPlaceArrangement> arrangedInPlace(const QList<PdfPlacedPage>& order) const;
    // For a damaged document whose writes append to its file: the file
    // opened again with its root node listing the pages at `indexes` alone,
    // in that order, over the page objects as the file holds them, each
    // given what it inherited in the file's tree. A page this document
    // cannot read goes in where the node listing it holds, in its bytes,
    // a page that names that node as its parent (other readers read such
    // a /Kids where MuPDF reads debris); a place where no page stands for
    // any reader (a /Count past the kids) is left out. Fails, naming the
    // pages (PagesUnreadable), where what readers read at a page cannot be
    // told.
    PdfResult<PdfFilePart> partOfFile(const QList<int>& indexes) const;
    // This document's annotation with the object number `annotation` has in
    // its own document, for documents over the same file that number their
    // objects alike (arrangedInPlace): null when there is none.
    PdfAnnotation counterpart(const PdfAnnotation& annotation) const;
    // Labels the pages as `from` labels its own: page i as page origins[i]
    // of `from`, and a page whose origin is -1 (one `from` does not hold)
    // as the numbering of the page before it goes on (the next number in
    // its style and prefix; 1 in decimal for a first page). Nothing changes
    // when `from` has no page labels. Fails (InvalidArgument) unless there
    // is one origin per page.
    PdfStatus labelPagesLike(const PdfDocument& from, const QList<int>& origins);

    // Takes out of the form every widget that no page lists, every field
    // left without widgets or kids by that, and so on up; a field that still
    // has a widget on a page stays, and so does one that never had any.
    PdfStatus dropFieldsWithoutWidgets();

    // "1.7" and so on.
    QString version() const;
    // What the document's encryption permits; always true for a document
    // that is not encrypted.
    bool allowsPrinting() const;
    bool allowsCopying() const;

    // The Info dictionary: "Title", "Author", "Subject", "Keywords",
    // "Creator", "Producer" as text, "CreationDate" and "ModDate" as QDateTime.
    QVariantMap attributes() const;
    // Replaces the Info dictionary. Empty texts are stored as empty strings,
    // a QStringList for "Keywords" is joined with ", ", an empty map clears all.
    // The document's XMP metadata, when it has any, is made to say the same:
    // its title, author, subject, keywords, creator, producer and dates are
    // these (see PdfXmpInfo.h), the rest of it stays; XMP that cannot be
    // read as such is taken out.
    PdfStatus setAttributes(const QVariantMap& attributes);

    // Top-level outline entries; nothing when the document has no outline.
    std::optional<QList<PdfOutlineItem>> outline() const;
    // Replaces the outline (nothing removes it). Destinations are written as
    // /A GoTo actions with /XYZ points; labels as PDF text strings.
    PdfStatus setOutline(const std::optional<QList<PdfOutlineItem>>& items);

    // Every occurrence in page text, in page and reading order.
    QList<PdfSelection> findString(const QString& text, const PdfFindOptions& options = {}) const;

    // Every write goes one way: the document (never changed by it) is
    // written once, whole or as an appended update, laid out and protected
    // as `options` ask; damage is mended in a private copy of its own, never
    // in the document. The written file is then opened once and checked: it
    // holds the pages it must, opens as the document does with the
    // protection kept, and passes `options.check`; else the write fails and
    // nothing is kept. Nothing decrypted reaches a disk for a protected
    // document: what a write makes on the way is kept in memory.

    // The file made in memory; neither put in a file nor read back. What
    // the write made of the pages goes into `made`, when given.
    PdfResult<QByteArray> writeToData(const PdfWriteOptions& options = {}, PdfWritten* made = nullptr) const;
    // Replaces the file at `path` (a symbolic link's file) once the written
    // file is checked and on the disk, keeping its mode and creation time (a
    // new file gets the mode of the user's umask): written in its folder
    // into a file without a name where the file system allows
    // (SaveScratchFile.h), then linked or renamed over it, so a failure
    // leaves the old file. What killed saves left goes first.
    PdfResult<PdfWritten> writeToFile(const QString& path, const PdfWriteOptions& options = {}) const;
    // Written straight into `path` (created or emptied, mode 0600), neither
    // put on the disk nor renamed: for a private file nobody sees until it
    // is published. A failure leaves it empty.
    PdfResult<PdfWritten> writeToPrivateFile(const QString& path, const PdfWriteOptions& options = {}) const;
    // This document was made from `source` (pages drawn or pictured from
    // it, an edited copy of it): written with PdfLayout::LikeSource, it is
    // laid out as `source`'s file is.
    void takeLayoutOf(const PdfDocument& source);

    // The file the document was opened from, read whole as it was then,
    // in order, each chunk handed to `sink`; its SHA-256 in lower-case
    // hexadecimal. Thread-safe: the file is read outside the document's
    // lock, so a large one can be read off the UI thread while the
    // document is used. Read so while nothing wrote into the file, its
    // bytes are kept in mind (as their digest), so that the document can
    // still be written after another program appended to the file
    // (proveFileUnchanged). None for a document without a file of its own,
    // or where the file could not be read whole or was written meanwhile.
    std::optional<QString> readOwnFile(const std::function<void(QByteArrayView)>& sink = {}) const;
    // Whether every file the document reads from (its own, and those its
    // pages were copied from) still holds, at its start, every byte it held
    // when it was opened, as far as is known without reading it: nothing
    // wrote into it since, or proveFileUnchanged() found those bytes there
    // since it was last written. A write refuses a document whose files do
    // not (PdfErrorCode::SourceChanged): what it has not read yet would be
    // another file's bytes.
    bool fileUnchanged() const;
    // The same, found out where it is not known: each file written into
    // since (another program appended its own update, say) is read again
    // from its start and compared with what readOwnFile() read; where those
    // bytes all stand, the document goes on reading them, and nothing
    // appended after them. False where some file no longer starts with them
    // (another program rewrote it while it was open) or was never read
    // whole. Reads whole files: not on the UI thread for a large one.
    bool proveFileUnchanged() const;

    // Sets each numbered object (stream data included) to what it is in
    // `plainPdf`, an unprotected PDF that numbers its objects as this one
    // does (a copy written with keepObjectNumbers, then appended to); a
    // protected document protects them with its own keys when written.
    PdfStatus replaceObjects(const QByteArray& plainPdf, const QList<int>& numbers);

    // The catalog's /EmbeddedFiles name tree read flat, every level of
    // /Kids followed (at most 32 deep, each node once), in tree order.
    QList<PdfNamedFile> embeddedFiles() const;
    // The catalog's name dictionary made to list exactly `files` as its
    // /EmbeddedFiles tree: one node, keys in order of their bytes (UTF-16BE);
    // the dictionary's other trees stay. The file specifications must be
    // objects of this document. Returns the catalog's previous /Names entry
    // (null when there was none), which restoreNameDictionary puts back:
    // the previous dictionary itself is left untouched.
    PdfResult<PdfObject> replaceEmbeddedFiles(const QList<PdfNamedFile>& files);
    PdfStatus restoreNameDictionary(const PdfObject& previous);

    // Takes over `other`'s protection (its encryption dictionary, file
    // identifier and the key its password opened): written with
    // PdfEncryption::Keep, this document then opens with the same user and
    // owner passwords and grants the same permissions, though neither
    // password need be known. For a document built from a protected one.
    // Nothing changes when `other` is not encrypted; fails while `other` is
    // locked or when this document is encrypted already.
    PdfStatus protectLike(const PdfDocument& other);
    // Encrypted with a user password: it opened locked, or took over the
    // protection of one that did (false for a file that only restricts).
    bool asksForPassword() const;
    // Both encrypted with equal encryption dictionaries: the same method,
    // revision, permissions and passwords. Readable while locked.
    bool hasProtectionOf(const PdfDocument& other) const;

    // An independent document with the same content (and the same unlock
    // state), for use on another thread.
    PdfResult<PdfDocument> clone() const;
    // An independent document: this one's file read again as Repair reads
    // it, what MuPDF's reading gave up (a page, its contents) read again
    // leniently from the file's bytes. Fails for a document changed since
    // it was opened, or without a file or bytes of its own.
    PdfResult<PdfDocument> readAgainAsRepairReads() const;

private:
    friend class PdfPage;
    friend class PdfAnnotation;
    friend struct PdfObjectAccess;
    friend class PdfAnnotationRenderScope;
    friend class PdfPageSource;
    explicit PdfDocument(std::shared_ptr<PdfDocumentState> state) : d(std::move(state)) {}
    enum class LostObjects { givenUp, readAgain };
    static PdfResult<PdfDocument> openState(std::shared_ptr<PdfDocumentState> state,
                                            LostObjects lost = LostObjects::givenUp);
    static PdfResult<PdfDocument> openFileReading(const QString& path, LostObjects lost);
    // What opening a document's file again takes, read under its lock: its
    // source, password and how it read the file (repaired, a tree read
    // leniently).
    struct ReadingAgain {
        std::shared_ptr<PdfDocumentState> state;
        QByteArray password;
        bool repaired = false;
        bool lenient = false;
    };
    static ReadingAgain readingAgainOf(const PdfDocumentState& document);
    // This document's file opened again and read as this document reads
    // it, for a write that changes the file's own objects.
    PdfResult<PdfDocument> openedAgainAsRead(const ReadingAgain& again) const;
    // `scan`, when given, is the first source's pages read beforehand.
    static PdfResult<PdfDocument> buildFromPages(const QList<PdfDocument>& sources, const QList<PdfPagePick>& order,
                                                 bool carryCatalog, const detail::PdfPageScan* scan = nullptr);
    std::shared_ptr<PdfDocumentState> d;
};

// What PdfDocument::arrange makes: the document, and per page the copies
// of its off-page annotations in their order (a null handle for one not
// copied).
struct PdfArrangement {
    PdfDocument document;
    QList<QList<PdfAnnotation>> offPage;
};

// A page of a document rearranged in place (PdfDocument::arrangedInPlace).
struct PdfPlacedPage {
    // The index of a page of the document, kept where its page tree holds
    // it or moved; -1 for a copy of page `page` of `from`.
    int kept = -1;
    // For a copy: any open document (the rearranged one included) and the
    // index of its page copied in as a new page, as insertPageCopies copies it.
    PdfDocument from;
    int page = -1;
    // Annotations of `from` that no page lists, copied along with the page
    // (as PdfArrangedPage::offPage).
    QList<PdfAnnotation> offPage;
    // Degrees (a multiple of 90) the page turns further.
    int extraRotation = 0;
};

// What PdfDocument::arrangedInPlace makes: the document, and per page the
// copies of its off-page annotations in their order (a null handle for one
// not copied; none for a page kept).
struct PdfInPlaceArrangement {
    PdfDocument document;
    QList<QList<PdfAnnotation>> offPage;
};

// What PdfDocument::partOfFile makes: the document (null where no page
// stands at any of the places), the indexes of the pages it holds that the
// source could not read, and the places left out.
struct PdfFilePart {
    PdfDocument document;
    QList<int> carried;
    QList<int> leftOut;
};

} // namespace davu
