/*
 * Asks which field to fill, from which kind of image metadata, and whether images lacking it get
 * the field cleared. The source box is filled from metadataSources(), and its row number also
 * picks the example text, so the box must keep the order of that list. No image is read here;
 * store() just copies the three choices into the request.
 */
#include "dialogs/CFillMetadata.h"

#include "dialogs/DialogNotice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lmx {

CFillMetadata::CFillMetadata(const FillMetadataRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Заполнить поле из метаданных"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->addItems(request.fieldNames);
    m_field->setCurrentIndex(request.field);

    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("source"));
    for (const MetadataSourceInfo& info : metadataSources()) {
        // The enum value travels as item data, which store() casts back, so the stored result does
        // not depend on the row number.
        m_source->addItem(info.label, int(info.source));
        // If no entry matches request.source, the first one stays selected, because QComboBox
        // selects the first item added to an empty box.
        if (info.source == request.source)
            m_source->setCurrentIndex(m_source->count() - 1);
    }
    m_example = new QLabel(this);
    m_example->setObjectName(QStringLiteral("example"));
    m_example->setEnabled(false);

    m_clear = new QCheckBox(
        QStringLiteral("Очищать поле у изображений, в которых нет таких метаданных"), this);
    m_clear->setObjectName(QStringLiteral("clear"));
    m_clear->setChecked(request.clearMissing);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Поле:"), m_field);
    form->addRow(QStringLiteral("Метаданные:"), m_source);
    form->addRow(QString(), m_example);

    auto* note =
        new QLabel(QStringLiteral("Метаданные читаются из файлов изображений (EXIF, XMP, IPTC). "
                                  "При фильтре заполняются только показанные изображения. "
                                  "Изображения, файлы которых не удалось прочитать, сохраняют "
                                  "прежнее значение."),
                   this);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_clear);
    layout->addWidget(note);
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_source, &QComboBox::currentIndexChanged, this, &CFillMetadata::showExample);
    // The box was filled before the signal was connected, so the first example has to be set by a
    // direct call.
    showExample();
    setMinimumWidth(460);
}

void CFillMetadata::showExample()
{
    // currentIndex() is -1 when nothing is selected; the range check below then clears the label.
    const qsizetype i = m_source->currentIndex();
    const QList<MetadataSourceInfo>& sources = metadataSources();
    m_example->setText(i >= 0 && i < sources.size()
                           ? QStringLiteral("Например: %1").arg(sources.at(i).example)
                           : QString());
}

void CFillMetadata::store(FillMetadataRequest& request) const
{
    request.field = m_field->currentIndex();
    request.source = MetadataSource(m_source->currentData().toInt());
    request.clearMissing = m_clear->isChecked();
}

} // namespace lmx
