#pragma once

#include "setops/RightInfoRequest.h"

#include <QDialog>

#include <memory>

namespace lmx {

class ValueExchange;

// Dialog 211 "Итоговый набор": facts about the final set and its editable comment.
class CRightInfo : public QDialog
{
    Q_OBJECT

public:
    CRightInfo(const RightInfoRequest& request, QWidget* parent = nullptr);
    ~CRightInfo() override;
    void store(RightInfoRequest& request) const;

    void accept() override;

private:
    QString m_comment;
    std::unique_ptr<ValueExchange> m_exchange;
};

} // namespace lmx
