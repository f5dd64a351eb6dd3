#pragma once
// The signature sheet's type tab: the name field with its ink row, and a grid
// of the handwriting fonts, each previewing the typed name (or a sample in
// grey before anything is typed). The sheet owns the ink and the font choice;
// the pane shows them and tells the sheet what the user typed or picked.
#include "design/DSStackView.h"

#include <QObject>

#include <vector>

namespace davu {

class DSInputField;
class SigFontTile;
class SigInkRow;

class SignatureTypePane : public DSStackView {
    Q_OBJECT
public:
    explicit SignatureTypePane(QWidget* parent = nullptr);

    DSInputField* nameField() const { return m_nameField; }
    SigInkRow* inks() const { return m_inks; }
    const std::vector<SigFontTile*>& fontTiles() const { return m_fontTiles; }

    // The typed name without its leading and trailing whitespace.
    QString trimmedName() const;
    // Every tile previews the name in the ink (or the sample in grey); the
    // tile of `fontId` is marked.
    void refreshFontTiles(const QString& inkHex, const QString& fontId);

signals:
    void nameChanged();
    // Return in the name field.
    void nameSubmitted();
    void fontPicked(const QString& fontId);

private:
    QWidget* buildNameRow();
    QWidget* buildFontGrid();

    DSInputField* m_nameField = nullptr;
    SigInkRow* m_inks = nullptr;
    std::vector<SigFontTile*> m_fontTiles;
};

} // namespace davu
