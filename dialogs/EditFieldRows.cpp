#include "dialogs/EditFieldRows.h"

#include "dialogs/MultiLineEdit.h"
#include "dialogs/ValueExchange.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace lmx {
namespace {

// Control numbers of the boxes and labels, field 1 to 13.
constexpr int kBoxIds[kFieldCount] = {1000, 1002, 1003, 1005, 1004, 1007, 1006,
                                      1008, 1009, 1010, 1011, 1012, 1013};

} // namespace

void EditFieldRows::build(QWidget* dialog, QGridLayout* grid, int firstRow,
                          const QStringList& fieldNames, std::array<QString, kFieldCount>& values,
                          ValueExchange& exchange)
{
    for (int f = 0; f < kFieldCount; ++f) {
        auto* label = new QLabel(fieldNames.value(f) + u':', dialog);
        label->setObjectName(QString::number(1034 + f));
        label->setTextFormat(Qt::PlainText);
        labels[f] = label;
        const int limit = kMaxLength[f] < 0 ? ValueExchange::Unlimited : kMaxLength[f];
        if (f == kMultiLineField) {
            auto* edit = new MultiLineEdit(dialog);
            edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 8);
            exchange.addText(edit, values[f], limit);
            boxes[f] = edit;
            grid->addWidget(label, firstRow + f, 0, Qt::AlignTop);
        } else {
            auto* edit = new QLineEdit(dialog);
            exchange.addText(edit, values[f], limit);
            boxes[f] = edit;
            grid->addWidget(label, firstRow + f, 0);
        }
        boxes[f]->setObjectName(QString::number(kBoxIds[f]));
        boxes[f]->setMinimumWidth(boxes[f]->fontMetrics().averageCharWidth() * 34);
        // A field's name may hold '&': a buddy would take it for a mnemonic.
        label->setBuddy(nullptr);
        boxes[f]->setAccessibleName(fieldNames.value(f));
        grid->addWidget(boxes[f], firstRow + f, 1, 1, f == kFieldCount - 1 ? 1 : 2);
    }
}

// Needs build to have run, since the boxes are null before it. Whatever is not a QLineEdit is
// taken to be the MultiLineEdit without a check, so a third box type would break this.
QString EditFieldRows::text(int f) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(boxes[f]))
        return edit->text();
    return static_cast<MultiLineEdit*>(boxes[f])->text();
}

} // namespace lmx
