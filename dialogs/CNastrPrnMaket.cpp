/*
 * Builds the print layout dialog: a check box per field, the crop percentages, the picture counts
 * and two flags, all bound to `m_values`. A click on a field box does more than set a flag:
 * fieldClicked() saves the widgets, recalculates `distance` from the new state and loads the
 * widgets again. `distance` has no widget of its own and leaves the dialog only through store().
 * accept() saves once more before it closes.
 */
#include "dialogs/CNastrPrnMaket.h"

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

QLineEdit* numberBox(QWidget* parent, const char* id)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(id));
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(u'0') * 5 + 12);
    return box;
}

// All the marks carry the same object name, so a search by name cannot tell them apart.
QLabel* asterisk(QWidget* parent)
{
    QLabel* label = pictureLabel(QStringLiteral("asterisk"), QSize(9, 9), parent);
    label->setObjectName(QStringLiteral("173"));
    return label;
}

// A check box does not wrap its text by itself; the line breaks come from the "\n" in the string
// passed in.
QCheckBox* wrappedCheck(const QString& text, const char* id, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(id));
    return box;
}

} // namespace

CNastrPrnMaket::CNastrPrnMaket(const PrintLayoutRequest& request, QWidget* parent)
    : QDialog(parent), m_values(request)
{
    setWindowTitle(QStringLiteral("Настроить макет печати"));

    auto* fieldGroup = new QGroupBox(QStringLiteral("Выводить на печать поля"), this);
    auto* fieldLayout = new QVBoxLayout(fieldGroup);
    fieldLayout->setSpacing(2);
    for (int f = 0; f < kFieldCount; ++f) {
        // The resource's "Check1" gives way to the field's name.
        QString name = request.fieldNames.value(f);
        // Qt reads a single & in the text as the mark of a shortcut key and hides it. Doubled, it
        // is shown: "A&B" becomes "A&&B" and appears as "A&B". The replacement works on the local
        // copy, so the request keeps the plain name.
        m_fields[f] = new QCheckBox(name.replace(u'&', QStringLiteral("&&")), this);
        m_fields[f]->setObjectName(QString::number(1013 + f));
        fieldLayout->addWidget(m_fields[f]);
        // The lambda holds `f` by value, so each box reports its own index after the loop has
        // ended. clicked() is used because load() in fieldClicked() sets the boxes again; with
        // toggled() that could call the handler anew.
        connect(m_fields[f], &QCheckBox::clicked, this, [this, f] { fieldClicked(f); });
    }
    fieldLayout->addStretch();

    QLineEdit* cropTop = numberBox(this, "1005");
    QLineEdit* cropLeft = numberBox(this, "1007");
    QLineEdit* cropRight = numberBox(this, "1008");
    QLineEdit* cropBottom = numberBox(this, "1006");
    auto* cropGroup = new QGroupBox(QStringLiteral("ПодрезАть изображения (визуально)"), this);
    auto* cropLayout = new QGridLayout(cropGroup);
    // Returns a row without a parent; the addLayout() call that receives it takes ownership.
    const auto labelled = [this](const QString& text, QLineEdit* box) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(text, this));
        row->addWidget(box);
        row->addWidget(new QLabel(QStringLiteral("%"), this));
        return row;
    };
    cropLayout->addLayout(labelled(QStringLiteral("Сверху"), cropTop), 0, 1, Qt::AlignHCenter);
    cropLayout->addLayout(labelled(QStringLiteral("Слева"), cropLeft), 1, 0);
    QLabel* cropPicture = pictureLabel(QStringLiteral("crop"), QSize(100, 64), this);
    cropPicture->setObjectName(QStringLiteral("137"));
    cropLayout->addWidget(cropPicture, 1, 1, Qt::AlignCenter);
    cropLayout->addLayout(labelled(QStringLiteral("Справа"), cropRight), 1, 2);
    cropLayout->addLayout(labelled(QStringLiteral("Снизу"), cropBottom), 2, 1, Qt::AlignHCenter);

    QLineEdit* across = numberBox(this, "1001");
    QLineEdit* down = numberBox(this, "1009");
    auto* gridGroup = new QGroupBox(QStringLiteral("Массив изображений (на листе)"), this);
    auto* gridLayout = new QGridLayout(gridGroup);
    auto* acrossRow = new QHBoxLayout;
    acrossRow->addWidget(asterisk(this));
    acrossRow->addWidget(new QLabel(QStringLiteral("Число по горизонтали"), this));
    acrossRow->addWidget(across);
    gridLayout->addLayout(acrossRow, 0, 0, 1, 2, Qt::AlignRight);
    QLabel* gridPicture = pictureLabel(QStringLiteral("sheet-grid"), QSize(48, 48), this);
    gridPicture->setObjectName(QStringLiteral("153"));
    gridLayout->addWidget(gridPicture, 1, 1, Qt::AlignCenter);
    auto* downColumn = new QVBoxLayout;
    auto* downLabel = new QHBoxLayout;
    downLabel->addWidget(asterisk(this));
    downLabel->addWidget(new QLabel(QStringLiteral("Число по\nвертикали"), this));
    downColumn->addLayout(downLabel);
    downColumn->addWidget(down);
    gridLayout->addLayout(downColumn, 1, 0, Qt::AlignVCenter);

    QCheckBox* stretch =
        wrappedCheck(QStringLiteral("Растягивать\nмаленькие\nизображения"), "1031", this);
    QCheckBox* extensions =
        wrappedCheck(QStringLiteral("Отображать\nрасширения\nфайлов"), "1026", this);
    auto* flags = new QVBoxLayout;
    flags->addWidget(stretch);
    flags->addSpacing(12);
    flags->addWidget(extensions);
    flags->addStretch();
    auto* lowerRight = new QHBoxLayout;
    lowerRight->addWidget(gridGroup);
    lowerRight->addLayout(flags);

    auto* right = new QVBoxLayout;
    right->addWidget(cropGroup);
    right->addLayout(lowerRight);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(fieldGroup);
    columns->addLayout(right);

    auto* note = new QHBoxLayout;
    note->addWidget(asterisk(this), 0, Qt::AlignTop);
    auto* noteText = new QLabel(QStringLiteral("— Эти параметры нельзя изменять, находясь в режиме "
                                               "предварительного просмотра."),
                                this);
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);

    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    buttons->setCenterButtons(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(note);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNastrPrnMaket::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Exchange order: the field boxes, the crop, the extensions, the counts, stretching.
    const auto number = [this](QLineEdit* box, int i) {
        const IntSettingDef& def =
            definition(static_cast<IntSetting>(int(IntSetting::giPrint1) + i));
        m_exchange.addInteger(box, m_values.print[i], def.minimum, def.maximum);
    };
    // The field boxes must stay first, as fieldClicked() needs their new states even when a number
    // further on is rejected.
    for (int f = 0; f < kFieldCount; ++f)
        m_exchange.addCheck(m_fields[f], m_values.printField[f]);
    number(cropTop, 0);
    number(cropLeft, 1);
    number(cropRight, 2);
    number(cropBottom, 3);
    // Registered before the counts although its index is higher: the calls keep the exchange
    // order, while the index only says where the value lives. Indices 0 to 7 are each used once.
    m_exchange.addCheck(extensions, m_values.print[7]);
    number(across, 4);
    number(down, 5);
    m_exchange.addCheck(stretch, m_values.print[6]);
    m_exchange.load();

    // Field boxes first, then the numbers, then the flags. Here stretching comes before the
    // extensions, as on the screen, though the exchange has them the other way round.
    QList<QWidget*> order(m_fields.begin(), m_fields.end());
    order << cropTop << cropLeft << cropRight << cropBottom << across << down << stretch
          << extensions;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_fields[0]->setFocus();
}

void CNastrPrnMaket::fieldClicked(int field)
{
    // The check boxes come first in the exchange: their new states are read even when a
    // later box fails its check (its message is shown, the adjustment still happens).
    m_exchange.save();
    // Must run after save(), because `printField[field]` holds the state before the click until
    // then. The old distance goes in and the new one replaces it, so each click builds on the
    // result of the last.
    m_values.distance = PrintLayoutRequest::adjustedDistance(
        m_values.distance, m_values.step, field, m_values.printField[field] != 0);
    // Writes `m_values` back into the widgets, so they and the working copy agree again after the
    // adjustment.
    m_exchange.load();
}

// The distance needs no work here, since the clicks have already brought it up to date.
void CNastrPrnMaket::accept()
{
    if (m_exchange.save())
        QDialog::accept();
}

// Passes on the adjusted distance together with the flags and numbers, because it depends on the
// fields chosen. `step` and `fieldNames` were only input and are left as the caller has them.
// After Cancel this should not be called: `m_values` may already hold changes made by clicks.
void CNastrPrnMaket::store(PrintLayoutRequest& request) const
{
    request.printField = m_values.printField;
    request.print = m_values.print;
    request.distance = m_values.distance;
}

} // namespace lmx
