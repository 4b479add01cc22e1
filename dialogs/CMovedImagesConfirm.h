#pragma once

#include "setops/MovedImagesConfirmRequest.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace lmx {

// The proposals of the search, each with a check box, and apart from them the records whose
// path stays: several fitting files, or none.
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

private:
    QTreeWidget* m_found = nullptr;
    QTreeWidget* m_ambiguous = nullptr;
    QTreeWidget* m_unfound = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace lmx
