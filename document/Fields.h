#pragma once

#include <QString>

namespace lmx {

// The thirteen data fields of an image record; code counts them 0..12.
inline constexpr int kFieldCount = 13;
// Columns of a record table: the fields plus the index key column.
inline constexpr int kColumnCount = 14;
inline constexpr int kIndexKeyColumn = 13;

enum Field : int {
    FieldName = 0,         // field 1, filled with the file name
    FieldUser1 = 1,        // fields 2..11: user fields 1..10
    FieldUser10 = 10,      // field 11: multi-line
    FieldDateEntered = 11, // field 12
    FieldImageFile = 12,   // field 13
};

// The working size of a set; the operations that fill a set warn or stop at it.
inline constexpr int kRecordLimit = 30000;

struct FieldInfo
{
    bool isSystem;    // "Системное" / "Пользовательское"
    int contentLimit; // characters the edit dialogs accept; 0: none
    int nameLimit;    // characters the field settings dialog accepts; 0: none
};

inline FieldInfo fieldInfo(int field)
{
    switch (field) {
    case FieldName:
        return {true, 50, 30};
    case 1:
    case 3:
        return {false, 0, 0};
    case FieldUser10:
        return {false, 200, 30};
    case FieldDateEntered:
        return {true, 30, 30};
    case FieldImageFile:
        return {true, 260, 30};
    default:
        return {false, 50, 30};
    }
}

} // namespace lmx
