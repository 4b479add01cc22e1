#include "dialogs/CNastrFields.h"

#include "dialogs/DialogNotice.h"
#include "dialogs/DialogPictures.h"
#include "document/SettingsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lmx {
namespace {

// One row of fixed text. `length` is only displayed and limits nothing; `system` picks the word in
// the status column. The position in `kRows` is the field index, so the order must match that of
// the names.
struct FieldRow
{
    const char16_t* length;
    bool system;
};

// The fixed texts of the table: what the editing dialogs allow in each field.
constexpr FieldRow kRows[kFieldCount] = {
    {u"50", true},   {u"(50)", false}, {u"50", false},       {u"(50)", false}, {u"50", false},
    {u"50", false},  {u"50", false},   {u"50", false},       {u"50", false},   {u"50", false},
    {u"200", false}, {u"30", true},    {u"[MAX_PATH]", true}};

QFrame* line(QFrame::Shape shape, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QLabel* centred(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // As many lines as the heading needs at its column's width, whatever the font.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 20);
    // Word wrap has to be on before this, or the height would not count the wrapped lines. An
    // average character of 7 pixels gives a width of 140, and the height is what the text takes at
    // 140.
    label->setMinimumHeight(label->heightForWidth(label->minimumWidth()));
    return label;
}

} // namespace

CNastrFields::CNastrFields(const FieldSettingsRequest& request, QWidget* parent)
    : QDialog(parent), m_values(request)
{
    setWindowTitle(QStringLiteral("Настроить поля данных"));

    // An etched table: columns name | length | show name | status, a line under the headings.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    const int columns[] = {1, 3, 5, 7, 9};
    for (int c = 0; c <= 10; c += 2)
        grid->addWidget(line(QFrame::VLine, this), 0, c, kFieldCount + 3, 1);
    grid->addWidget(line(QFrame::HLine, this), 0, 0, 1, 11);
    grid->addWidget(centred(QStringLiteral("Название поля"), this), 1, columns[0]);
    grid->addWidget(centred(QStringLiteral("Максимальная длина содержимого, символов"), this), 1,
                    columns[1]);
    grid->addWidget(
        centred(QStringLiteral("Отображать название поля (при просмотре и печати)"), this), 1,
        columns[2]);
    grid->addWidget(centred(QStringLiteral("Статус поля"), this), 1, columns[3]);
    grid->addWidget(centred(QStringLiteral("Свойство XMP (настройка программы)"), this), 1,
                    columns[4]);
    grid->addWidget(line(QFrame::HLine, this), 2, 0, 1, 11);

    QList<QWidget*> order;
    QList<QCheckBox*> checks;
    for (int f = 0; f < kFieldCount; ++f) {
        const int row = 3 + f;
        auto* name = new QLineEdit(this);
        name->setObjectName(QString::number(1000 + f));
        name->setAccessibleName(QStringLiteral("Название поля %1").arg(f + 1));
        name->setMinimumWidth(name->fontMetrics().averageCharWidth() * 22);
        grid->addWidget(name, row, columns[0]);
        // Fields 2 and 4 carry no limits: their length is only a recommendation.
        const int limit = definition(selName(f)).maxLength;
        m_exchange.addText(name, m_values.names[f], limit > 0 ? limit : ValueExchange::Unlimited);
        order.append(name);

        auto* lengthCell = new QHBoxLayout;
        lengthCell->addStretch();
        lengthCell->addWidget(new QLabel(QString::fromUtf16(kRows[f].length), this));
        if (limit <= 0)
            lengthCell->addWidget(pictureLabel(QStringLiteral("asterisk"), QSize(9, 9), this), 0,
                                  Qt::AlignTop);
        lengthCell->addStretch();
        grid->addLayout(lengthCell, row, columns[1]);

        auto* show = new QCheckBox(this);
        show->setObjectName(QString::number(1013 + f));
        show->setAccessibleName(QStringLiteral("Отображать название поля %1").arg(f + 1));
        grid->addWidget(show, row, columns[2], Qt::AlignCenter);
        checks.append(show);

        grid->addWidget(new QLabel(kRows[f].system ? QStringLiteral("Системное")
                                                   : QStringLiteral("Пользовательское"),
                                   this),
                        row, columns[3]);

        if (f < kXmpMappableFields) {
            auto* xmp = new QComboBox(this);
            xmp->setObjectName(QStringLiteral("xmp%1").arg(f + 1));
            xmp->setAccessibleName(QStringLiteral("Свойство XMP поля %1").arg(f + 1));
            for (const XmpProperty p : xmpProperties())
                xmp->addItem(p == XmpProperty::None ? QStringLiteral("—") : xmpPropertyName(p),
                             int(p));
            xmp->setCurrentIndex(xmp->findData(int(m_values.xmp[size_t(f)])));
            grid->addWidget(xmp, row, columns[4]);
            m_xmp.append(xmp);
            connect(xmp, &QComboBox::activated, this, [this, f] { keepXmpPropertyUnique(f); });
        } else {
            grid->addWidget(new QLabel(QStringLiteral("—"), this), row, columns[4],
                            Qt::AlignCenter);
        }
    }
    grid->addWidget(line(QFrame::HLine, this), kFieldCount + 3, 0, 1, 11);
    grid->setColumnStretch(columns[0], 1);
    for (int f = 0; f < kFieldCount; ++f)
        m_exchange.addCheck(checks[f], m_values.showName[f]);
    order.append(QList<QWidget*>(checks.cbegin(), checks.cend()));
    order.append(QList<QWidget*>(m_xmp.cbegin(), m_xmp.cend()));

    auto* note = new QHBoxLayout;
    note->addWidget(pictureLabel(QStringLiteral("asterisk"), QSize(9, 9), this), 0, Qt::AlignTop);
    auto* noteText = new QLabel(
        QStringLiteral("—  С этих полей сняты все ограничения на длину их содержимого и названия "
                       "(но НЕ рекомендуется выходить за рамки стандартных ограничений в 50 и 30 "
                       "символов соответственно)."),
        this);
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);

    QDialogButtonBox* buttons = makeOkCancelButtons(this);
    buttons->setCenterButtons(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(note);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNastrFields::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_exchange.load();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    order.first()->setFocus();
}

// Closes the dialog only if all the input passed; otherwise it stays open for correction.
void CNastrFields::accept()
{
    if (m_exchange.save())
        QDialog::accept();
}

void CNastrFields::keepXmpPropertyUnique(int field)
{
    const QVariant chosen = m_xmp.at(field)->currentData();
    if (chosen.toInt() == int(XmpProperty::None))
        return;
    for (qsizetype f = 0; f < m_xmp.size(); ++f) {
        if (f != field && m_xmp.at(f)->currentData() == chosen)
            m_xmp.at(f)->setCurrentIndex(0);
    }
}

void CNastrFields::store(FieldSettingsRequest& request) const
{
    request.names = m_values.names;
    request.showName = m_values.showName;
    for (qsizetype f = 0; f < m_xmp.size(); ++f)
        request.xmp[size_t(f)] = XmpProperty(m_xmp.at(f)->currentData().toInt());
}

} // namespace lmx
