#pragma once

#include "imaging/DuplicatesRequest.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace lmx {

// The groups of duplicate pictures, one parent row a group and one checked row a record to
// take out of the set; the picture to keep comes first and starts unchecked. Moving the files
// to the trash is a choice of its own, asked about again before anything is moved.
class CDuplicates : public QDialog
{
    Q_OBJECT

public:
    explicit CDuplicates(const DuplicatesRequest& request, QWidget* parent = nullptr);
    void store(DuplicatesRequest& request) const;

    QTreeWidget* groupList() const { return m_groups; }
    QCheckBox* trashBox() const { return m_trash; }
    QPushButton* okButton() const { return m_ok; }

private:
    void updateOk();

    QTreeWidget* m_groups = nullptr;
    QCheckBox* m_trash = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace lmx
