/*
 * Declares a sheet that takes its starting values in a Setup and reports the choice as a variant.
 * The caller reads result() after the sheet has ended and acts on the alternative it holds.
 * Accessors for controls made in buildBody and buildFooter return null until those have run.
 */
#pragma once
// Chooses a link's target: a web address or a page of the document.
#include "design/DSSheetController.h"

#include <variant>

namespace davu {

class DSButton;
class DSInputField;
class DSSegmentedView;
class RoundIconButton;

class LinkEditSheet : public DSSheetController {
public:
    struct Url {
        // Trimmed and not empty when submit stores it.
        QString text;
        bool operator==(const Url&) const = default;
    };
    struct Page {
        int index = 0; // 0-based
        bool operator==(const Page&) const = default;
    };
    struct Remove {
        bool operator==(const Remove&) const = default;
    };
    // First in the variant, so a new sheet holds it by default and keeps it unless submit or
    // Remove stores something else.
    struct Cancel {
        bool operator==(const Cancel&) const = default;
    };
    using Result = std::variant<Cancel, Url, Page, Remove>;

    // pageCount and pageIndex may be out of range; the constructor clamps them.
    struct Setup {
        int pageCount = 1;
        bool existing = false; // offers Remove
        bool isURL = true;
        QString urlText;
        int pageIndex = 0; // 0-based page shown in the page field
    };
    explicit LinkEditSheet(const Setup& setup, QObject* parent = nullptr);

    int pageCount() const { return m_pageCount; }
    bool isURL() const { return m_isURL; }
    void setURLKind(bool isURL, bool focusing);
    // The page field read as a 1-based page: digits only, 1 when none, clamped.
    int currentPage() const;
    // Does nothing while the web address is the active kind.
    void stepPage(int delta);
    void submit();

    DSInputField* urlField() const { return m_urlField; }
    DSInputField* pageField() const { return m_pageField; }
    DSSegmentedView* kindControl() const { return m_kind; }
    QWidget* urlBlock() const { return m_urlBlock; }
    QWidget* pageBlock() const { return m_pageBlock; }
    DSButton* primaryButton() const { return m_primary; }
    // Stays null for a new link, which gets no such button.
    DSButton* removeButton() const { return m_remove; }
    RoundIconButton* minusButton() const { return m_minus; }
    RoundIconButton* plusButton() const { return m_plus; }
    const Result& result() const { return m_result; }

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    void applyKind(bool focusing);

    int m_pageCount;
    bool m_canRemove;
    bool m_isURL;
    DSInputField* m_urlField;
    DSInputField* m_pageField;
    DSSegmentedView* m_kind = nullptr;
    QWidget* m_urlBlock = nullptr;
    QWidget* m_pageBlock = nullptr;
    RoundIconButton* m_minus = nullptr;
    RoundIconButton* m_plus = nullptr;
    DSButton* m_primary = nullptr;
    DSButton* m_remove = nullptr;
    Result m_result;
};

} // namespace davu
