#pragma once

#include "model/AnyAnnotation.h"
#include "model/EditorTool.h"
#include "model/ToolDefaults.h"

#include <QHash>
#include <QObject>
#include <functional>

namespace davu {

// What the editor's tools share about the editing itself rather than the document: the
// current tool, the shape and markup kinds the shape and markup tools draw, whether a
// pointer gesture is running, the paste-style tap interceptor and the default style per
// tool family. One per editor window, owned by the editor and reached by the tools
// through their ToolContext; the canvas and the inspector read it. Main thread only.
class EditorToolState : public QObject {
    Q_OBJECT
public:
    using TapInterceptor = std::function<void(const AnyAnnotation&)>;

    explicit EditorToolState(QObject* parent = nullptr);
    ~EditorToolState() override;

    // ---- current tool ------------------------------------------------------------------
    const EditorTool& currentTool() const { return m_currentTool; }
    // Stores the tool and sends toolChanged, every time, also for the same tool. A markup
    // or shape tool also becomes the current markup or shape kind.
    void setCurrentTool(const EditorTool& tool);
    TextMarkupType currentTextMarkupType() const { return m_currentTextMarkupType; }
    void setCurrentTextMarkupType(TextMarkupType type) { m_currentTextMarkupType = type; }
    ShapeType currentShapeType() const { return m_currentShapeType; }
    void setCurrentShapeType(ShapeType type) { m_currentShapeType = type; }

    // ---- gestures ----------------------------------------------------------------------
    // True while a tool's pointer gesture (a drag, a rotation, a resize) runs: the canvas
    // then draws the moving annotation directly and undo waits.
    bool isInteracting() const { return m_isInteracting; }
    void setInteracting(bool interacting) { m_isInteracting = interacting; }

    // While set (paste-style mode), a click on an annotation with the select tool hands
    // the annotation here instead of selecting or dragging it.
    bool hasAnnotationTapInterceptor() const { return bool(m_tapInterceptor); }
    void setAnnotationTapInterceptor(TapInterceptor interceptor) { m_tapInterceptor = std::move(interceptor); }
    void clearAnnotationTapInterceptor() { m_tapInterceptor = nullptr; }
    // Hands the annotation to the interceptor; false when none is set.
    bool interceptTap(const AnyAnnotation& annotation) const;

    // ---- tool defaults -----------------------------------------------------------------
    // Default style per tool family, in memory only: not part of the document, so the
    // setters change nothing there and record no undo steps. A family without an entry
    // reads as its built-in values; reading never creates an entry.
    const QHash<ToolDefaultsKey, ToolDefaults>& toolDefaults() const { return m_toolDefaults; }
    ToolDefaults currentToolDefaults() const;
    ToolDefaults toolDefaultsForKey(const EditorTool& tool) const;
    // Each writes one field, unchanged, into the current tool's family record.
    void setDefaultColor(const QString& value);
    void setDefaultLineWidth(double value);
    void setDefaultFontSize(double value);
    void setDefaultFillColor(const std::optional<QString>& value);
    void setDefaultTextBorderColor(const std::optional<QString>& value);
    void setDefaultBorderStyle(BorderStyle value);
    void setDefaultHatchPattern(HatchPattern value);
    void setDefaultArrowEndStyle(ArrowEndStyle value);
    void setDefaultFontWeight(FontWeight value);
    void setDefaultItalic(bool value);
    void setDefaultTextAlignment(TextAlignment value);
    void setDefaultVerticalAlignment(TextVerticalAlignment value);
    void setDefaultFontName(const QString& value);
    void setDefaultOpacity(double value);
    void setDefaultNoteIcon(NoteIconType value);

signals:
    void toolChanged(const EditorTool& tool);

private:
    template <typename F>
    void editCurrentToolDefaults(F&& edit);

    EditorTool m_currentTool;
    TextMarkupType m_currentTextMarkupType = TextMarkupType::highlight;
    ShapeType m_currentShapeType = ShapeType::rectangle;
    bool m_isInteracting = false;
    TapInterceptor m_tapInterceptor;
    QHash<ToolDefaultsKey, ToolDefaults> m_toolDefaults;
};

} // namespace davu
