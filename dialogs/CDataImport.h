#pragma once

#include "access/AccessDialogRequest.h"

#include <QDialog>

#include <functional>

class QLineEdit;

namespace lmx {

// Dialog 192 "Импорт данных из MS Access": the database file and the table or select query.
// The export dialog is the same form with its own texts.
class CDataImport : public QDialog
{
    Q_OBJECT

public:
    explicit CDataImport(const AccessDialogRequest& request, QWidget* parent = nullptr);
    void store(AccessDialogRequest& request) const;

    void accept() override;

    // Stand-ins for the file chooser and the message box (tests replace them).
    std::function<QString(QWidget* parent, const QString& current)> chooseFile;
    std::function<void(QWidget* parent, const QString& text)> showNotice;

    QLineEdit* databaseBox() const { return m_database; }
    QLineEdit* tableBox() const { return m_table; }

protected:
    struct Texts
    {
        QString title;
        QString tableLabel;
        QString note;
        QString passwordNote;
    };
    CDataImport(const AccessDialogRequest& request, const Texts& texts, QWidget* parent);

private:
    void browse();

    AccessDialogRequest::Kind m_kind;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_table = nullptr;
};

} // namespace lmx
