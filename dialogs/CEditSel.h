#pragma once

#include "dialogs/EditFieldRows.h"
#include "dialogs/ValueExchange.h"
#include "document/EditSelRequest.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;

namespace lmx {

class PreviewSquare;

// Dialog 159 "Изменить выделенное": the thirteen fields of one record, its picture with the
// facts of its file, its index key, and a file chooser for field 13.
class CEditSel : public QDialog
{
    Q_OBJECT

public:
    CEditSel(const EditSelRequest& request, QWidget* parent = nullptr);
    void store(EditSelRequest& request) const;

    void accept() override;

    // The file-open dialog behind button 1021; replaceable so that the dialog can be driven
    // without a nested file dialog. Returns the chosen file or an empty text.
    void setFileChooser(std::function<QString(QWidget*)> chooser)
    {
        m_chooseFile = std::move(chooser);
    }
    const PreviewSquare* preview() const { return m_preview; }

    static constexpr int kPreviewLeft = 11;
    static constexpr int kPreviewTop = 10;
    static constexpr int kPreviewSide = 150;

private:
    void chooseFile();

    EditSelRequest m_values;
    ValueExchange m_exchange{this};
    EditFieldRows m_rows;
    PreviewSquare* m_preview;
    std::array<QLineEdit*, 6> m_facts{};
    std::function<QString(QWidget*)> m_chooseFile;
};

} // namespace lmx
