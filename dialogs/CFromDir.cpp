#include "dialogs/CFromDir.h"

#include "dialogs/DialogFolders.h"
#include "dialogs/DialogNotice.h"
#include "imaging/DevicePixels.h"
#include "imaging/FitIntoSquare.h"
#include "imaging/PreviewLoader.h"
#include "platform/Cp1251.h"
#include "platform/FileNameBytes.h"
#include "platform/ImagePath.h"
#include "setops/Scan.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

namespace lmx {
namespace {

// Picture 1047: the words "Нет изображения" on the dialog's background.
QPixmap noImagePicture()
{
    // Two pixels smaller than the preview square, so the label lies inside the one-pixel outline
    // that paintEvent() draws: 198 within 200.
    QPixmap pixmap(CFromDir::kPreviewSide - 2, CFromDir::kPreviewSide - 2);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setFont(QFont(QStringLiteral("Arial"), 12));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Нет изображения"));
    return pixmap;
}

} // namespace

CFromDir::CFromDir(const FromDirRequest& request, QWidget* parent)
    : QDialog(parent), m_extension(cp1251::toLower(request.additionalExtension)),
      m_modernFormats(request.modernFormats)
{
    setWindowTitle(QStringLiteral("Переформировать предв. набор из директории"));
    setFixedSize(400, 340);
    auto* caption = new QLabel(QStringLiteral("Директория с изображениями:"), this);
    caption->setGeometry(10, 8, 380, 18);
    m_directoryEdit = new QLineEdit(this);
    m_directoryEdit->setObjectName(QStringLiteral("1000"));
    m_directoryEdit->setGeometry(10, 28, 340, 24);
    caption->setBuddy(m_directoryEdit);
    m_browseButton = new QPushButton(QStringLiteral("..."), this);
    m_browseButton->setObjectName(QStringLiteral("1002"));
    m_browseButton->setGeometry(356, 28, 34, 24);
    m_countLabel = new QLabel(QStringLiteral("Найденные файлы (0):"), this);
    m_countLabel->setObjectName(QStringLiteral("1003"));
    m_countLabel->setGeometry(10, 66, 170, 18);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("1001"));
    m_list->setGeometry(10, kPreviewTop, 170, kPreviewSide);
    m_list->setAccessibleName(QStringLiteral("Найденные файлы"));
    m_noImage = new QLabel(this);
    m_noImage->setObjectName(QStringLiteral("1047"));
    m_noImage->setPixmap(noImagePicture());
    m_noImage->setGeometry(kPreviewLeft + 1, kPreviewTop + 1, kPreviewSide - 2, kPreviewSide - 2);
    m_noImage->hide();
    // Decoded off the user-interface thread: a key held down in the list stays smooth.
    m_loader = new PreviewLoader(this);
    connect(m_loader, &PreviewLoader::loaded, this, [this](const DecodedImage& image) {
        m_preview = image;
        m_noImage->setVisible(m_preview.isEmpty());
        update();
    });
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    buttons->setGeometry(10, 300, 380, 32);

    m_chooseFolder = [this](QWidget* owner) {
        return DialogFolders::instance().chooseDirectory(
            owner, QStringLiteral("Выберите директорию с изображениями:"),
            FolderKind::PictureDirectory, m_directoryEdit->text().trimmed());
    };
    connect(buttons, &QDialogButtonBox::accepted, this, &CFromDir::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browseButton, &QPushButton::clicked, this, &CFromDir::browse);
    connect(m_list, &QListWidget::currentRowChanged, this, &CFromDir::selectionChanged);
    connect(m_directoryEdit, &QLineEdit::textChanged, this, &CFromDir::relist);

    m_directoryEdit->setText(request.directory);
    relist(); // also when the text was empty: setText emits nothing then
}

void CFromDir::relist()
{
    m_list->clear();
    m_names.clear();
    m_loader->cancel();
    m_preview.release();
    m_noImage->hide();
    const QString text = m_directoryEdit->text().trimmed();
    if (!text.isEmpty()) {
        m_listingDirectory = withTrailingSeparator(resolveDirectoryPath(text));
        if (std::optional<QStringList> names =
                listPictureNames(m_listingDirectory, m_extension, nullptr, m_modernFormats)) {
            sortPictureNames(*names);
            m_names = std::move(*names);
            for (const QString& name : std::as_const(m_names))
                m_list->addItem(displayedFileName(name));
        }
    }
    // An emptied text lists nothing: the count says so too.
    m_countLabel->setText(QStringLiteral("Найденные файлы (%1):").arg(m_list->count()));
    update();
}

void CFromDir::browse()
{
    const QString folder = m_chooseFolder ? m_chooseFolder(this) : QString();
    if (!folder.isEmpty())
        m_directoryEdit->setText(folder);
}

void CFromDir::selectionChanged()
{
    m_noImage->hide();
    m_preview.release();
    const int row = m_list->currentRow();
    // The current row is -1 when nothing is selected; then a pending load is cancelled instead.
    if (row >= 0 && row < m_names.size())
        m_loader->load(m_listingDirectory + m_names.at(row),
                       devicePixels(kPreviewSide, devicePixelRatioF()));
    else
        m_loader->cancel();
    update();
}

QRect CFromDir::previewRect() const
{
    if (m_preview.isEmpty() || m_list->count() == 0)
        return {};
    return FitIntoSquare(m_preview.width(), m_preview.height(), kPreviewSide, previewLeft(),
                         kPreviewTop);
}

int CFromDir::previewLeft() const
{
    // The square moves right when the list widens for its names.
    return m_noImage->x() - 1;
}

bool CFromDir::isNoImageShown() const
{
    // isHidden() reports the label's own flag, so the answer is right even before the dialog is on
    // screen, where isVisible() would be false.
    return !m_noImage->isHidden();
}

bool CFromDir::isPreviewLoading() const
{
    return m_loader->isLoading();
}

void CFromDir::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the given width, so 199 gives an outline 200 pixels
    // wide.
    painter.drawRect(previewLeft(), kPreviewTop, kPreviewSide - 1, kPreviewSide - 1);
    const QRect target = previewRect();
    if (!target.isEmpty())
        m_preview.draw(painter, target, QRect(0, 0, m_preview.width(), m_preview.height()));
}

void CFromDir::accept()
{
    // Only an empty text is refused. A directory without pictures is accepted, and store() then
    // returns an empty name list.
    if (m_directoryEdit->text().trimmed().isEmpty()) {
        showDialogNotice(this, QStringLiteral("Поле директории не может быть пустым!"));
        m_directoryEdit->setFocus();
        return;
    }
    QDialog::accept();
}

void CFromDir::store(FromDirRequest& request) const
{
    request.directory = m_directoryEdit->text();
    request.names = m_names;
}

} // namespace lmx
