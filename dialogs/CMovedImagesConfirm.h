#pragma once

#include "setops/MovedImagesConfirmRequest.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace lmx {

// The proposals of the search, each with a check box; the records with several fitting files,
// each with its files to pick one from by hand; and the records with none.
class CMovedImagesConfirm : public QDialog
{
    Q_OBJECT

public:
    explicit CMovedImagesConfirm(const MovedImagesConfirmRequest& request,
                                 QWidget* parent = nullptr);
    void store(MovedImagesConfirmRequest& request) const;

    QTreeWidget* foundList() const { return m_found; }
    QTreeWidget* ambiguousList() const { return m_ambiguous; }
    QTreeWidget* unfoundList() const { return m_unfound; }
    QPushButton* okButton() const { return m_ok; }
    // Per ambiguous row: "keep the path", then its candidates.
    QComboBox* pickOf(int row) const { return m_picks.value(row); }

private:
    QTreeWidget* m_found = nullptr;
    QTreeWidget* m_ambiguous = nullptr;
    QTreeWidget* m_unfound = nullptr;
    QPushButton* m_ok = nullptr;
    QList<QComboBox*> m_picks;
};

} // namespace lmx
