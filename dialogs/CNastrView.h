#pragma once

#include "dialogs/ValueExchange.h"
#include "document/ViewSettingsRequest.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;

namespace lmx {

// Dialog 136 "Настроить отображение": thumbnail side, crop, margins, distance, font size, the
// two display flags and which fields the panes show.
class CNastrView : public QDialog
{
    Q_OBJECT

public:
    CNastrView(const ViewSettingsRequest& request, QWidget* parent = nullptr);
    void store(ViewSettingsRequest& request) const;

    void accept() override;

private:
    ViewSettingsRequest m_values;
    ValueExchange m_exchange{this};
};

} // namespace lmx
