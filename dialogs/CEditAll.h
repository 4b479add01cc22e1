#pragma once

#include "dialogs/EditFieldRows.h"
#include "dialogs/ValueExchange.h"
#include "document/EditAllRequest.h"

#include <QDialog>

#include <array>
#include <functional>

class QListView;
class QPushButton;
class QStringListModel;

namespace lmx {

class PreviewSquare;

// Dialog 158 "Изменить данные изображений": walks a private copy of the whole final set in a
// list and edits the fields of the chosen record; every change goes into the copy at once.
// Only buttons 1051 and 1052 end it: Enter, Esc and the close box do nothing.
class CEditAll : public QDialog
{
    Q_OBJECT

public:
    CEditAll(const EditAllRequest& request, QWidget* parent = nullptr);
    void store(EditAllRequest& request) const;

    // The dialog's own OK and Cancel are empty: only 1051 and 1052 end it.
    void accept() override {}
    void reject() override {}

    // The question of button 1052; replaceable so that tests need no modal loop. Returns Yes.
    void setQuestion(std::function<bool(QWidget*, const QString&)> question)
    {
        m_ask = std::move(question);
    }
    const PreviewSquare* preview() const { return m_preview; }
    QListView* list() const { return m_list; }

    static constexpr int kPreviewLeft = 11;
    static constexpr int kPreviewTop = 200;
    static constexpr int kPreviewSide = 200;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void lineChosen(int row);
    void boxEdited(int field);
    void pressOk();
    void pressCancel();

    EditAllRequest m_values;
    std::array<QString, kFieldCount> m_fields;
    ValueExchange m_exchange{this};
    EditFieldRows m_rows;
    QStringListModel* m_lines;
    QListView* m_list;
    PreviewSquare* m_preview;
    int m_position = 0;
    bool m_nothingSelected = true;
    bool m_loading = false;
    std::function<bool(QWidget*, const QString&)> m_ask;
};

} // namespace lmx
