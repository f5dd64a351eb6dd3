#pragma once
// The information sheet of one library item: a header with its thumbnail or
// type symbol, name, badge and summary, Open and Show in Folder, and cards
// of label/value rows. Counts that take long fill in once they are known.
#include "design/DSSheetController.h"
#include "home/info/FileInfoContents.h"

#include <functional>

class QLabel;
class QVBoxLayout;

namespace davu {

class DSLabel;
class DSLayerView;
class DSSectionCard;
class VexaIconView;

class FileInfoViewController : public DSSheetController {
    Q_OBJECT
public:
    explicit FileInfoViewController(const QString& path, QObject* parent = nullptr);

    // What Open does instead of the default opening.
    std::function<void(const QString& path)> onOpen;
    // The default opening of a PDF (the editor); other items go to the desktop.
    std::function<void(const QString& path)> openPDF;

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;

    void openItem();
    void revealInFinder();

    static DSSectionCard* makeInfoCard(const QString& title, const FileInfoContents::Rows& rows);
    static QWidget* makeInfoRow(const QString& label, const QString& value);
    static void setInfoValue(QWidget* card, const QString& label, const QString& value);
    static QString infoValue(QWidget* card, const QString& label);

    QString path() const { return m_path; }
    bool isFolder() const { return m_isFolder; }
    DSLabel* summaryLabel() const { return m_summary; }
    // The cards in column order (header first).
    QList<QWidget*> columnViews() const;
    bool hasThumbnail() const;

signals:
    // A count or the thumbnail arrived (tests wait for it).
    void detailsUpdated();

private:
    void populate();
    QWidget* buildHeader();
    void loadThumbnail();
    void loadFolderTotals(QWidget* overview);
    void addPDFDetails();
    void addImageDetails();
    void addCard(QWidget* card, int index = -1);

    QString m_path;
    bool m_isFolder;
    QVBoxLayout* m_stack = nullptr;
    VexaIconView* m_thumbnail;
    DSLayerView* m_thumbBox;
    VexaIconView* m_heroIcon;
    DSLabel* m_summary;
};

} // namespace davu
