#pragma once

#include "setops/MovedImagesSearchRequest.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QTreeWidget;

namespace lmx {

// "Поиск перемещённых изображений": the records whose picture is missing and the folder to
// search.
class CMovedImagesSearch : public QDialog
{
    Q_OBJECT

public:
    explicit CMovedImagesSearch(const MovedImagesSearchRequest& request, QWidget* parent = nullptr);
    void store(MovedImagesSearchRequest& request) const;
    void accept() override;

    // Stand-ins for the folder chooser and the message box (tests replace them).
    std::function<QString(QWidget* parent, const QString& current)> chooseFolder;
    std::function<void(QWidget* parent, const QString& text)> showNotice;

    QTreeWidget* missingList() const { return m_missing; }
    QLineEdit* folderBox() const { return m_folder; }

private:
    QTreeWidget* m_missing = nullptr;
    QLineEdit* m_folder = nullptr;
};

} // namespace lmx
