#pragma once

#include "imaging/DecodedImage.h"
#include "setops/FromDirRequest.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lmx {

class PreviewLoader;

// Dialog 134 "Переформировать предв. набор из директории": lists the pictures of the typed
// directory at every keystroke and previews the selected one.
class CFromDir : public QDialog
{
    Q_OBJECT

public:
    CFromDir(const FromDirRequest& request, QWidget* parent = nullptr);
    void store(FromDirRequest& request) const;

    void accept() override;

    // The folder browser behind button 1002; replaceable so that the dialog can be driven
    // without a nested file dialog. Returns the chosen folder or an empty text.
    void setFolderChooser(std::function<QString(QWidget*)> chooser)
    {
        m_chooseFolder = std::move(chooser);
    }

    // Where the preview is drawn now (empty when none is).
    QRect previewRect() const;
    bool isNoImageShown() const;
    // The left edge of the preview square.
    int previewLeft() const;
    // The selected picture is still being decoded.
    bool isPreviewLoading() const;

    static constexpr int kPreviewLeft = 190;
    static constexpr int kPreviewTop = 90;
    static constexpr int kPreviewSide = 200;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relist();
    void browse();
    void selectionChanged();

    QLineEdit* m_directoryEdit;
    QPushButton* m_browseButton;
    QLabel* m_countLabel;
    QListWidget* m_list;
    QLabel* m_noImage;
    QString m_extension; // the dialog's lower-case copy
    bool m_modernFormats = false;
    QString m_listingDirectory;
    QStringList m_names;
    DecodedImage m_preview;
    PreviewLoader* m_loader;
    std::function<QString(QWidget*)> m_chooseFolder;
};

} // namespace lmx
