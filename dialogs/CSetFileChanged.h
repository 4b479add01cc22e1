#pragma once

#include "document/SetFileChangedRequest.h"

#include <QMessageBox>

namespace lmx {

// The question before saving over a set file someone else changed: save anyway, save as
// another file, or cancel (the default, also Esc and the close box).
class CSetFileChanged : public QMessageBox
{
    Q_OBJECT

public:
    CSetFileChanged(const SetFileChangedRequest& request, QWidget* parent = nullptr);

    // False when the user cancelled; otherwise the choice is in the request.
    bool store(SetFileChangedRequest& request) const;

private:
    QAbstractButton* m_saveAnyway = nullptr;
    QAbstractButton* m_saveAs = nullptr;
};

} // namespace lmx
