/*
 * Replays parsed operators while tracking the graphics and text state, so that callbacks run with
 * the state in force at their operator. Each operator first runs its handler from the shared
 * table, if it has one, then goes to the callback registered for its name or else to the
 * catch-all. A handler that returns false found unusable operands: the state stays as it was and
 * the operator reaches no callback. q and Q work on a stack that a form gets afresh, while the two
 * text matrices live outside that stack.
 */
#include "pdfraw/ContentStreamReader.h"

#include <cmath>

namespace davu {

namespace {

std::optional<QTransform> lastMatrix(const ContentOperation& op)
{
    const auto v = op.lastNumbers(6);
    if (!v)
        return std::nullopt;
    return QTransform((*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4], (*v)[5]);
}

// Finite factors can still multiply to infinity, so products are tested before they become the
// current transform.
bool finite(const QTransform& m)
{
    return std::isfinite(m.m11()) && std::isfinite(m.m12()) && std::isfinite(m.m21()) && std::isfinite(m.m22())
           && std::isfinite(m.dx()) && std::isfinite(m.dy());
}

// Sets `target` from the last operand when it is a number.
bool setNumber(const ContentOperation& op, double& target)
{
    const auto v = op.lastNumbers(1);
    if (v)
        target = (*v)[0];
    return v.has_value();
}

} // namespace

ContentStreamReader::ContentStreamReader(const QTransform& base, UnbalancedRestore unbalanced)
    : m_unbalanced(unbalanced)
{
    m_state.ctm = base;
}

const std::unordered_map<std::string, ContentStreamReader::Effect>& ContentStreamReader::effects()
{
    static const std::unordered_map<std::string, Effect> table = {
        {"q", &ContentStreamReader::save},
        {"Q", &ContentStreamReader::restore},
        {"cm", &ContentStreamReader::concatenate},
        {"BT", &ContentStreamReader::beginText},
        {"ET", &ContentStreamReader::endText},
        {"Tc", &ContentStreamReader::setCharSpacing},
        {"Tw", &ContentStreamReader::setWordSpacing},
        {"Tz", &ContentStreamReader::setHorizontalScale},
        {"TL", &ContentStreamReader::setLeading},
        {"Ts", &ContentStreamReader::setRise},
        {"Tr", &ContentStreamReader::setRenderMode},
        {"Tf", &ContentStreamReader::setFont},
        {"Td", &ContentStreamReader::moveLine},
        {"TD", &ContentStreamReader::moveLine},
        {"Tm", &ContentStreamReader::setTextMatrices},
        {"T*", &ContentStreamReader::nextLine},
        {"'", &ContentStreamReader::nextLine},
        {"\"", &ContentStreamReader::nextLineWithSpacing},
    };
    return table;
}

void ContentStreamReader::on(std::initializer_list<const char*> operators, const Callback& callback)
{
    for (const char* name : operators)
        m_callbacks[name] = callback;
}

void ContentStreamReader::read(const std::vector<ContentOperation>& operations)
{
    const auto& table = effects();
    for (size_t i = 0; i < operations.size(); ++i) {
        const ContentOperation& op = operations[i];
        m_index = i;
        // The state changes first, so a callback for ' already sees the new line's matrix.
        if (const auto effect = table.find(op.name); effect != table.end() && !(this->*effect->second)(op))
            continue;
        if (const auto callback = m_callbacks.find(op.name); callback != m_callbacks.end())
            callback->second(op);
        else if (m_others)
            m_others(op);
    }
}

// The form starts with an empty stack and depth 0, so a stray Q inside it cannot pop a state of
// the page. Putting the stack back afterwards also discards any q the form left open, and the
// restored index points at the outer operator again.
void ContentStreamReader::readForm(const std::vector<ContentOperation>& operations, const QTransform& matrix)
{
    const GraphicsState outer = m_state;
    std::vector<GraphicsState> outerSaved;
    outerSaved.swap(m_saved);
    const int64_t outerDepth = m_depth;
    const size_t outerIndex = m_index;
    if (const QTransform inner = matrix * m_state.ctm; finite(inner))
        m_state.ctm = inner;
    m_depth = 0;
    read(operations);
    m_state = outer;
    m_saved.swap(outerSaved);
    m_depth = outerDepth;
    m_index = outerIndex;
}

bool ContentStreamReader::save(const ContentOperation&)
{
    // Past the limit states are no longer stored, but the depth still counts so that each later Q
    // meets its own q.
    if (m_saved.size() < maxSavedStates)
        m_saved.push_back(m_state);
    ++m_depth;
    return true;
}

bool ContentStreamReader::restore(const ContentOperation&)
{
    if (m_depth == 0) {
        if (m_unbalanced == UnbalancedRestore::resetsTransform)
            m_state.ctm = QTransform();
        return true;
    }
    // A state is popped only when the innermost open q was stored. With one q over the limit, the
    // first Q just lowers the depth and the second one pops.
    if (size_t(m_depth) == m_saved.size()) {
        m_state = std::move(m_saved.back());
        m_saved.pop_back();
    }
    --m_depth;
    return true;
}

bool ContentStreamReader::concatenate(const ContentOperation& op)
{
    const auto m = lastMatrix(op);
    if (!m || !finite(*m * m_state.ctm))
        return false;
    // The new matrix applies first: with a current shift of 10 to the right, "2 0 0 2 0 0 cm"
    // sends (1, 1) to (2, 2) and then to (12, 2).
    m_state.ctm = *m * m_state.ctm;
    return true;
}

bool ContentStreamReader::beginText(const ContentOperation&)
{
    m_insideText = true;
    // Only the matrices start over; font, spacing and leading carry on from earlier text.
    m_textMatrix = m_lineMatrix = QTransform();
    return true;
}

bool ContentStreamReader::endText(const ContentOperation&)
{
    m_insideText = false;
    return true;
}

bool ContentStreamReader::setCharSpacing(const ContentOperation& op)
{
    return setNumber(op, m_state.text.charSpacing);
}

bool ContentStreamReader::setWordSpacing(const ContentOperation& op)
{
    return setNumber(op, m_state.text.wordSpacing);
}

bool ContentStreamReader::setHorizontalScale(const ContentOperation& op)
{
    return setNumber(op, m_state.text.horizontalScale);
}

bool ContentStreamReader::setLeading(const ContentOperation& op)
{
    return setNumber(op, m_state.text.leading);
}

bool ContentStreamReader::setRise(const ContentOperation& op)
{
    return setNumber(op, m_state.text.rise);
}

bool ContentStreamReader::setRenderMode(const ContentOperation& op)
{
    double mode = 0;
    if (!setNumber(op, mode))
        return false;
    m_state.text.renderMode = int(mode);
    return true;
}

bool ContentStreamReader::setFont(const ContentOperation& op)
{
    const size_t n = op.operands.size();
    if (n < 2)
        return false;
    const PDFRawObject& font = op.operands[n - 2];
    // Unlike the number setters, this one accepts bad operands: a font that is no name clears the
    // name, and a size that is no number becomes 0.
    m_state.text.fontName = font.isName() ? std::optional<std::string>(font.name()) : std::nullopt;
    m_state.text.fontSize = op.operands.back().numberValue().value_or(0);
    return true;
}

bool ContentStreamReader::moveLine(const ContentOperation& op)
{
    const auto v = op.lastNumbers(2);
    if (!v)
        return false;
    if (op.name == "TD")
        m_state.text.leading = -(*v)[1];
    // The move counts from the line matrix, not the text matrix. "0 -14 TD" also sets the leading
    // to 14, so a later T* goes down 14 more.
    m_lineMatrix = QTransform::fromTranslate((*v)[0], (*v)[1]) * m_lineMatrix;
    m_textMatrix = m_lineMatrix;
    return true;
}

bool ContentStreamReader::setTextMatrices(const ContentOperation& op)
{
    const auto m = lastMatrix(op);
    if (!m)
        return false;
    m_textMatrix = m_lineMatrix = *m;
    return true;
}

bool ContentStreamReader::nextLine(const ContentOperation&)
{
    m_lineMatrix = QTransform::fromTranslate(0, -m_state.text.leading) * m_lineMatrix;
    m_textMatrix = m_lineMatrix;
    return true;
}

bool ContentStreamReader::nextLineWithSpacing(const ContentOperation& op)
{
    const size_t n = op.operands.size();
    if (n < 3)
        return false;
    // The operands are word spacing, character spacing and the string. Both numbers are checked
    // before either is stored, so a bad one changes nothing.
    const std::optional<double> wordSpacing = op.operands[n - 3].numberValue();
    const std::optional<double> charSpacing = op.operands[n - 2].numberValue();
    if (!wordSpacing || !charSpacing)
        return false;
    m_state.text.wordSpacing = *wordSpacing;
    m_state.text.charSpacing = *charSpacing;
    return nextLine(op);
}

} // namespace davu
