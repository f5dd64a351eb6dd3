#pragma once
// Chooses a new document password: typed twice, with a strength meter. No
// strength is required; the two entries must match.
#include "design/DSSheetController.h"

#include <QColor>

#include <array>

namespace davu {

class DSButton;
class DSInputField;
class DSLabel;
class VexaIconView;

class PasswordSetSheet : public DSSheetController {
public:
    explicit PasswordSetSheet(bool isChange, QObject* parent = nullptr);

    // 0 for an empty text, else 1 to 4: length of 8 and of 12, mixed case,
    // a number, a character that is neither letter nor number.
    static int strengthScore(const QString& text);
    static QColor strengthColor(int score, const QWidget* view = nullptr);
    // User-perceived characters, the unit of the meter's label.
    static int characterCount(const QString& text);

    DSInputField* newField() const { return m_newField; }
    DSInputField* confirmField() const { return m_confirmField; }
    DSLabel* strengthLabel() const { return m_strengthLabel; }
    VexaIconView* matchMark() const { return m_matchMark; }
    DSButton* primaryButton() const { return m_primary; }
    const std::array<QWidget*, 4>& bars() const { return m_bars; }
    bool isChange() const { return m_isChange; }
    QString password() const { return m_password; }

    bool canSubmit() const;
    void refresh();
    void submit();

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    bool m_isChange;
    DSInputField* m_newField;
    DSInputField* m_confirmField;
    std::array<QWidget*, 4> m_bars{};
    DSLabel* m_strengthLabel;
    VexaIconView* m_matchMark;
    DSButton* m_primary = nullptr;
    QString m_password;
};

} // namespace davu
