#pragma once

#include "setops/FillMetadataRequest.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

namespace lmx {

// "Заполнить поле из метаданных": the field, the metadata and what becomes of pictures
// without them.
class CFillMetadata : public QDialog
{
    Q_OBJECT

public:
    CFillMetadata(const FillMetadataRequest& request, QWidget* parent = nullptr);
    void store(FillMetadataRequest& request) const;

    QComboBox* fieldBox() const { return m_field; }
    QComboBox* sourceBox() const { return m_source; }
    QCheckBox* clearBox() const { return m_clear; }
    QLabel* exampleLabel() const { return m_example; }

private:
    void showExample();

    QComboBox* m_field;
    QComboBox* m_source;
    QLabel* m_example;
    QCheckBox* m_clear;
};

} // namespace lmx
