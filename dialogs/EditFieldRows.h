#pragma once

#include "document/Fields.h"

#include <QStringList>

#include <array>

class QGridLayout;
class QLabel;
class QWidget;

namespace lmx {

class MultiLineEdit;
class ValueExchange;

// The thirteen labelled field boxes that both editing dialogs share: their control numbers,
// their limits (field 11 multi-line) and their labels (the field's name and a colon).
struct EditFieldRows
{
    // The limits of the field boxes; -1: none.
    static constexpr std::array<int, kFieldCount> kMaxLength = {50, -1, 50, -1,  50, 50, 50,
                                                                50, 50, 50, 200, 30, -1};
    static constexpr int kMultiLineField = 10;

    // Creates label and box of every field into grid rows firstRow.., columns 0 (label) and 1
    // (box); field 13's box leaves column 2 to the caller. Binds each box to values[f].
    void build(QWidget* dialog, QGridLayout* grid, int firstRow, const QStringList& fieldNames,
               std::array<QString, kFieldCount>& values, ValueExchange& exchange);
    // The box of field f: a QLineEdit, or the MultiLineEdit of field 11.
    QWidget* box(int f) const { return boxes[f]; }
    QString text(int f) const;
    // The keyboard order of the boxes, field 1 to 13.
    QList<QWidget*> order() const { return QList<QWidget*>(boxes.cbegin(), boxes.cend()); }

    std::array<QLabel*, kFieldCount> labels{};
    std::array<QWidget*, kFieldCount> boxes{};
};

} // namespace lmx
