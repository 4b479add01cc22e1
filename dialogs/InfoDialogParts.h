#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLineEdit;

namespace lmx::info_detail {

// A read-only edit holding one text of an information dialog, named by its control number.
QLineEdit* addReadOnlyRow(QDialog* dialog, QGridLayout* grid, int row, const QString& label,
                          const QString& objectName, const QString& value);
// OK shown and default; Cancel present but hidden, so Esc and the close box still cancel.
QDialogButtonBox* addOkWithHiddenCancel(QDialog* dialog);

} // namespace lmx::info_detail
