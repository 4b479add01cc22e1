#pragma once

#include "setops/RightInfoRequest.h"

#include <QDialog>

class QPlainTextEdit;

namespace lmx {

// Dialog 211 "Итоговый набор": facts about the final set and its editable comment.
class CRightInfo : public QDialog
{
    Q_OBJECT

public:
    CRightInfo(const RightInfoRequest& request, QWidget* parent = nullptr);
    void store(RightInfoRequest& request) const;

private:
    void limitComment();

    QPlainTextEdit* m_comment;
    QString m_lastAccepted;
};

} // namespace lmx
