#include "dialogs/CEditAll.h"
#include "dialogs/CEditSel.h"
#include "dialogs/CNastrDop.h"
#include "dialogs/CNastrFields.h"
#include "dialogs/CNastrView.h"
#include "dialogs/DialogRegistry.h"
#include "dialogs/MultiLineEdit.h"
#include "dialogs/PreviewSquare.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestEditingDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyDialogIsRegistered();
    void fieldBoxLimits_data();
    void fieldBoxLimits();
    void editSelOverlongAndOrder();
    void editSelPreviewFactsAndKey();
    void editSelUndecodable();
    void editSelChooseFile_data();
    void editSelChooseFile();
    void editSelKeyboardOrder();
    void editAllNothingSelected();
    void editAllStoresEveryChange();
    void editAllEndsOnlyByItsButtons();
    void viewRanges_data();
    void viewRanges();
    void viewExchangeOrderAndNames();
    void fieldNames();
    void dopListAndLimits();
    void dopModernFormats();
    void dopCurrentDirectorySurvivesCancel();

private:
    // Texts caught by the handler of init() since the test began or last cleared the list. Tests
    // with several OK clicks clear it in between or look at last().
    QStringList m_messages;
    // The handler that was active before init(); it is held here so that cleanup() can hand it
    // back.
    ValueExchange::MessageHandler m_previous;
    // One directory shared by all tests of the run and deleted with the test object. File names
    // have to differ between tests unless overwriting is harmless, as with photo.jpg, which is
    // written again for each data row.
    QTemporaryDir m_dir;
};

namespace {

// The names carry their field number, "F1" to "F13", so a label that shows the wrong field is
// recognised by its text.
QStringList names()
{
    QStringList list;
    for (int i = 1; i <= 13; ++i)
        list.append(u"F%1"_s.arg(i));
    return list;
}

// A missing control ends the whole program through qFatal. QVERIFY can't be used here because it
// leaves with a plain return, while this helper owes its caller a pointer. Callers may therefore
// use the result unchecked.
template <class T> T* control(QWidget& dialog, const QString& id)
{
    T* widget = dialog.findChild<T*>(id);
    if (!widget)
        qFatal("control %s missing", qPrintable(id));
    return widget;
}

// The box must be a QLineEdit or a MultiLineEdit: whatever is not a QLineEdit is cast without a
// further check.
QString boxText(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    return static_cast<MultiLineEdit*>(box)->text();
}

// Control numbers of the field boxes, field 1 to 13.
const int kBoxes[13] = {1000, 1002, 1003, 1005, 1004, 1007, 1006,
                        1008, 1009, 1010, 1011, 1012, 1013};

// The picture is one solid blue, so a single pixel of a screenshot tells picture from background.
// The size is what the tests use to work out the expected preview rectangle.
QString picture(const QTemporaryDir& dir, const QString& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// Waits until the window is really on screen, because the checks of visibility and focus that
// follow depend on it.
void show(QDialog& dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        qFatal("dialog not shown");
}

// The values "v1" to "v13" also follow the field number. Index 12 is the picture's path, so "v13"
// names no real picture and tests that need one replace it.
EditSelRequest editSelRequest()
{
    EditSelRequest request;
    request.fieldNames = names();
    for (int f = 0; f < 13; ++f)
        request.fields[f] = u"v%1"_s.arg(f + 1);
    request.indexKey = u"4"_s;
    return request;
}

// All numbers lie within the ranges listed in viewRanges_data(), for example 160 for 10 to 500 and
// 16 for 10 to 22. A message on OK can then come only from the value a test has changed.
ViewSettingsRequest viewRequest()
{
    ViewSettingsRequest request;
    request.view = {160, 0, 0, 0, 0, 10, 15, 10, 16, 0, 1};
    request.viewField = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    request.fieldNames = names();
    return request;
}

} // namespace

void TestEditingDialogs::init()
{
    // Qt Test calls init() before each test and each data row, so messages of an earlier row can't
    // leak into the next.
    m_messages.clear();
    m_previous = ValueExchange::setMessageHandler(
        [this](QWidget*, const QString& text) { m_messages.append(text); });
}

void TestEditingDialogs::cleanup()
{
    // Qt Test runs cleanup() even after a failed check. The handler captures this object, so it
    // must not stay installed. Moving m_previous away is fine because the next init() assigns it
    // again.
    ValueExchange::setMessageHandler(std::move(m_previous));
    lmx::test::verifyNoWindowsLeft();
}

void TestEditingDialogs::everyDialogIsRegistered()
{
    // Tests the registration alone, by name, without opening a dialog. The name is passed on as
    // the failure text, so the log says which dialog is missing.
    for (const QString& name :
         {EditSelRequest::name(), EditAllRequest::name(), ViewSettingsRequest::name(),
          FieldSettingsRequest::name(), AdditionalSettingsRequest::name()})
        QVERIFY2(DialogRegistry::instance().find(name), qPrintable(name));
}

void TestEditingDialogs::fieldBoxLimits_data()
{
    QTest::addColumn<bool>("editAll");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("limit"); // -1: none
    // Indexed by field, not by control number: index 10 is box 1011 with 200 characters, index 11
    // is box 1012 with 30. Fields 2, 4 and 13 have no limit.
    const int limits[13] = {50, -1, 50, -1, 50, 50, 50, 50, 50, 50, 200, 30, -1};
    // Gives 26 rows, the 13 fields once for each dialog, because both are expected to apply the
    // same limits.
    for (bool all : {false, true})
        for (int f = 0; f < 13; ++f)
            QTest::addRow("%s field %d", all ? "all" : "sel", f + 1) << all << f << limits[f];
}

void TestEditingDialogs::fieldBoxLimits()
{
    QFETCH(bool, editAll);
    QFETCH(int, field);
    QFETCH(int, limit);
    EditSelRequest sel = editSelRequest();
    EditAllRequest all;
    all.fieldNames = names();
    // An empty record gives the list a row that can be selected.
    all.records.appendFields({});
    std::unique_ptr<QDialog> dialog;
    if (editAll)
        dialog = std::make_unique<CEditAll>(all);
    else
        dialog = std::make_unique<CEditSel>(sel);
    show(*dialog);
    if (editAll) {
        auto* d = static_cast<CEditAll*>(dialog.get());
        // Without a current record each typed character would report that no picture is selected,
        // and the check for no messages at the end would fail.
        d->list()->setCurrentIndex(d->list()->model()->index(0, 0));
    }
    QWidget* box = control<QWidget>(*dialog, QString::number(kBoxes[field]));
    // Compares the exact class name, which findChild<QWidget> does not check. Index 10 is the one
    // multi-line box.
    QCOMPARE(box->metaObject()->className(), field == 10 ? "lmx::MultiLineEdit" : "QLineEdit");
    // The labels are numbered straight through from 1034 while the boxes are not: field 4 has
    // label 1037 but box 1005. That is why the boxes need the table kBoxes and the labels don't.
    QCOMPARE(control<QLabel>(*dialog, QString::number(1034 + field))->text(),
             u"F%1:"_s.arg(field + 1));
    box->setFocus();
    // The box may already hold text such as "v1". It is emptied by keys, which works for both
    // kinds of box, so that the count below starts at zero.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    // Four characters too many show the stop: with a limit of 50, 54 are typed and 50 stay. A box
    // without a limit gets 260, more than the largest limit of 200, and must keep them all.
    const int typed = limit < 0 ? 260 : limit + 4;
    QTest::keyClicks(box, QString(typed, u'w'));
    QCOMPARE(boxText(box).size(), limit < 0 ? typed : limit);
    // Typing too much is cut off silently; the length message belongs to the check on OK.
    QVERIFY(m_messages.isEmpty());
}

void TestEditingDialogs::editSelOverlongAndOrder()
{
    EditSelRequest request = editSelRequest();
    // Fields 12 and 1 are both too long by one character. Two errors at once show which box the
    // dialog checks first, and field 2 with 500 characters shows that a field without a limit
    // passes.
    request.fields[11] = QString(31, u'1');
    request.fields[0] = QString(51, u'x');
    request.fields[1] = QString(500, u'y'); // no limit
    CEditSel dialog(request);
    show(dialog);
    // Text loaded from the request is not cut to the limit, so the user sees all 51 characters and
    // has to shorten them.
    QCOMPARE(control<QLineEdit>(dialog, u"1000"_s)->text().size(), 51);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    // Comparing with a list of one text also proves that the check stops at the first bad box and
    // does not report box 1012 yet.
    QCOMPARE(m_messages, QStringList{u"Please enter no more than 50 characters."_s});
    QVERIFY(dialog.isVisible());
    // The refused box gets the focus, so the user can correct it at once.
    QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, u"1000"_s));

    control<QLineEdit>(dialog, u"1000"_s)->setText(u"ok"_s);
    m_messages.clear();
    // With box 1000 corrected, the same click now gets as far as box 1012, whose 31 characters
    // exceed 30.
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(m_messages, QStringList{u"Please enter no more than 30 characters."_s});
    QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, u"1012"_s));

    control<QLineEdit>(dialog, u"1012"_s)->setText(u"01.01.2020"_s);
    m_messages.clear();
    // Return in a single-line box works like the OK button here, unlike in CEditAll, where
    // editAllEndsOnlyByItsButtons() expects it to leave the dialog open.
    QTest::keyClick(control<QLineEdit>(dialog, u"1005"_s), Qt::Key_Return);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'|')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    dialog.store(request);
    QCOMPARE(request.fields[0], u"ok"_s);
    // The long text comes back in full, so neither the box nor store() shortens it.
    QCOMPARE(request.fields[1].size(), 500);
    QCOMPARE(request.fields[11], u"01.01.2020"_s);
}

void TestEditingDialogs::editSelPreviewFactsAndKey()
{
    EditSelRequest request = editSelRequest();
    request.fields[12] = picture(m_dir, u"p.png"_s, 300, 100);
    // An empty key is displayed as "-", the same sign that stands for facts that are not known.
    request.indexKey.clear();
    CEditSel dialog(request);
    show(dialog);
    const PreviewSquare* preview = dialog.preview();
    QCOMPARE(preview->geometry(), QRect(11, 10, 150, 150));
    // QTRY_VERIFY keeps the event loop running while it waits, which lets the background load
    // deliver its result.
    QTRY_VERIFY(!preview->isLoading());
    // 300 by 100 is scaled by one half to the side of 150, which gives 150 by 50. Centring leaves
    // (150 - 50) / 2 = 50 above it.
    QCOMPARE(preview->pictureRect(), QRect(0, 50, 150, 50));
    QVERIFY(!preview->isNoImageShown());
    QCOMPARE(control<QLineEdit>(dialog, u"1014"_s)->text(), u"300 на 100 пикселей"_s);
    QVERIFY(control<QLineEdit>(dialog, u"1016"_s)->text().endsWith(u" килобайт"_s));
    QCOMPARE(control<QLineEdit>(dialog, u"1020"_s)->text(), u"-"_s);
    const QImage shot = dialog.grab().toImage();
    // The offsets 11 and 10 are the preview's place in the dialog. Row 75 of the square lies
    // inside the picture, which covers rows 50 to 99; row 20 lies above it and shows the white
    // background.
    QCOMPARE(QColor(shot.pixel(11 + 75, 10 + 75)), QColor(Qt::blue));
    QCOMPARE(QColor(shot.pixel(11 + 75, 10 + 20)), QColor(Qt::white));
}

void TestEditingDialogs::editSelUndecodable()
{
    // A relative path resolves against the current directory, backslashes as separators.
    const QString start = QDir::currentPath();
    QDir(m_dir.path()).mkpath(u"sub"_s);
    picture(m_dir, u"sub/ok.png"_s, 20, 10);
    // The current directory belongs to the whole process, so the value in start is put back
    // further down for the tests that follow.
    QDir::setCurrent(m_dir.path());
    EditSelRequest request = editSelRequest();
    request.fields[12] = u"sub\\ok.png"_s;
    CEditSel good(request);
    QTRY_VERIFY(!good.preview()->isLoading());
    // A picture smaller than the square keeps its own size of 20 by 10 and is not enlarged. The
    // dialog is not shown here, so loading does not depend on that.
    QCOMPARE(good.preview()->pictureRect().size(), QSize(20, 10));

    request.fields[12] = u"sub\\missing.png"_s;
    CEditSel bad(request);
    show(bad);
    QTRY_VERIFY(!bad.preview()->isLoading());
    // The directory is put back only after the load has ended, since the relative path is to be
    // looked up in the temporary directory.
    QDir::setCurrent(start);
    QVERIFY(bad.preview()->isNoImageShown());
    // Six boxes hold facts taken from the picture and show "-" when there is none. Box 1020 holds
    // the index key of the request and keeps its "4".
    for (int id = 1014; id <= 1019; ++id)
        QCOMPARE(control<QLineEdit>(bad, QString::number(id))->text(), u"-"_s);
    QCOMPARE(control<QLineEdit>(bad, u"1020"_s)->text(), u"4"_s);
    // The data can still be edited and saved.
    control<QPushButton>(bad, u"IDOK"_s)->click();
    QCOMPARE(bad.result(), int(QDialog::Accepted));
}

void TestEditingDialogs::editSelChooseFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected"); // %1: the chosen file's full path
    // In mode 1 the result is the prefix followed by the bare file name. The prefix brings its own
    // backslash; nothing is put between the two, so an empty prefix gives just "photo.jpg". In
    // mode 0 the prefix is ignored.
    QTest::newRow("relative, default prefix") << 1 << u"Images\\"_s << u"Images\\photo.jpg"_s;
    QTest::newRow("relative, empty prefix") << 1 << QString() << u"photo.jpg"_s;
    QTest::newRow("absolute") << 0 << u"Images\\"_s << u"%1"_s;
}

void TestEditingDialogs::editSelChooseFile()
{
    QFETCH(int, mode);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    const QString chosen = picture(m_dir, u"photo.jpg"_s, 10, 10);
    EditSelRequest request = editSelRequest();
    // The first picture is 40 by 20 and the chosen one 10 by 10, so the size alone tells which of
    // them the preview shows.
    request.fields[12] = picture(m_dir, u"first.png"_s, 40, 20);
    request.pathMode = mode;
    request.prefix = prefix;
    CEditSel dialog(request);
    show(dialog);
    QTRY_VERIFY(!dialog.preview()->isLoading());
    // The keys are added after the existing "v3". The text must survive the choice of a file,
    // which shows that only the path box is refilled.
    QTest::keyClicks(control<QLineEdit>(dialog, u"1003"_s), u"typed"_s);
    // The chooser is replaced by a function that answers at once, because a real file dialog would
    // wait for a user.
    dialog.setFileChooser([&](QWidget*) { return chosen; });
    control<QPushButton>(dialog, u"1021"_s)->click();
    // Where expected has no %1, arg() leaves the text as it is, so one line serves all rows.
    QCOMPARE(control<QLineEdit>(dialog, u"1013"_s)->text(), expected.arg(chosen));
    QCOMPARE(control<QLineEdit>(dialog, u"1003"_s)->text(), u"v3typed"_s);
    // The preview and the facts still show the picture of the dialog's start.
    QVERIFY(!dialog.preview()->isLoading());
    QCOMPARE(dialog.preview()->pictureRect().size(), QSize(40, 20));
    QCOMPARE(control<QLineEdit>(dialog, u"1014"_s)->text(), u"40 на 20 пикселей"_s);
    // Cancelling the chooser changes nothing.
    dialog.setFileChooser([](QWidget*) { return QString(); });
    control<QPushButton>(dialog, u"1021"_s)->click();
    QCOMPARE(control<QLineEdit>(dialog, u"1013"_s)->text(), expected.arg(chosen));
}

void TestEditingDialogs::editSelKeyboardOrder()
{
    EditSelRequest request = editSelRequest();
    // A field with an empty name keeps its label, which then consists of the colon alone. Label
    // 1038 is 1034 + 4, the fifth field.
    request.fieldNames[4].clear();
    CEditSel dialog(request);
    show(dialog);
    QCOMPARE(control<QLabel>(dialog, u"1038"_s)->text(), u":"_s);
    QStringList order;
    QWidget* w = control<QWidget>(dialog, u"1000"_s);
    // 23 stops: 13 field boxes, the button 1021, 7 read-only facts from 1014 to 1020, then OK and
    // Cancel.
    for (int i = 0; i < 23; ++i) {
        order.append(w->objectName());
        w = w->nextInFocusChain();
        // The focus chain also holds widgets that Tab passes over, such as labels and hidden
        // controls. They are skipped by the same two conditions that keyboard focus needs. The
        // chain is a ring, so the inner loop ends at the latest on the box it began with.
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&dialog))
            w = w->nextInFocusChain();
    }
    QCOMPARE(order,
             (QStringList{u"1000"_s, u"1002"_s, u"1003"_s, u"1005"_s, u"1004"_s,    u"1007"_s,
                          u"1006"_s, u"1008"_s, u"1009"_s, u"1010"_s, u"1011"_s,    u"1012"_s,
                          u"1013"_s, u"1021"_s, u"1014"_s, u"1015"_s, u"1016"_s,    u"1017"_s,
                          u"1018"_s, u"1019"_s, u"1020"_s, u"IDOK"_s, u"IDCANCEL"_s}));
}

void TestEditingDialogs::editAllNothingSelected()
{
    EditAllRequest request;
    request.fieldNames = names();
    request.records.appendFields({u"one"_s});
    CEditAll dialog(request);
    show(dialog);
    // The square here is 200 wide, against 150 in CEditSel, which changes the expected picture
    // sizes below.
    QCOMPARE(dialog.preview()->geometry(), QRect(11, 200, 200, 200));
    auto* box = control<QLineEdit>(dialog, u"1003"_s);
    QCOMPARE(box->text(), QString());
    QTest::keyClicks(box, u"ab"_s);
    // One message per typed character, so two for "ab". The text stays in the box but belongs to
    // no record.
    QCOMPARE(m_messages, (QStringList{u"Не выбрано изображение!"_s, u"Не выбрано изображение!"_s}));
    QCOMPARE(box->text(), u"ab"_s);
    EditAllRequest out;
    dialog.store(out);
    // field() takes the field first and the record second: index 2 is box 1003. The typed text has
    // not reached the record.
    QCOMPARE(out.records.field(2, 0), QString());
}

void TestEditingDialogs::editAllStoresEveryChange()
{
    EditAllRequest request;
    request.fieldNames = names();
    const QString first = picture(m_dir, u"wide.png"_s, 400, 100);
    const QString second = picture(m_dir, u"tall.png"_s, 50, 100);
    // The path is the thirteenth value, index 12, so the empty ones before it have to be kept in
    // place.
    request.records.appendFields({u"one"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, first});
    request.records.appendFields(
        {u"two"_s, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, u"/nowhere/x.png"_s});
    CEditAll dialog(request);
    show(dialog);
    QListView* list = dialog.list();
    QCOMPARE(list->model()->rowCount(), 2);
    // Starts with the second record, whose file does not exist, so that a later change of its path
    // has a visible effect.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTRY_VERIFY(!dialog.preview()->isLoading());
    QVERIFY(dialog.preview()->isNoImageShown());
    QVERIFY(m_messages.isEmpty());

    auto* name = control<QLineEdit>(dialog, u"1000"_s);
    auto* file = control<QLineEdit>(dialog, u"1013"_s);
    QCOMPARE(name->text(), u"two"_s);
    // Added behind the existing text, giving "two!". Nothing is confirmed afterwards; moving to
    // another row must be enough to keep it.
    QTest::keyClicks(name, u"!"_s);
    // Selecting first makes the typed path replace the old one.
    file->selectAll();
    QTest::keyClicks(file, second);
    QTest::keyClicks(control<MultiLineEdit>(dialog, u"1011"_s), u"n"_s);
    // The list keeps the names of the dialog's start.
    QCOMPARE(list->model()->index(1, 0).data().toString(), u"two"_s);

    // Leaving the record and coming back is the real check: the boxes are refilled from the
    // records, so a lost change would show the old text.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTRY_VERIFY(!dialog.preview()->isLoading());
    // 400 by 100 is halved to 200 by 50 and centred, with (200 - 50) / 2 = 75 above it.
    QCOMPARE(dialog.preview()->pictureRect(), QRect(0, 75, 200, 50));
    QCOMPARE(name->text(), u"one"_s);
    list->setCurrentIndex(list->model()->index(1, 0));
    QTRY_VERIFY(!dialog.preview()->isLoading());
    QVERIFY(!dialog.preview()->isNoImageShown());
    // The new path is used on return. 50 by 100 fits into the square of 200 and is not scaled.
    QCOMPARE(dialog.preview()->pictureRect().size(), QSize(50, 100));
    QCOMPARE(name->text(), u"two!"_s);
    QVERIFY(m_messages.isEmpty());

    control<QPushButton>(dialog, u"1051"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    EditAllRequest out;
    dialog.store(out);
    QCOMPARE(out.records.field(0, 1), u"two!"_s);
    QCOMPARE(out.records.field(12, 1), second);
    QCOMPARE(out.records.field(10, 1), u"n"_s);
    // The first record was shown but not edited and must come back unchanged.
    QCOMPARE(out.records.field(0, 0), u"one"_s);
}

void TestEditingDialogs::editAllEndsOnlyByItsButtons()
{
    EditAllRequest request;
    request.fieldNames = names();
    request.records.appendFields({u"one"_s});
    CEditAll dialog(request);
    QStringList asked;
    // The answer given to the question; the function below reads it through a reference, so
    // changing it later changes the next answer.
    bool yes = false;
    dialog.setQuestion([&](QWidget*, const QString& text) {
        asked.append(text);
        return yes;
    });
    show(dialog);
    dialog.list()->setCurrentIndex(dialog.list()->model()->index(0, 0));
    // An unsaved change must exist, so that losing it by accident would be noticed.
    QTest::keyClicks(control<QLineEdit>(dialog, u"1002"_s), u"kept"_s);
    // Covers a single-line box, the multi-line box and control 1001, since Enter and Esc may be
    // handled by the focused widget before the dialog sees them.
    for (const char* id : {"1000", "1011", "1001"}) {
        QWidget* box = control<QWidget>(dialog, QString::fromLatin1(id));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        QTest::keyClick(box, Qt::Key_Escape);
    }
    // close() takes the same way as the close box of the window, and the dialog has to refuse it.
    dialog.close();
    QVERIFY2(dialog.isVisible(), "Enter, Esc and the close box leave the dialog open");
    // The refused attempts don't ask anything either; the question belongs to button 1052.
    QVERIFY(asked.isEmpty());

    control<QPushButton>(dialog, u"1052"_s)->click();
    QCOMPARE(asked, QStringList{u"Вы действительно хотите отказаться от изменений?"_s});
    // After "no" the dialog stays open with the typed text; after "yes" further down it closes as
    // rejected.
    QVERIFY(dialog.isVisible());
    QCOMPARE(control<QLineEdit>(dialog, u"1002"_s)->text(), u"kept"_s);
    yes = true;
    control<QPushButton>(dialog, u"1052"_s)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestEditingDialogs::viewRanges_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    const auto range = [](int lo, int hi) {
        return u"Please enter an integer between %1 and %2."_s.arg(lo).arg(hi);
    };
    struct Edge
    {
        const char* id;
        int lo, hi;
    };
    // Four rows per box, both limits and the values just outside. For 1009 with 1 to 100, the
    // values 1 and 100 pass, while 0 and 101 are refused with the range in the message. A lower
    // limit of 0 makes "-1" the refused value.
    for (const Edge& e : {Edge{"1000", 10, 500}, Edge{"1005", 0, 49}, Edge{"1007", 0, 49},
                          Edge{"1008", 0, 49}, Edge{"1006", 0, 49}, Edge{"1009", 1, 100},
                          Edge{"1010", 0, 50}, Edge{"1011", 0, 50}, Edge{"1004", 10, 22}}) {
        QTest::addRow("%s low", e.id) << e.id << QString::number(e.lo) << QString();
        QTest::addRow("%s high", e.id) << e.id << QString::number(e.hi) << QString();
        QTest::addRow("%s below", e.id) << e.id << QString::number(e.lo - 1) << range(e.lo, e.hi);
        QTest::addRow("%s above", e.id) << e.id << QString::number(e.hi + 1) << range(e.lo, e.hi);
    }
    // "1e2" equals 100 as a floating-point number and would lie in the range of 10 to 500. It is
    // refused because an integer is wanted, with a message that names no range.
    QTest::newRow("1000 not a number") << "1000"
                                       << "1e2"
                                       << "Please enter an integer.";
}

void TestEditingDialogs::viewRanges()
{
    QFETCH(QString, id);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    CNastrView dialog(viewRequest());
    show(dialog);
    auto* box = control<QLineEdit>(dialog, id);
    box->setText(typed);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    if (message.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        ViewSettingsRequest out;
        dialog.store(out);
        // The position in this list is the index in view. It does not follow the control numbers:
        // 1009 is at index 7, behind 1010 and 1011 at 5 and 6.
        const QStringList ids = {u"1000"_s, u"1005"_s, u"1007"_s, u"1008"_s, u"1006"_s,
                                 u"1010"_s, u"1011"_s, u"1009"_s, u"1004"_s};
        QCOMPARE(out.view[ids.indexOf(id)], typed.toInt());
    } else {
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), box);
    }
}

void TestEditingDialogs::viewExchangeOrderAndNames()
{
    ViewSettingsRequest request = viewRequest();
    // Qt takes a single & in a checkbox text as the mark of a shortcut key, so the dialog has to
    // double it for the name to appear as written.
    request.fieldNames[4] = u"A&B"_s;
    CNastrView dialog(request);
    show(dialog);
    QCOMPARE(control<QCheckBox>(dialog, u"1013"_s)->text(), u"F1"_s);
    QCOMPARE(control<QCheckBox>(dialog, u"1017"_s)->text(), u"A&&B"_s);
    // The field checkboxes run from 1013 to 1025, so 1025 belongs to index 12, which viewRequest()
    // sets to 1.
    QVERIFY(control<QCheckBox>(dialog, u"1025"_s)->isChecked());
    QVERIFY(control<QCheckBox>(dialog, u"1026"_s)->isChecked());
    QVERIFY(!control<QCheckBox>(dialog, u"1031"_s)->isChecked());
    // The distance (1009) is read before the margins (1010), the font size after the fields.
    control<QLineEdit>(dialog, u"1004"_s)->setText(u"99"_s);
    // Three boxes are wrong at the same time. Each OK reports one of them, so correcting them one
    // by one reveals the reading order 1009, 1010, 1004.
    control<QLineEdit>(dialog, u"1010"_s)->setText(u"x"_s);
    control<QLineEdit>(dialog, u"1009"_s)->setText(u"0"_s);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(m_messages, QStringList{u"Please enter an integer between 1 and 100."_s});
    QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, u"1009"_s));
    control<QLineEdit>(dialog, u"1009"_s)->setText(u"5"_s);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, u"1010"_s));
    control<QLineEdit>(dialog, u"1010"_s)->setText(u"0"_s);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(m_messages.last(), u"Please enter an integer between 10 and 22."_s);
    QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, u"1004"_s));
    control<QLineEdit>(dialog, u"1004"_s)->setText(u"22"_s);
    control<QCheckBox>(dialog, u"1031"_s)->setChecked(true);
    control<QCheckBox>(dialog, u"1025"_s)->setChecked(false);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    ViewSettingsRequest out;
    dialog.store(out);
    // The storage order differs from the reading order: 1009 is read first but goes to index 7,
    // and 1010 goes to index 5.
    QCOMPARE(out.view[7], 5);
    QCOMPARE(out.view[5], 0);
    QCOMPARE(out.view[8], 22);
    QCOMPARE(out.view[9], 1);
    QCOMPARE(out.viewField[12], 0);
}

void TestEditingDialogs::fieldNames()
{
    FieldSettingsRequest request;
    for (int f = 0; f < 13; ++f)
        request.names[f] = u"N%1"_s.arg(f + 1);
    request.names[6] = QString(31, u'z'); // over its limit from the set file
    request.showName[3] = 1;
    request.xmp[0] = XmpProperty::Title;
    request.xmp[4] = XmpProperty::City;
    CNastrFields dialog(request);
    show(dialog);
    QVERIFY(!dialog.xmpBox(12)); // the picture's own field feeds nothing
    QCOMPARE(dialog.xmpBox(0)->currentText(), u"dc:title"_s);
    QCOMPARE(dialog.xmpBox(1)->currentText(), u"—"_s);
    // The property chosen for field 8 leaves field 5 without it.
    QComboBox* eighth = dialog.xmpBox(7);
    eighth->setCurrentIndex(eighth->findText(u"photoshop:City"_s));
    Q_EMIT eighth->activated(eighth->currentIndex());
    QCOMPARE(dialog.xmpBox(4)->currentText(), u"—"_s);
    for (int f = 0; f < 13; ++f) {
        auto* box = control<QLineEdit>(dialog, QString::number(1000 + f));
        if (f == 6)
            continue;
        box->clear();
        QTest::keyClicks(box, QString(40, u'w'));
        QCOMPARE(box->text().size(), f == 1 || f == 3 ? 40 : 30);
    }
    QVERIFY(control<QCheckBox>(dialog, u"1016"_s)->isChecked());
    control<QCheckBox>(dialog, u"1025"_s)->setChecked(true);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(m_messages, QStringList{u"Please enter no more than 30 characters."_s});
    QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, u"1006"_s));
    control<QLineEdit>(dialog, u"1006"_s)->clear(); // an empty name is accepted
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    FieldSettingsRequest out;
    dialog.store(out);
    QCOMPARE(out.names[1].size(), 40);
    QCOMPARE(out.names[6], QString());
    QCOMPARE(out.showName[3], 1);
    QCOMPARE(out.showName[12], 1);
    QCOMPARE(out.xmp[0], XmpProperty::Title);
    QCOMPARE(out.xmp[4], XmpProperty::None);
    QCOMPARE(out.xmp[7], XmpProperty::City);
}

void TestEditingDialogs::dopListAndLimits()
{
    AdditionalSettingsRequest request;
    request.pathMode = 1;
    // One character over the limit of 200, and the extension has 8 characters where 6 are allowed.
    // Both wait for OK, which shows the order of the checks.
    request.prefix = QString(201, u'p');
    request.extension = u".toolong"_s;
    request.currentDirectory = u"/somewhere"_s;
    CNastrDop dialog(request);
    show(dialog);
    auto* list = control<QTreeWidget>(dialog, u"1001"_s);
    QCOMPARE(list->topLevelItemCount(), 10);
    QCOMPARE(list->headerItem()->text(0), u"Формат"_s);
    QCOMPARE(list->headerItem()->text(1), u"Расширение"_s);
    // The rows stand in a fixed order that the tests address by index, so the header must not
    // offer sorting.
    QVERIFY(!list->header()->sectionsClickable());
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->topLevelItem(1)->text(0), u"Windows Cursor  (только просмотр)"_s);
    QCOMPARE(list->topLevelItem(6)->text(1), u".JPG | .JPEG | .JPE | .JFIF"_s);
    QVERIFY(list->columnWidth(0) >= 205 && list->columnWidth(1) >= 165);
    // Path mode 1 selects button 1029, and mode 0 belongs to 1028, as the result at the end shows.
    QVERIFY(control<QRadioButton>(dialog, u"1029"_s)->isChecked());
    QCOMPARE(control<QLineEdit>(dialog, u"1005"_s)->text(), u"/somewhere"_s);
    QVERIFY(control<QLineEdit>(dialog, u"1005"_s)->isReadOnly());
    QCOMPARE(control<QPushButton>(dialog, u"1002"_s)->text(), u" задать..."_s);
    // The program's own setting of thumbnails made ahead goes in and out with the others.
    auto* ahead = control<QCheckBox>(dialog, u"thumbnailsAhead"_s);
    QVERIFY(ahead->isChecked());

    // The extension (1000) is read before the prefix (1004).
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(m_messages, QStringList{u"Please enter no more than 6 characters."_s});
    QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, u"1000"_s));
    auto* extension = control<QLineEdit>(dialog, u"1000"_s);
    extension->clear();
    // The leading blank counts as a character: of " .abcdefg" the first six remain, " .abcd".
    QTest::keyClicks(extension, u" .abcdefg"_s);
    QCOMPARE(extension->text(), u" .abcd"_s);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(m_messages.last(), u"Please enter no more than 200 characters."_s);
    QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, u"1004"_s));
    // The blanks around the word test that the dialog passes the prefix on as typed.
    control<QLineEdit>(dialog, u"1004"_s)->setText(u" Pics "_s);
    control<QRadioButton>(dialog, u"1028"_s)->setChecked(true);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    AdditionalSettingsRequest out;
    dialog.store(out);
    QCOMPARE(out.pathMode, 0);
    QCOMPARE(out.prefix, u" Pics "_s); // normalised by the document
    QCOMPARE(out.extension, u" .abcd"_s);
}

void TestEditingDialogs::dopModernFormats()
{
    AdditionalSettingsRequest request;
    CNastrDop dialog(request);
    show(dialog);
    auto* list = control<QTreeWidget>(dialog, u"1001"_s);
    auto* modern = control<QCheckBox>(dialog, u"modernFormats"_s);
    QCOMPARE(modern->text(), u"также показывать современные форматы (HEIC, AVIF, WebP, RAW)"_s);
    QVERIFY(!modern->isChecked());
    QCOMPARE(list->topLevelItemCount(), 10);
    // The list grows at once, after the ten rows that stay as they are, and shrinks back.
    modern->setChecked(true);
    QCOMPARE(list->topLevelItemCount(), 14);
    QCOMPARE(list->topLevelItem(9)->text(0), u"Windows Metafile"_s);
    QCOMPARE(list->topLevelItem(10)->text(1), u".HEIC | .HEIF"_s);
    QCOMPARE(list->topLevelItem(11)->text(1), u".AVIF"_s);
    QCOMPARE(list->topLevelItem(12)->text(1), u".WEBP"_s);
    QCOMPARE(list->topLevelItem(13)->text(1), u".CR2 | .NEF | .ARW | .DNG | .ORF | .RW2"_s);
    modern->setChecked(false);
    QCOMPARE(list->topLevelItemCount(), 10);
    // Switched on once more before OK, so that the stored value is 1 and not the value the dialog
    // began with.
    modern->setChecked(true);
    control<QPushButton>(dialog, u"IDOK"_s)->click();
    AdditionalSettingsRequest out;
    dialog.store(out);
    QCOMPARE(out.modernFormats, 1);

    // Opened with the setting on, the dialog shows the new rows from the start.
    CNastrDop again(out);
    show(again);
    QVERIFY(control<QCheckBox>(again, u"modernFormats"_s)->isChecked());
    QCOMPARE(control<QTreeWidget>(again, u"1001"_s)->topLevelItemCount(), 14);
}

void TestEditingDialogs::dopCurrentDirectorySurvivesCancel()
{
    const QString start = QDir::currentPath();
    AdditionalSettingsRequest request;
    request.currentDirectory = start;
    CNastrDop dialog(request);
    show(dialog);
    // An empty path means that the choice was cancelled, and the current directory must stay as it
    // was.
    dialog.setFolderChooser([](QWidget*) { return QString(); });
    control<QPushButton>(dialog, u"1002"_s)->click();
    QCOMPARE(QDir::currentPath(), start);
    dialog.setFolderChooser([this](QWidget*) { return m_dir.path(); });
    control<QPushButton>(dialog, u"1002"_s)->click();
    // The temporary directory may be reached through a symbolic link, so both sides are brought to
    // their canonical form before they are compared.
    const QString chosen = QDir(m_dir.path()).canonicalPath();
    QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), chosen);
    QCOMPARE(QDir(control<QLineEdit>(dialog, u"1005"_s)->text()).canonicalPath(), chosen);
    // Choosing a folder changes the directory of the process at once. Cancel drops the other
    // settings but does not undo this, so a caller can still ask currentDirectory() after a
    // rejected dialog.
    control<QPushButton>(dialog, u"IDCANCEL"_s)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), chosen);
    QCOMPARE(QDir(dialog.currentDirectory()).canonicalPath(), chosen);
    // Leaves the temporary directory, so that later tests start from the usual place.
    QDir::setCurrent(start);
}

// Q_OBJECT stands in a .cpp file here, so the generated moc code has to be included at the end,
// after the class is complete.
QTEST_MAIN(TestEditingDialogs)
#include "tst_dialogs_editing.moc"
