/*
 * Builds the advanced print dialog and binds its widgets to `m_values`, a working copy of the
 * request. Most numbers live in one array, `adv`, whose index also selects the limits in the
 * settings table. load() fills the widgets, updateEnabling() then greys out what belongs to a
 * header or footer that is switched off, and accept() saves before closing. The caller's request
 * changes only in store(), so Cancel drops the edits even though a click on the header box saves
 * into the copy early.
 */
#include "dialogs/CNastrPrnAdv.h"

#include "dialogs/DialogNotice.h"
#include "dialogs/DialogPictures.h"
#include "document/SettingsTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lmx {
namespace {

// Makes a narrow box for six digits plus 12 pixels of frame: digits of 7 pixels give 54. The
// limits on the number are not set here but when the box is registered with the exchange.
QLineEdit* numberBox(QWidget* parent, const char* id)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(id));
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(u'0') * 6 + 12);
    return box;
}

// The width is a minimum, not fixed as in numberBox(), so a header or footer text can use the
// space that the layout has left.
QLineEdit* textBox(QWidget* parent, const char* id)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(id));
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(u'x') * 28);
    return box;
}

QCheckBox* check(const QString& text, const char* id, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(id));
    return box;
}

} // namespace

CNastrPrnAdv::CNastrPrnAdv(const AdvancedPrintRequest& request, QWidget* parent)
    : QDialog(parent), m_values(request)
{
    setWindowTitle(QStringLiteral("Расширенные настройки печати"));
    const QString units = QStringLiteral("ед.");
    const QString fontSize = QStringLiteral("Размер шрифта");

    // Header.
    m_header = check(QStringLiteral("Выводить на печать"), "1013", this);
    m_headerText = textBox(this, "1000");
    m_headerSize = numberBox(this, "1004");
    m_headerSizeLabel = new QLabel(fontSize, this);
    m_headerSizeLabel->setObjectName(QStringLiteral("1032"));
    auto* headerGroup = new QGroupBox(QStringLiteral("Верхний колонтитул"), this);
    auto* headerLayout = new QGridLayout(headerGroup);
    headerLayout->addWidget(m_header, 0, 0, Qt::AlignHCenter);
    headerLayout->addWidget(m_headerSizeLabel, 0, 1, Qt::AlignHCenter);
    headerLayout->addWidget(m_headerText, 1, 0);
    headerLayout->addWidget(m_headerSize, 1, 1, Qt::AlignHCenter);

    // Picture area: where the text goes, and its size.
    auto* below = new QRadioButton(QStringLiteral("Снизу"), this);
    below->setObjectName(QStringLiteral("1028"));
    auto* right = new QRadioButton(QStringLiteral("Справа"), this);
    right->setObjectName(QStringLiteral("1029"));
    QCheckBox* fromBorder =
        check(QStringLiteral("Текст начина- ется от границы изображения"), "1016", this);
    QLineEdit* textSize = numberBox(this, "1005");
    auto* placeGroup = new QGroupBox(QStringLiteral("Расположение текста"), this);
    auto* placeLayout = new QGridLayout(placeGroup);
    QLabel* framePicture = pictureLabel(QStringLiteral("sheet-text"), QSize(44, 40), this);
    framePicture->setObjectName(QStringLiteral("156"));
    placeLayout->addWidget(framePicture, 0, 0, Qt::AlignCenter);
    placeLayout->addWidget(right, 0, 1);
    placeLayout->addWidget(below, 1, 0);
    placeLayout->addWidget(fromBorder, 2, 0, 1, 2);
    auto* areaGroup = new QGroupBox(QStringLiteral("Область изображений"), this);
    auto* areaLayout = new QHBoxLayout(areaGroup);
    areaLayout->addWidget(placeGroup);
    auto* textSizeColumn = new QVBoxLayout;
    textSizeColumn->addStretch();
    textSizeColumn->addWidget(new QLabel(fontSize, this), 0, Qt::AlignHCenter);
    textSizeColumn->addWidget(textSize, 0, Qt::AlignHCenter);
    textSizeColumn->addStretch();
    areaLayout->addLayout(textSizeColumn);

    // Footer.
    m_footer = check(QStringLiteral("Выводить на печать"), "1014", this);
    m_footerText = textBox(this, "1001");
    m_footerSize = numberBox(this, "1006");
    m_footerSizeLabel = new QLabel(fontSize, this);
    m_footerSizeLabel->setObjectName(QStringLiteral("1033"));
    m_pageNumbers = check(QStringLiteral("Номера страниц"), "1015", this);
    auto* footerGroup = new QGroupBox(QStringLiteral("Нижний колонтитул"), this);
    auto* footerLayout = new QGridLayout(footerGroup);
    footerLayout->addWidget(m_footer, 0, 0, Qt::AlignHCenter);
    footerLayout->addWidget(m_footerSizeLabel, 0, 1, Qt::AlignHCenter);
    footerLayout->addWidget(m_footerText, 1, 0);
    footerLayout->addWidget(m_footerSize, 1, 1, Qt::AlignHCenter);
    footerLayout->addWidget(m_pageNumbers, 2, 0);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(headerGroup);
    leftColumn->addWidget(areaGroup);
    leftColumn->addWidget(footerGroup);

    // Margins, distances, printable area.
    const auto row = [this, units](QGridLayout* grid, int r, const QString& text, QLineEdit* box) {
        grid->addWidget(new QLabel(text, this), r, 0);
        grid->addWidget(box, r, 1);
        grid->addWidget(new QLabel(units, this), r, 2);
    };
    QLineEdit* marginTop = numberBox(this, "1010");
    QLineEdit* marginLeft = numberBox(this, "1011");
    auto* marginGroup = new QGroupBox(QStringLiteral("Величина отступа от края"), this);
    auto* marginLayout = new QGridLayout(marginGroup);
    row(marginLayout, 0, QStringLiteral("Сверху"), marginTop);
    row(marginLayout, 1, QStringLiteral("Слева"), marginLeft);

    QLineEdit* across = numberBox(this, "1002");
    QLineEdit* down = numberBox(this, "1007");
    auto* distanceGroup = new QGroupBox(QStringLiteral("Расстояния между изображениями"), this);
    auto* distanceLayout = new QGridLayout(distanceGroup);
    auto* acrossRow = new QHBoxLayout;
    acrossRow->addWidget(new QLabel(QStringLiteral("По горизонтали"), this));
    acrossRow->addWidget(across);
    acrossRow->addWidget(new QLabel(units, this));
    distanceLayout->addLayout(acrossRow, 0, 0, 1, 2, Qt::AlignRight);
    auto* downColumn = new QVBoxLayout;
    downColumn->addWidget(new QLabel(QStringLiteral("По вертикали"), this));
    auto* downRow = new QHBoxLayout;
    downRow->addWidget(down);
    downRow->addWidget(new QLabel(units, this));
    downColumn->addLayout(downRow);
    distanceLayout->addLayout(downColumn, 1, 0, Qt::AlignVCenter);
    QLabel* spacingPicture = pictureLabel(QStringLiteral("sheet-spacing"), QSize(60, 60), this);
    spacingPicture->setObjectName(QStringLiteral("152"));
    distanceLayout->addWidget(spacingPicture, 1, 1, Qt::AlignCenter);

    // The sides are named by length and not as width and height, so the values do not depend on
    // how the sheet is turned.
    QLineEdit* longer = numberBox(this, "1008");
    QLineEdit* shorter = numberBox(this, "1009");
    auto* areaSizeGroup = new QGroupBox(QStringLiteral("Область печати листа"), this);
    auto* areaSizeLayout = new QGridLayout(areaSizeGroup);
    row(areaSizeLayout, 0, QStringLiteral("Большая сторона"), longer);
    row(areaSizeLayout, 1, QStringLiteral("Меньшая сторона"), shorter);
    auto* a4 = new QLabel(QStringLiteral("(По умолчанию выставлены размеры для формата А4)"), this);
    a4->setWordWrap(true);
    areaSizeLayout->addWidget(a4, 2, 0, 1, 3);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(marginGroup);
    rightColumn->addWidget(distanceGroup);
    rightColumn->addWidget(areaSizeGroup);
    rightColumn->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(leftColumn);
    columns->addLayout(rightColumn);
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    buttons->setCenterButtons(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    // Gives the scale for the boxes marked with the unit: 100 units are one inch or 25.4 mm. The
    // long side of A4, 297 mm, is thus about 1169 units.
    auto* unitsText = new QLabel(QStringLiteral("1 ед. = 1/100 дюйма = 0,254 мм"), this);
    layout->addWidget(unitsText, 0, Qt::AlignRight);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNastrPrnAdv::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Exchange order of the dialog's table.
    const auto number = [this](QLineEdit* box, int i) {
        const IntSettingDef& def =
            definition(static_cast<IntSetting>(int(IntSetting::giPrAdv1) + i));
        m_exchange.addInteger(box, m_values.adv[i], def.minimum, def.maximum);
    };
    const auto textLimit = [](StrSetting s) { return definition(s).maxLength; };
    // The calls follow the exchange order, not the index order: the margins (12, 13) come before
    // the distances (10, 11) and the sheet sides (7, 8). Each index from 0 to 13 is used once, so
    // a new widget needs an index of its own.
    m_exchange.addCheck(m_header, m_values.adv[0]);
    m_exchange.addCheck(m_footer, m_values.adv[1]);
    number(m_headerSize, 2);
    number(m_footerSize, 3);
    m_exchange.addText(m_headerText, m_values.header, textLimit(StrSetting::gsPrAdv1));
    m_exchange.addText(m_footerText, m_values.footer, textLimit(StrSetting::gsPrAdv2));
    number(textSize, 4);
    // The order in the braces fixes which value of `adv[5]` stands for which side; it must not
    // follow a change in the layout.
    m_exchange.addRadio({below, right}, m_values.adv[5]);
    m_exchange.addCheck(m_pageNumbers, m_values.adv[6]);
    number(marginTop, 12);
    number(marginLeft, 13);
    number(across, 10);
    number(down, 11);
    number(longer, 7);
    number(shorter, 8);
    m_exchange.addCheck(fromBorder, m_values.adv[9]);
    // Comes after the last registration, or the widgets added later would stay empty.
    m_exchange.load();

    // clicked() is sent for user actions and not for setChecked(), so load() does not trigger
    // this. The result of save() is ignored on purpose of the flow here: the dependent widgets are
    // switched even if some number fails its check.
    connect(m_header, &QCheckBox::clicked, this, [this] {
        m_exchange.save();
        updateEnabling();
    });
    // No save() is needed for the enabling itself, because updateEnabling() reads the check boxes
    // and not `m_values`.
    connect(m_footer, &QCheckBox::clicked, this, &CNastrPrnAdv::updateEnabling);
    // The first call has to follow load(), since only then do the boxes show the stored state.
    updateEnabling();

    // The tab order goes down the left column, then down the right one. It is set by hand because
    // the widgets were not created in this order.
    const QList<QWidget*> order{
        m_header,   m_headerText, m_headerSize, below,        right,         fromBorder,
        textSize,   m_footer,     m_footerText, m_footerSize, m_pageNumbers, marginTop,
        marginLeft, across,       down,         longer,       shorter};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_header->setFocus();
}

// Works from the two check boxes alone and can be called at any time after the widgets exist.
// Disabled boxes keep their contents, so switching the header off and on again brings back its
// text and size. The page number box depends on the footer and is greyed out with it, but its
// check mark stays.
void CNastrPrnAdv::updateEnabling()
{
    const bool header = m_header->isChecked();
    m_headerText->setEnabled(header);
    m_headerSize->setEnabled(header);
    m_headerSizeLabel->setEnabled(header);
    const bool footer = m_footer->isChecked();
    m_footerText->setEnabled(footer);
    m_footerSize->setEnabled(footer);
    m_footerSizeLabel->setEnabled(footer);
    m_pageNumbers->setEnabled(footer);
}

// A failed check keeps the dialog open, and store() should then wait for a later success.
void CNastrPrnAdv::accept()
{
    if (m_exchange.save())
        QDialog::accept();
}

// Replaces the whole request, not single members. What the dialog does not edit goes back as it
// was at construction, so changes made to the request in the meantime would be lost.
void CNastrPrnAdv::store(AdvancedPrintRequest& request) const
{
    request = m_values;
}

} // namespace lmx
