#pragma once

#include "pdfraw/ContentOperation.h"

#include <QTransform>

#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace davu {

// Reads content-stream operations with the graphics state a viewer keeps
// while drawing them: the save stack, the transformation, the text state and
// the text matrices. Callers register callbacks for the operators they act
// on and read the state from the reader inside them. A callback runs after
// the reader has applied the operator's own effect; a state operator whose
// operands are unusable is skipped, callback and all. One reader reads a
// page's content streams in turn: what one leaves in force, the next starts
// with.
class ContentStreamReader {
public:
    // The text state parameters, part of the graphics state.
    struct TextState {
        double charSpacing = 0;        // Tc
        double wordSpacing = 0;        // Tw
        double horizontalScale = 100;  // Tz, in percent
        double leading = 0;            // TL
        double rise = 0;               // Ts
        std::optional<std::string> fontName; // Tf; none when its operand is not a name
        double fontSize = 0;
        int renderMode = 0;            // Tr
        bool operator==(const TextState&) const = default;
    };

    // What q saves and Q restores.
    struct GraphicsState {
        QTransform ctm;
        TextState text;
        std::any caller; // callerState()
    };

    // What a Q with nothing saved does. Viewers ignore it; the appearance
    // scan has always read it as a return to the identity.
    enum class UnbalancedRestore { ignored, resetsTransform };

    using Callback = std::function<void(const ContentOperation&)>;

    // Saved states beyond this depth are counted but not kept: their Q
    // restores nothing, and the depth stays exact.
    static constexpr size_t maxSavedStates = 4096;

    explicit ContentStreamReader(const QTransform& base = QTransform(),
                                 UnbalancedRestore unbalanced = UnbalancedRestore::ignored);

    // The callback for these operators, in place of any set before.
    void on(std::initializer_list<const char*> operators, const Callback& callback);
    // The callback for every operator that has none of its own: for a
    // caller that acts on many operators and tells them apart itself,
    // without registering each one.
    void onOthers(const Callback& callback) { m_others = callback; }

    void read(const std::vector<ContentOperation>& operations);

    // A Form XObject's operations read where its Do stands: under `matrix`
    // (unless that makes the transformation non-finite) and with a save
    // stack of their own; the graphics state is as before afterwards. The
    // text matrices run on, as a form inside a text object leaves them.
    void readForm(const std::vector<ContentOperation>& operations, const QTransform& matrix);

    const GraphicsState& state() const { return m_state; }
    // The caller's own part of the graphics state (the colours or line
    // width it tracks, say), saved by q and restored by Q with the rest,
    // and a form's own while it is read (readForm): a caller keeps no save
    // stack of its own. A default T until set.
    template <typename T>
    T& callerState()
    {
        if (T* state = std::any_cast<T>(&m_state.caller))
            return *state;
        return m_state.caller.emplace<T>();
    }
    const QTransform& ctm() const { return m_state.ctm; }
    const QTransform& textMatrix() const { return m_textMatrix; }
    bool insideText() const { return m_insideText; }
    // Each q not yet closed by a Q, in the list being read.
    int64_t saveDepth() const { return m_depth; }
    // Of the operation being handled, in the list being read.
    size_t operationIndex() const { return m_index; }

    // Showing text moves the text matrix by the widths of the glyphs, which
    // only the caller can measure.
    void setTextMatrix(const QTransform& matrix) { m_textMatrix = matrix; }

private:
    // Applies an operator's effect on the state; false when its operands are
    // unusable.
    using Effect = bool (ContentStreamReader::*)(const ContentOperation&);
    static const std::unordered_map<std::string, Effect>& effects();

    bool save(const ContentOperation&);
    bool restore(const ContentOperation&);
    bool concatenate(const ContentOperation&);
    bool beginText(const ContentOperation&);
    bool endText(const ContentOperation&);
    bool setCharSpacing(const ContentOperation&);
    bool setWordSpacing(const ContentOperation&);
    bool setHorizontalScale(const ContentOperation&);
    bool setLeading(const ContentOperation&);
    bool setRise(const ContentOperation&);
    bool setRenderMode(const ContentOperation&);
    bool setFont(const ContentOperation&);
    bool moveLine(const ContentOperation&);
    bool setTextMatrices(const ContentOperation&);
    bool nextLine(const ContentOperation&);
    bool nextLineWithSpacing(const ContentOperation&);

    GraphicsState m_state;
    std::vector<GraphicsState> m_saved;
    int64_t m_depth = 0;
    UnbalancedRestore m_unbalanced;
    QTransform m_textMatrix;
    QTransform m_lineMatrix;
    bool m_insideText = false;
    size_t m_index = 0;
    std::unordered_map<std::string, Callback> m_callbacks;
    Callback m_others;
};

} // namespace davu
