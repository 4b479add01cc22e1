#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lmx {

// What the CSV export and import dialogs share: the file with its "..." button and the
// separator, each with its label, in one grid.
struct CsvFileFields
{
    QLineEdit* path = nullptr;
    QPushButton* browse = nullptr;
    QComboBox* separator = nullptr; // its items carry the separator's character, -1 for "detect"
    QGridLayout* grid = nullptr;

    static CsvFileFields create(QWidget* owner, const QString& path, int minimumPathWidth,
                                bool offerDetection);
    // The file chooser of both dialogs: a file to write, or one that exists to read.
    static QString chooseFile(QWidget* owner, const QString& current, bool forWriting);
    static void showNotice(QWidget* owner, const QString& text);
    // OK of both dialogs: false, with the notice and the focus in the field, while no file
    // is given.
    static bool pathGiven(QLineEdit* path,
                          const std::function<void(QWidget*, const QString&)>& notice,
                          QWidget* owner);
};

} // namespace lmx
