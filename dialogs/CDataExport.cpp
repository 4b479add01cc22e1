/*
 * Supplies the title, table label and two notes of the Access export form; the boxes, the file
 * chooser and the checks all come from CDataImport.
 */
#include "dialogs/CDataExport.h"

namespace lmx {

// Passing these texts does not make the request an export: the kind comes from request.kind().
CDataExport::CDataExport(const AccessDialogRequest& request, QWidget* parent)
    : CDataImport(
          request,
          {QStringLiteral("Экспорт данных в MS Access"),
           QStringLiteral("Данные будут добавлены в таблицу"),
           QStringLiteral(
               "ВНИМАНИЕ!  Таблица должна содержать не менее 13-и полей. Данные будут "
               "добавляться в первые 13 полей. Все эти поля должны иметь текстовый тип данных "
               "и (кроме полей 11-го и 13-го по счёту) размер 50.  Поля 11 и 13 должны иметь "
               "размер 200."),
           QStringLiteral(
               "Кроме этого, если база данных защищена паролем, то на время экспорта данных "
               "его нужно снять.")},
          parent)
{}

} // namespace lmx
