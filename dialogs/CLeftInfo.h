#pragma once

#include "setops/LeftInfoRequest.h"

#include <QDialog>

namespace lmx {

// Dialog 209 "Предварительный набор": read-only facts about the preliminary set.
class CLeftInfo : public QDialog
{
    Q_OBJECT

public:
    CLeftInfo(const LeftInfoRequest& request, QWidget* parent = nullptr);
    void store(LeftInfoRequest&) const {}
};

} // namespace lmx
