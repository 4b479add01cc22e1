#pragma once

#include "printing/GalleryRequest.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;

namespace lmx {

class ValueExchange;

// "Веб-галерея": the folder the gallery goes to, its title, the size of the pictures on their
// pages and their format.
class CWebGallery : public QDialog
{
    Q_OBJECT

public:
    explicit CWebGallery(const GalleryRequest& request, QWidget* parent = nullptr);
    ~CWebGallery() override;
    void store(GalleryRequest& request) const;
    void accept() override;

    // Stands in for the folder chooser (tests replace it).
    std::function<QString(QWidget* parent, const QString& current)> chooseFolder;

    QLineEdit* folderBox() const { return m_folder; }
    QLineEdit* titleBox() const { return m_title; }
    QLineEdit* sideBox() const { return m_side; }
    QComboBox* formatBox() const { return m_format; }

private:
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_side = nullptr;
    QComboBox* m_format = nullptr;
    QString m_folderValue;
    QString m_titleValue;
    int m_sideValue = 0;
    int m_formatIndex = 0;
    std::unique_ptr<ValueExchange> m_exchange;
};

} // namespace lmx
