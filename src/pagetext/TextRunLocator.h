#pragma once

#include "pagetext/PDFFontMetrics.h"
#include "pdfraw/ContentOperation.h"
#include "pdfraw/ContentStreamReader.h"

#include <QByteArray>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace davu {

// A page's content or one Form XObject it draws, tokenized, with its fonts
// measured and the forms it draws as children.
struct LocatableStream {
    QStringList path; // XObject names from the page content; empty for the page
    QByteArray data;
    std::vector<ContentOperation> operations;
    std::map<QString, PDFFontMetrics> fonts;
    QTransform matrix; // the form's /Matrix; identity for the page
    std::map<QString, std::shared_ptr<LocatableStream>> children;
};

enum class ShowOpKindTag { plain, nextLine, nextLineWithSpacing };

struct ShowOpKind {
    ShowOpKindTag tag = ShowOpKindTag::plain;
    double aw = 0; // nextLineWithSpacing only
    double ac = 0;
    bool operator==(const ShowOpKind&) const = default;
};

struct LocatedGlyph {
    QByteArray bytes;   // the code's bytes as they stand in the string
    int64_t code = -1;  // -1 for the unmeasured placeholder
    double widthGlyphSpace = 0;
    bool isSpaceForTw = false;
    std::optional<QRectF> rect; // page space; none when the glyph has no position
    bool operator==(const LocatedGlyph&) const = default;
};

// A glyph, or a TJ number as written (thousandths of text space).
using ShowItem = std::variant<LocatedGlyph, double>;

struct LocatedShowOp {
    int opIndex = 0;
    ContentOperation::Range range;
    ShowOpKind kind;
    std::vector<ShowItem> items;
    double fontSize = 0;
    double charSpacing = 0;
    double wordSpacing = 0;
    bool fontSupported = false;
    // Shown in a render mode that paints nothing (an invisible text layer, a clip).
    bool invisible = false;
};

struct LocatedRecord {
    QStringList path;
    LocatedShowOp op;
};

// Places every glyph the content shows, on the state the content-stream
// reader keeps; the glyph widths are measured here.
class TextRunLocator {
public:
    // The graphics state a show operator is placed with.
    using GState = ContentStreamReader::GraphicsState;

    // Records in drawing order, a child's placed where its Do stands.
    static std::vector<LocatedRecord> locate(const LocatableStream& stream, const QTransform& base);

    // Glyph items of one show string; moves the text matrix.
    static std::vector<ShowItem> decodeShowString(const QByteArray& bytes, const GState& gs,
                                                  const std::map<QString, PDFFontMetrics>& fonts,
                                                  QTransform& textMatrix);
};

} // namespace davu
