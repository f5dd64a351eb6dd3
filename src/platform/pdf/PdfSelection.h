#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include "PdfPage.h"

namespace davu {

// A run of page text: index and length in UTF-16 units of PdfPage::string().
struct PdfTextRange {
    int index = 0;
    int length = 0;
    bool operator==(const PdfTextRange&) const = default;
};

// A stretch of selected text set in one font, size and fill colour.
struct PdfTextRun {
    PdfPage page;
    PdfTextRange range;
    QString fontName; // as the file names it, subset prefix included ("ABCDEF+Family-Style")
    double fontSize = 0;
    QColor color;
};

// Selected text, on one or more pages. A value: it holds the pages it covers.
class PdfSelection {
public:
    struct Part {
        PdfPage page;
        QList<PdfTextRange> ranges;
    };

    PdfSelection() = default;
    PdfSelection(PdfPage page, QList<PdfTextRange> ranges);

    bool isEmpty() const;
    QList<PdfPage> pages() const;
    const QList<Part>& parts() const { return m_parts; }
    // The selected text; lines joined with "\n". Whitespace only counts as none.
    QString string() const;
    // Union of the selected characters' boxes on `page`, in page space.
    QRectF bounds(const PdfPage& page) const;
    // The selection cut where font, size or colour change.
    QList<PdfTextRun> runs() const;
    // One selection per text line, in order.
    QList<PdfSelection> selectionsByLine() const;
    // Adds another selection's text after this one's.
    void add(const PdfSelection& other);

private:
    QList<Part> m_parts;
};

} // namespace davu
