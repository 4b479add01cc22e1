#include "dialogs/CNastrView.h"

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
#include <QVBoxLayout>

namespace lmx {
namespace {

// Maps a slot of the request's view array to its setting by counting on from giView1: slot 0 is
// giView1 itself, slot 7 is seven enumerators later. The giView settings must therefore stay
// consecutive and in the same order as the array, or a box gets the limits of another setting.
IntSetting viewSetting(int i)
{
    return static_cast<IntSetting>(int(IntSetting::giView1) + i);
}

// The edit boxes are 40 dialog units wide: about six digits of the dialog font.
QLineEdit* numberBox(QWidget* parent, const char* id)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(id));
    // The extra 12 pixels leave room for the frame and inner margins: with digits 8 pixels wide
    // the box is 8 * 6 + 12 = 60 pixels.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(u'0') * 6 + 12);
    return box;
}

// A check box takes a single ampersand as the mark of a shortcut letter and hides it, so each one
// is doubled: a field named "R&D" becomes "R&&D" and shows as "R&D". The copy is needed because
// replace() changes the string it is called on.
QString checkText(const QString& name)
{
    QString text = name;
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

CNastrView::CNastrView(const ViewSettingsRequest& request, QWidget* parent)
    : QDialog(parent), m_values(request)
{
    setWindowTitle(QStringLiteral("Настроить отображение"));

    QLineEdit* side = numberBox(this, "1000");
    QLineEdit* cropTop = numberBox(this, "1005");
    QLineEdit* cropLeft = numberBox(this, "1007");
    QLineEdit* cropRight = numberBox(this, "1008");
    QLineEdit* cropBottom = numberBox(this, "1006");
    QLineEdit* distance = numberBox(this, "1009");
    QLineEdit* marginTop = numberBox(this, "1010");
    QLineEdit* marginLeft = numberBox(this, "1011");
    QLineEdit* fontSize = numberBox(this, "1004");
    auto* extensions = new QCheckBox(QStringLiteral("Отображать\nрасширения\nфайлов"), this);
    extensions->setObjectName(QStringLiteral("1026"));
    auto* stretch = new QCheckBox(QStringLiteral("Растягивать\nмаленькие\nизображения"), this);
    stretch->setObjectName(QStringLiteral("1031"));
    std::array<QCheckBox*, kFieldCount> fields{};

    // Left column: the side, then the field check boxes.
    auto* sizeGroup = new QGroupBox(QStringLiteral("Размер изображений"), this);
    auto* sizeLayout = new QGridLayout(sizeGroup);
    auto* sideText =
        new QLabel(QStringLiteral("Сторона квадрата, в который вписывается изображение:"), this);
    sideText->setWordWrap(true);
    sizeLayout->addWidget(sideText, 0, 0, 1, 3);
    sizeLayout->addWidget(side, 1, 0);
    sizeLayout->addWidget(new QLabel(QStringLiteral("пикселей"), this), 1, 1);
    sizeLayout->setColumnStretch(2, 1);

    auto* fieldGroup = new QGroupBox(QStringLiteral("Отображать поля"), this);
    auto* fieldLayout = new QVBoxLayout(fieldGroup);
    fieldLayout->setSpacing(2);
    for (int f = 0; f < kFieldCount; ++f) {
        // The resource's "Check1" gives way to the field's name, without a colon.
        fields[f] = new QCheckBox(checkText(request.fieldNames.value(f)), this);
        fields[f]->setObjectName(QString::number(1013 + f));
        fieldLayout->addWidget(fields[f]);
    }
    fieldLayout->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(sizeGroup);
    left->addWidget(fieldGroup, 1);

    // Right column: crop around its picture, margins beside the font size, distance beside
    // the two flags.
    auto* cropGroup =
        new QGroupBox(QStringLiteral("ПодрезАть изображения (только просмотр)"), this);
    auto* cropLayout = new QGridLayout(cropGroup);
    auto labelled = [this](const QString& text, QLineEdit* box, const QString& unit) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(text, this);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
        row->addWidget(new QLabel(unit, this));
        return row;
    };
    const QString percent = QStringLiteral("%");
    cropLayout->addLayout(labelled(QStringLiteral("Сверху"), cropTop, percent), 0, 1,
                          Qt::AlignHCenter);
    cropLayout->addLayout(labelled(QStringLiteral("Слева"), cropLeft, percent), 1, 0);
    QLabel* cropPicture = pictureLabel(QStringLiteral("crop"), QSize(100, 64), this);
    cropPicture->setObjectName(QStringLiteral("137"));
    cropLayout->addWidget(cropPicture, 1, 1, Qt::AlignCenter);
    cropLayout->addLayout(labelled(QStringLiteral("Справа"), cropRight, percent), 1, 2);
    cropLayout->addLayout(labelled(QStringLiteral("Снизу"), cropBottom, percent), 2, 1,
                          Qt::AlignHCenter);

    const QString pixels = QStringLiteral("пикселей");
    auto* marginGroup = new QGroupBox(QStringLiteral("Величина отступа от края"), this);
    auto* marginLayout = new QGridLayout(marginGroup);
    auto buddyLabel = [this](const QString& text, QWidget* box) {
        auto* label = new QLabel(text, this);
        label->setBuddy(box);
        return label;
    };
    marginLayout->addWidget(buddyLabel(QStringLiteral("Сверху"), marginTop), 0, 0);
    marginLayout->addWidget(marginTop, 0, 1);
    marginLayout->addWidget(new QLabel(pixels, this), 0, 2);
    marginLayout->addWidget(buddyLabel(QStringLiteral("Слева"), marginLeft), 1, 0);
    marginLayout->addWidget(marginLeft, 1, 1);
    marginLayout->addWidget(new QLabel(pixels, this), 1, 2);
    auto* fontColumn = new QVBoxLayout;
    fontColumn->addWidget(buddyLabel(QStringLiteral("Размер шрифта:"), fontSize));
    fontColumn->addWidget(fontSize);
    fontColumn->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(marginGroup);
    middle->addLayout(fontColumn);
    middle->addStretch();

    auto* distanceGroup = new QGroupBox(QStringLiteral("Расстояния"), this);
    auto* distanceLayout = new QGridLayout(distanceGroup);
    distanceLayout->addWidget(buddyLabel(QStringLiteral("По вертикали"), distance), 0, 0);
    distanceLayout->addWidget(distance, 1, 0);
    distanceLayout->addWidget(new QLabel(pixels, this), 2, 0);
    QLabel* distancePicture = pictureLabel(QStringLiteral("distance"), QSize(50, 68), this);
    distancePicture->setObjectName(QStringLiteral("138"));
    distanceLayout->addWidget(distancePicture, 0, 1, 3, 1, Qt::AlignCenter);
    auto* flags = new QVBoxLayout;
    flags->addWidget(stretch);
    flags->addWidget(extensions);
    flags->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(distanceGroup);
    bottom->addLayout(flags);
    bottom->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(cropGroup);
    right->addLayout(middle);
    right->addLayout(bottom);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    buttons->setCenterButtons(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNastrView::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The exchange order of the dialog: 1000 first, 1031 last.
    auto number = [this](QLineEdit* box, int i) {
        const IntSettingDef& def = definition(viewSetting(i));
        m_exchange.addInteger(box, m_values.view[i], def.minimum, def.maximum);
    };
    number(side, 0);
    number(cropTop, 1);
    number(cropLeft, 2);
    number(cropRight, 3);
    number(cropBottom, 4);
    number(distance, 7);
    number(marginTop, 5);
    number(marginLeft, 6);
    m_exchange.addCheck(extensions, m_values.view[10]);
    for (int f = 0; f < kFieldCount; ++f)
        m_exchange.addCheck(fields[f], m_values.viewField[f]);
    number(fontSize, 8);
    m_exchange.addCheck(stretch, m_values.view[9]);
    m_exchange.load();

    // Keyboard order: left column top down, then the right column.
    QList<QWidget*> order{side};
    for (QCheckBox* box : fields)
        order.append(box);
    order << cropTop << cropLeft << cropRight << cropBottom << marginTop << marginLeft << fontSize
          << distance << stretch << extensions;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    side->setFocus();
}

// When the exchange refuses the input the base accept() is skipped, so the dialog stays open for a
// correction.
void CNastrView::accept()
{
    if (m_exchange.save())
        QDialog::accept();
}

// Copies only the two members this dialog edits; the rest of the caller's request, such as the
// field names, is left alone.
void CNastrView::store(ViewSettingsRequest& request) const
{
    request.view = m_values.view;
    request.viewField = m_values.viewField;
}

} // namespace lmx
