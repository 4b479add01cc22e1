#pragma once

#include <QString>

class QDialogButtonBox;
class QWidget;

namespace lmx {

// A validation message of a dialog: an OK message box captioned "Lumarex" over the dialog.
void showDialogNotice(QWidget* parent, const QString& text);

// An "OK" / "Отмена" button pair, OK the default.
QDialogButtonBox* makeOkCancelButtons(QWidget* parent);

} // namespace lmx
