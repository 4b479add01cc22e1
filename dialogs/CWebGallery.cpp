#include "dialogs/CWebGallery.h"

#include "dialogs/DialogFolders.h"
#include "dialogs/ValueExchange.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace lmx {

CWebGallery::CWebGallery(const GalleryRequest& request, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Веб-галерея"));
    chooseFolder = [](QWidget* owner, const QString& current) {
        return DialogFolders::instance().chooseDirectory(owner, QStringLiteral("Папка галереи"),
                                                         FolderKind::TargetFolder, current);
    };

    auto* intro = new QLabel(
        QStringLiteral("Галерея покажет записей итогового набора: %1. Её страницы открываются "
                       "с диска и с любого веб-сервера, без доступа к сети.")
            .arg(request.records),
        this);
    intro->setWordWrap(true);

    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("galleryFolder"));
    m_folder->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("Обзор..."), this);
    browse->setAutoDefault(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("galleryTitle"));

    m_side = new QLineEdit(this);
    m_side->setObjectName(QStringLiteral("gallerySide"));

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("galleryFormat"));
    m_format->addItem(QStringLiteral("JPEG"), int(GalleryFormat::Jpeg));
    m_format->addItem(QStringLiteral("WebP"), int(GalleryFormat::Webp));
    if (!request.webpAvailable) {
        if (auto* model = qobject_cast<QStandardItemModel*>(m_format->model()))
            model->item(1)->setEnabled(false);
    }

    m_folderValue = request.folder;
    m_titleValue = request.title;
    m_sideValue = request.longestSide;
    m_formatIndex = request.webpAvailable && request.format == GalleryFormat::Webp ? 1 : 0;
    m_exchange = std::make_unique<ValueExchange>(this);
    m_exchange->addText(m_folder, m_folderValue);
    m_exchange->addText(m_title, m_titleValue);
    m_exchange->addInteger(m_side, m_sideValue, GalleryOptions::kMinLongestSide,
                           GalleryOptions::kMaxLongestSide);
    m_exchange->addCurrentIndex(m_format, m_formatIndex);
    m_exchange->load();

    auto* form = new QFormLayout;
    const auto row = [&](const QString& text, QWidget* field, QLayout* shown) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        if (shown)
            form->addRow(label, shown);
        else
            form->addRow(label, field);
    };
    row(QStringLiteral("&Папка:"), m_folder, folderRow);
    row(QStringLiteral("&Заголовок:"), m_title, nullptr);
    row(QStringLiteral("&Длинная сторона изображения, точек:"), m_side, nullptr);
    row(QStringLiteral("&Формат изображений:"), m_format, nullptr);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Создать"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWebGallery::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseFolder(this, m_folder->text());
        if (!chosen.isEmpty())
            m_folder->setText(chosen);
    });
}

CWebGallery::~CWebGallery() = default;

void CWebGallery::accept()
{
    if (m_exchange->save())
        QDialog::accept();
}

void CWebGallery::store(GalleryRequest& request) const
{
    request.folder = m_folderValue.trimmed();
    request.title = m_titleValue;
    request.longestSide = m_sideValue;
    request.format = GalleryFormat(m_format->itemData(m_formatIndex).toInt());
}

} // namespace lmx
