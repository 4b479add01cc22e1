#include "dialogs/CSetFileChanged.h"

#include <QPushButton>

namespace lmx {

CSetFileChanged::CSetFileChanged(const SetFileChangedRequest& request, QWidget* parent)
    : QMessageBox(parent)
{
    setObjectName(SetFileChangedRequest::name());
    setWindowTitle(QStringLiteral("Lumarex"));
    setIcon(QMessageBox::Warning);
    setText(request.text());
    m_saveAnyway = addButton(SetFileChangedRequest::saveAnywayText(), QMessageBox::AcceptRole);
    m_saveAnyway->setObjectName(QStringLiteral("saveAnyway"));
    m_saveAs = addButton(SetFileChangedRequest::saveAsText(), QMessageBox::ActionRole);
    m_saveAs->setObjectName(QStringLiteral("saveAs"));
    QPushButton* cancel = addButton(SetFileChangedRequest::cancelText(), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    setDefaultButton(cancel);
    setEscapeButton(cancel);
}

bool CSetFileChanged::store(SetFileChangedRequest& request) const
{
    if (clickedButton() == m_saveAnyway) {
        request.choice = SetFileChangedRequest::Choice::SaveAnyway;
        return true;
    }
    if (clickedButton() == m_saveAs) {
        request.choice = SetFileChangedRequest::Choice::SaveAs;
        return true;
    }
    return false;
}

} // namespace lmx
