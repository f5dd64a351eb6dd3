#pragma once
// Jumps to a page typed, stepped or slid to. The page changes only once,
// through onGo, after the sheet ended with Go.
#include "design/DSSheetController.h"

#include <functional>

class QSlider;

namespace davu {

class DSButton;
class DSInputField;
class RoundIconButton;

class GoToPageSheetController : public DSSheetController {
public:
    GoToPageSheetController(int pageCount, int currentIndex, std::function<void(int index)> onGo,
                            QObject* parent = nullptr);

    // The numbers of the text read as one decimal page number; none when
    // there are no digits, a digit of another script or an overflow.
    static std::optional<qint64> parsePageNumber(const QString& text);

    int pageCount() const { return m_pageCount; }
    int page() const { return m_page; }
    DSInputField* field() const { return m_field; }
    QSlider* slider() const { return m_slider; }
    RoundIconButton* minusButton() const { return m_minus; }
    RoundIconButton* plusButton() const { return m_plus; }
    DSButton* goButton() const { return m_go; }

    void fieldChanged(const QString& text);
    void stepPage(int delta);
    void goToFirst();
    void goToLast();
    void sliderChanged(int value);
    void go();

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    int clamped(qint64 n) const;
    void syncControls(bool updateField);

    int m_pageCount;
    int m_page;
    std::function<void(int)> m_onGo;
    DSInputField* m_field;
    QSlider* m_slider;
    RoundIconButton* m_minus = nullptr;
    RoundIconButton* m_plus = nullptr;
    DSButton* m_go = nullptr;
};

} // namespace davu
