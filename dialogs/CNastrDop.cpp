#include "dialogs/CNastrDop.h"

#include "dialogs/DialogFolders.h"
#include "dialogs/DialogNotice.h"
#include "document/SettingsTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lmx {
namespace {

// The formats the program reads, as the list shows them.
constexpr const char16_t* kFormats[10][2] = {
    {u"Windows Bitmap", u".BMP | .DIB"},
    {u"Windows Cursor  (только просмотр)", u".CUR"},
    {u"Enhanced Metafile", u".EMF"},
    {u"Exchangeable Image File", u".EXIF"},
    {u"Graphics Interchange Format", u".GIF"},
    {u"Windows Icon", u".ICO"},
    {u"Joint Photographic Experts Group", u".JPG | .JPEG | .JPE | .JFIF"},
    {u"Portable Network Graphics", u".PNG"},
    {u"Tag Image File Format", u".TIF | .TIFF"},
    {u"Windows Metafile", u".WMF"},
};

// The rows the list grows by while today's photo formats are shown.
constexpr const char16_t* kModernFormats[4][2] = {
    {u"High Efficiency Image File Format", u".HEIC | .HEIF"},
    {u"AV1 Image File Format", u".AVIF"},
    {u"WebP", u".WEBP"},
    {u"Camera Raw  (встроенное превью)", u".CR2 | .NEF | .ARW | .DNG | .ORF | .RW2"},
};

// The rows arrive as a reference to the array, which keeps its length for the loop; tables of
// different sizes can share this function. The list takes ownership of the items.
void addRows(QTreeWidget* list, const auto& rows)
{
    for (const auto& row : rows)
        list->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromUtf16(row[0]), QString::fromUtf16(row[1])}));
}

void fitColumns(QTreeWidget* list)
{
    // 205 and 165 pixels, or wider where this font needs it.
    const int widths[2] = {205, 165};
    // The column is first shrunk or grown to its contents, because columnWidth() then reports what
    // the text needs. With contents of 230 pixels, column 0 gets 238; with 150 it keeps the 205
    // from the table, since 158 is less.
    for (int c = 0; c < 2; ++c) {
        list->resizeColumnToContents(c);
        list->setColumnWidth(c, std::max(widths[c], list->columnWidth(c) + 8));
    }
}

} // namespace

CNastrDop::CNastrDop(const AdditionalSettingsRequest& request, QWidget* parent)
    : QDialog(parent), m_values(request)
{
    setWindowTitle(QStringLiteral("Дополнительные настройки"));

    auto* absolute = new QRadioButton(QStringLiteral("Абсолютный путь"), this);
    absolute->setObjectName(QStringLiteral("1028"));
    auto* relative =
        new QRadioButton(QStringLiteral("Путь относительно\nтекущей директории"), this);
    relative->setObjectName(QStringLiteral("1029"));
    auto* choose = new QPushButton(QStringLiteral(" задать..."), this);
    choose->setObjectName(QStringLiteral("1002"));
    m_directory = new QLineEdit(this);
    m_directory->setObjectName(QStringLiteral("1005"));
    m_directory->setReadOnly(true);
    auto* prefix = new QLineEdit(this);
    prefix->setObjectName(QStringLiteral("1004"));
    auto* formats = new QTreeWidget(this);
    formats->setObjectName(QStringLiteral("1001"));
    formats->setAccessibleName(QStringLiteral("Поддерживаемые форматы"));
    auto* extension = new QLineEdit(this);
    extension->setObjectName(QStringLiteral("1000"));
    extension->setFixedWidth(extension->fontMetrics().horizontalAdvance(u'W') * 6 + 12);

    auto* pathGroup =
        new QGroupBox(QStringLiteral("Заносить в поле \"Файл изображения\" значение"), this);
    auto* pathLayout = new QGridLayout(pathGroup);
    pathLayout->addWidget(absolute, 0, 0, 1, 2, Qt::AlignBottom);
    pathLayout->addWidget(relative, 0, 2);
    auto* directoryLabel = new QLabel(QStringLiteral("Текущая директория"), this);
    directoryLabel->setBuddy(m_directory);
    pathLayout->addWidget(directoryLabel, 1, 0);
    pathLayout->addWidget(choose, 1, 1);
    auto* prefixLabel = new QLabel(QStringLiteral("Префикс для относительного пути"), this);
    prefixLabel->setBuddy(prefix);
    pathLayout->addWidget(prefixLabel, 1, 2);
    pathLayout->addWidget(m_directory, 2, 0, 1, 2);
    pathLayout->addWidget(prefix, 2, 2);
    auto* explanation = new QLabel(
        QStringLiteral("Поле \"Файл изображения\" содержит путь к файлу изображения и заполняется "
                       "автоматически при добавлении изображения к итоговому набору."),
        this);
    explanation->setWordWrap(true);
    pathLayout->addWidget(explanation, 3, 0, 1, 3);
    pathLayout->setColumnStretch(0, 1);
    pathLayout->setColumnStretch(2, 1);

    auto* ahead = new QCheckBox(
        QStringLiteral("Готовить эскизы всех изображений директории заранее, в фоне"), this);
    ahead->setObjectName(QStringLiteral("thumbnailsAhead"));

    auto* formatGroup = new QGroupBox(QStringLiteral("Поддерживаемые форматы"), this);
    auto* formatLayout = new QVBoxLayout(formatGroup);
    formatLayout->addWidget(formats);
    auto* extensionRow = new QHBoxLayout;
    extensionRow->addStretch();
    auto* extensionLabel = new QLabel(QStringLiteral("Дополнительное расширение"), this);
    extensionLabel->setBuddy(extension);
    extensionRow->addWidget(extensionLabel);
    extensionRow->addWidget(extension);
    extensionRow->addStretch();
    formatLayout->addLayout(extensionRow);
    auto* modern = new QCheckBox(
        QStringLiteral("также показывать современные форматы (HEIC, AVIF, WebP, RAW)"), this);
    modern->setObjectName(QStringLiteral("modernFormats"));
    auto* fromXmp = new QCheckBox(
        QStringLiteral("Добавлять изображения с полями из их XMP, записанного программой"), this);
    fromXmp->setObjectName(QStringLiteral("fieldsFromXmp"));

    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    buttons->setCenterButtons(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pathGroup);
    layout->addWidget(formatGroup, 1);
    layout->addWidget(modern);
    layout->addWidget(ahead);
    layout->addWidget(fromXmp);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNastrDop::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &CNastrDop::chooseCurrentDirectory);

    // The exchange order of the dialog: the list, 1000, the radio group, 1004, 1005.
    m_exchange.addCustom(
        [this, formats] {
            formats->clear();
            formats->setColumnCount(2);
            formats->setHeaderLabels({QStringLiteral("Формат"), QStringLiteral("Расширение")});
            formats->setRootIsDecorated(false);
            formats->setSortingEnabled(false);
            formats->header()->setSectionsClickable(false);
            formats->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            addRows(formats, kFormats);
            if (m_values.modernFormats)
                addRows(formats, kModernFormats);
            fitColumns(formats);
        },
        [] { return QString(); });
    m_exchange.addText(extension, m_values.extension, definition(StrSetting::gsDop1).maxLength);
    m_exchange.addRadio({absolute, relative}, m_values.pathMode);
    m_exchange.addText(prefix, m_values.prefix, definition(StrSetting::gsDop2).maxLength);
    m_exchange.addText(m_directory, m_values.currentDirectory);
    m_exchange.addCheck(ahead, m_values.thumbnailsAhead);
    m_exchange.addCheck(modern, m_values.modernFormats);
    m_exchange.addCheck(fromXmp, m_values.fieldsFromXmp);
    m_exchange.load();
    // The list follows the check box at once, before OK.
    connect(modern, &QCheckBox::toggled, this, [formats](bool on) {
        while (formats->topLevelItemCount() > int(std::size(kFormats)))
            delete formats->takeTopLevelItem(formats->topLevelItemCount() - 1);
        if (on)
            addRows(formats, kModernFormats);
        fitColumns(formats);
    });
    formats->setMinimumSize(formats->columnWidth(0) + formats->columnWidth(1) + 8, 200);

    setTabOrder(absolute, relative);
    setTabOrder(relative, choose);
    setTabOrder(choose, m_directory);
    setTabOrder(m_directory, prefix);
    setTabOrder(prefix, formats);
    setTabOrder(formats, extension);
    setTabOrder(extension, modern);
    setTabOrder(modern, ahead);
    setTabOrder(ahead, fromXmp);

    m_chooseFolder = [](QWidget* owner) {
        return DialogFolders::instance().chooseDirectory(
            owner, QStringLiteral("Выберите директорию, которая должна стать текущей:"),
            FolderKind::WorkingDirectory);
    };
}

void CNastrDop::chooseCurrentDirectory()
{
    const QString chosen = m_chooseFolder(this);
    // An empty text means that no folder was chosen. In that case, and when the system refuses the
    // folder, both the value and the shown text stay as they were.
    if (chosen.isEmpty() || !QDir::setCurrent(chosen))
        return;
    // In force at once, for the whole program, whatever the dialog then ends with.
    m_values.currentDirectory = QDir::toNativeSeparators(QDir::currentPath());
    // The widget must follow the value, because save() reads this box too and would otherwise put
    // the former directory back into `m_values`.
    m_directory->setText(m_values.currentDirectory);
}

// When save() reports a failed check the dialog stays open and the user can correct the input.
void CNastrDop::accept()
{
    if (m_exchange.save())
        QDialog::accept();
}

void CNastrDop::store(AdditionalSettingsRequest& request) const
{
    request.pathMode = m_values.pathMode;
    request.prefix = m_values.prefix;
    request.extension = m_values.extension;
    request.currentDirectory = m_values.currentDirectory;
    request.thumbnailsAhead = m_values.thumbnailsAhead;
    request.modernFormats = m_values.modernFormats;
    request.fieldsFromXmp = m_values.fieldsFromXmp;
}

} // namespace lmx
