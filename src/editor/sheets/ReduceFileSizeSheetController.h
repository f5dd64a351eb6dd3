#pragma once
// Asks how strongly Reduce File Size compresses: the file's current size and
// three preset cards. The chosen preset leaves only through onReduce, after
// the sheet ended with its primary button; the sheet stores nothing.
#include "design/DSSheetController.h"

#include <functional>
#include <vector>

namespace davu {

class DSButton;
class DSLabel;
class DSRadioCard;

class ReduceFileSizeSheetController : public DSSheetController {
public:
    static constexpr int presetCount = 3;

    // preset is clamped to 0 … 2.
    ReduceFileSizeSheetController(QString currentSizeText, int preset, std::function<void(int preset)> onReduce,
                                  QObject* parent = nullptr);

    int preset() const { return m_preset; }
    const QString& currentSizeText() const { return m_currentSizeText; }
    const std::vector<DSRadioCard*>& cards() const { return m_cards; }
    DSLabel* sizeLabel() const { return m_sizeLabel; }
    DSButton* reduceButton() const { return m_reduce; }

    void selectPreset(int index);
    void reduce();

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;

private:
    QString m_currentSizeText;
    int m_preset;
    std::function<void(int)> m_onReduce;
    std::vector<DSRadioCard*> m_cards;
    DSLabel* m_sizeLabel = nullptr;
    DSButton* m_reduce = nullptr;
};

} // namespace davu
