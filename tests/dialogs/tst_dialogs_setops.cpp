#include "dialogs/CCopyData.h"
#include "dialogs/CDelData.h"
#include "dialogs/CFilter.h"
#include "dialogs/CFromDir.h"
#include "dialogs/CPasteData.h"
#include "dialogs/CSort.h"
#include "dialogs/DialogRegistry.h"
#include "setops/ImportImageRequest.h"
#include "support/PictureDecoderDouble.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestSetOpsDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, so a window left open is
    // reported against the row that left it.
    void cleanup() { lmx::test::verifyNoWindowsLeft(); }
    void everyDialogIsRegistered();
    void sortCaseOnlyForText();
    void filterRefillsOperatorsAndChecksEmptyValue_data();
    void filterRefillsOperatorsAndChecksEmptyValue();
    void copyDataNeedsTwoFields();
    void delDataListsUserFields();
    void pasteDataNeedsValue();
    void fromDirListsAsTyped();
    void fromDirPreview_data();
    void fromDirPreview();
    void fromDirUndecodableShowsNoImage();
    void fromDirPreviewLatestSelectionWins();
    void fromDirOkNeedsDirectory();
    void fromDirBrowse();
};

namespace {

// Gives F1 to F13, so combo box index n shows F(n+1) and 12 is the last valid index.
QStringList fieldNames()
{
    QStringList names;
    for (int i = 1; i <= 13; ++i)
        names.append(u"F%1"_s.arg(i));
    return names;
}

// Looks the child up by type and object name together. A missing control ends the whole test
// program through qFatal, so callers can use the result without a null check.
template <class T> T* control(QWidget& dialog, const char* id)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(id));
    if (!widget)
        qFatal("control %s missing", id);
    return widget;
}

// Presses the dialog's OK and returns the text of the message box it raised, if any (the box
// is closed).
QString pressOk(QDialog& dialog)
{
    QString message;
    QObject guard; // drops the timer when no box came
    // The timer has to be queued before the click: a modal message box runs its own event loop
    // inside mouseClick, and only a timer already waiting can fire there, read the text and close
    // the box. Queued afterwards, it would never get the chance, because the click would not
    // return. The lambda writes to a local by reference, so it must not outlive this function.
    QTimer::singleShot(0, &guard, [&message] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            message = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(control<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
    return message;
}

// Has to return void, because QVERIFY2 leaves the function with a plain return. A failure marks
// the test as failed but returns to the caller, which carries on.
void writeImage(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY2(image.save(path), qPrintable(path));
}

// The file gets text in it whatever its extension, so it is listed as a picture by name but cannot
// be decoded as one.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
}

} // namespace

// Looks each dialog up by the name its request type supplies, which ties request and registry
// entry together.
void TestSetOpsDialogs::everyDialogIsRegistered()
{
    const DialogRegistry& registry = DialogRegistry::instance();
    for (const QString& name : {SortRequest::name(), FilterRequest::name(), CopyDataRequest::name(),
                                DelDataRequest::name(), PasteDataRequest::name(),
                                FromDirRequest::name(), ImportImageRequest::name()})
        QVERIFY2(registry.find(name), qPrintable(name));
}

void TestSetOpsDialogs::sortCaseOnlyForText()
{
    SortRequest request;
    request.fieldNames = fieldNames();
    // All four values start different from what the test later chooses (4, 1, 1, 1 becomes 7, 0,
    // 0, 0), so a member that store() forgot would show up.
    request.choice = {4, 1, 1, 1};
    CSort dialog(request);
    dialog.show();
    auto* kind = control<QComboBox>(dialog, "1053");
    auto* caseBox = control<QCheckBox>(dialog, "1013");
    QCOMPARE(control<QComboBox>(dialog, "1049")->currentIndex(), 4);
    QVERIFY(control<QRadioButton>(dialog, "1029")->isChecked());
    QVERIFY2(!caseBox->isEnabled(), "number: no case");
    // The case box follows the kind at once: kind 0 (text) enables it, kinds 1 and 2 disable it.
    // The test returns to 0 before unchecking the box, so the stored 0 comes from an enabled
    // control.
    kind->setCurrentIndex(0);
    QVERIFY(caseBox->isEnabled());
    kind->setCurrentIndex(2);
    QVERIFY(!caseBox->isEnabled());
    kind->setCurrentIndex(0);
    caseBox->setChecked(false);
    control<QRadioButton>(dialog, "1028")->setChecked(true);
    control<QComboBox>(dialog, "1049")->setCurrentIndex(7);
    QCOMPARE(pressOk(dialog), QString());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    dialog.store(request);
    QCOMPARE(request.choice.field, 7);
    QCOMPARE(request.choice.kind, 0);
    QCOMPARE(request.choice.descending, 0);
    QCOMPARE(request.choice.caseSensitive, 0);
}

// The operator index alone does not decide whether an empty value passes. Index 5 is accepted for
// text but refused for a date, and "equal" is index 4 in the text list but 0 in the number list,
// so kind and operator have to be judged together.
void TestSetOpsDialogs::filterRefillsOperatorsAndChecksEmptyValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("emptyAccepted");
    QTest::newRow("text equal") << 0 << 4 << true;
    QTest::newRow("text unequal") << 0 << 5 << true;
    QTest::newRow("text contains") << 0 << 0 << false;
    QTest::newRow("number equal") << 1 << 0 << false;
    QTest::newRow("date unequal") << 2 << 5 << false;
}

void TestSetOpsDialogs::filterRefillsOperatorsAndChecksEmptyValue()
{
    QFETCH(int, kind);
    QFETCH(int, op);
    QFETCH(bool, emptyAccepted);
    FilterRequest request;
    request.fieldNames = fieldNames();
    // Index 3 means "ends with" in the text list and "greater or equal" in the number list. The
    // same index in both lists shows that the texts are really replaced when the kind changes.
    request.condition.op = 3;
    CFilter dialog(request);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* kindBox = control<QComboBox>(dialog, "1054");
    auto* ops = control<QComboBox>(dialog, "1053");
    QCOMPARE(ops->currentText(), u"заканчивается"_s);
    kindBox->setCurrentIndex(1);
    QCOMPARE(ops->count(), 6);
    QCOMPARE(ops->itemText(3), u"больше или равно"_s);
    // A refill goes back to the first operator instead of keeping index 3, which would now mean
    // something else.
    QCOMPARE(ops->currentIndex(), 0);
    QVERIFY(!control<QCheckBox>(dialog, "1055")->isEnabled());
    kindBox->setCurrentIndex(kind);
    QCOMPARE(control<QCheckBox>(dialog, "1055")->isEnabled(), kind == 0);
    // The operator must be chosen after the kind, since changing the kind refills the list and
    // resets the choice.
    ops->setCurrentIndex(op);
    auto* value = control<QLineEdit>(dialog, "1000");
    QCOMPARE(value->maxLength(), 200);
    control<QLineEdit>(dialog, "1000")->clear();
    // Focus is moved away from the value box first, so finding it there after the refusal proves
    // that the dialog moved it.
    control<QPushButton>(dialog, "IDOK")->setFocus();
    const QString message = pressOk(dialog);
    if (emptyAccepted) {
        QCOMPARE(message, QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        return;
    }
    QCOMPARE(message, u"Поле условия может быть пустым только тогда, когда фильтруемое поле "
                      "рассматривается\nкак строка и из последнего выпадающего списка выбрано "
                      "'равно' или 'не равно'."_s);
    QVERIFY2(dialog.isVisible(), "the dialog stays open");
    QCOMPARE(dialog.focusWidget(), value);
    // The refused dialog stays usable: one typed character is enough for the second OK to succeed,
    // and for the date row too, where "7" is stored as typed.
    QTest::keyClicks(value, u"7"_s);
    QCOMPARE(pressOk(dialog), QString());
    dialog.store(request);
    QCOMPARE(request.condition.kind, kind);
    QCOMPARE(request.condition.op, op);
    QCOMPARE(request.condition.value, u"7"_s);
}

void TestSetOpsDialogs::copyDataNeedsTwoFields()
{
    CopyDataRequest request;
    request.fieldNames = fieldNames();
    request.source = 2;
    request.target = 4;
    CCopyData dialog(request);
    dialog.show();
    QCOMPARE(control<QComboBox>(dialog, "1049")->currentIndex(), 2);
    QCOMPARE(control<QComboBox>(dialog, "1053")->count(), 13);
    // Target 2 now equals source 2, which is refused. Index 12, the last of the 13 fields, then
    // passes in the same dialog.
    control<QComboBox>(dialog, "1053")->setCurrentIndex(2);
    QCOMPARE(pressOk(dialog), u"Нужно задать два разных поля!"_s);
    QVERIFY(dialog.isVisible());
    control<QComboBox>(dialog, "1053")->setCurrentIndex(12);
    QCOMPARE(pressOk(dialog), QString());
    dialog.store(request);
    QCOMPARE(request.target, 12);
}

void TestSetOpsDialogs::delDataListsUserFields()
{
    DelDataRequest request;
    // The list holds F2 to F11 only, so the request's field counts from the first user field: 3
    // selects F5, which is index 4 in the full list. The stored 9 is again a position in this
    // shorter list.
    request.userFieldNames = fieldNames().mid(1, 10);
    request.field = 3;
    CDelData dialog(request);
    auto* box = control<QComboBox>(dialog, "1049");
    QCOMPARE(box->count(), 10);
    QCOMPARE(box->currentText(), u"F5"_s);
    box->setCurrentIndex(9);
    // The dialog is neither shown nor accepted here, so store() has to read the combo box
    // directly.
    dialog.store(request);
    QCOMPARE(request.field, 9);
}

void TestSetOpsDialogs::pasteDataNeedsValue()
{
    PasteDataRequest request;
    request.fieldNames = fieldNames();
    CPasteData dialog(request);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(pressOk(dialog), u"Не задано значение!"_s);
    QVERIFY(dialog.isVisible());
    // Text that looks like a date is taken over character by character, without conversion.
    QTest::keyClicks(control<QLineEdit>(dialog, "1000"), u"01.01.2000"_s);
    control<QComboBox>(dialog, "1049")->setCurrentIndex(11);
    QCOMPARE(pressOk(dialog), QString());
    dialog.store(request);
    QCOMPARE(request.field, 11);
    QCOMPARE(request.value, u"01.01.2000"_s);
}

void TestSetOpsDialogs::fromDirListsAsTyped()
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(u"pics"_s);
    QVERIFY(QDir().mkpath(root));
    // Four of the five names should be listed: three by their picture extensions and scan.RLE
    // through the additional extension set below. The files are not created in name order, so the
    // sorted result cannot come from creation order.
    for (const QString& name : {u"z.jpg"_s, u"A.png"_s, u"b.gif"_s, u"notes.txt"_s, u"scan.RLE"_s})
        touch(root + u'/' + name);
    FromDirRequest request;
    request.additionalExtension = u".RLE"_s;
    CFromDir dialog(request);
    dialog.show();
    auto* edit = control<QLineEdit>(dialog, "1000");
    auto* list = control<QListWidget>(dialog, "1001");
    auto* label = control<QLabel>(dialog, "1003");
    QCOMPARE(label->text(), u"Найденные файлы (0):"_s);
    // Cutting three characters off a path ending in "pics" leaves one ending in "p". Typing "ic"
    // still names no directory and lists nothing; the final "s" completes the path and the four
    // files appear, so the list follows each keystroke.
    const QString prefix = root.left(root.size() - 3);
    edit->setText(prefix);
    QTest::keyClicks(edit, u"ic"_s);
    QCOMPARE(list->count(), 0);
    QTest::keyClicks(edit, u"s"_s);
    QCOMPARE(list->count(), 4);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown.append(list->item(i)->text());
    QCOMPARE(shown, (QStringList{u"A.png"_s, u"b.gif"_s, u"scan.RLE"_s, u"z.jpg"_s}));
    QCOMPARE(label->text(), u"Найденные файлы (4):"_s);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(label->text(), u"Найденные файлы (0):"_s);
    // After the backspace the path ends in "pic", so this makes it "pics/ ". A trailing slash and
    // blank must still lead to the same directory.
    QTest::keyClicks(edit, u"s/ "_s);
    QCOMPARE(list->count(), 4);
    QCOMPARE(pressOk(dialog), QString());
    dialog.store(request);
    QCOMPARE(request.names, shown);
    QCOMPARE(request.additionalExtension, u".RLE"_s);
}

// The preview is a 200-pixel square with its corner at (190, 90). Larger pictures shrink to fit:
// 400x100 becomes 200x50, centred at top 90 + (200 - 50) / 2 = 165. Smaller ones are centred
// unscaled: 150x120 starts at 190 + 25 = 215 and 90 + 40 = 130. For 199x199 the spare pixel halves
// to 0, so it starts right at the corner.
void TestSetOpsDialogs::fromDirPreview_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("drawn");
    QTest::newRow("wide") << 400 << 100 << QRect(190, 165, 200, 50);
    QTest::newRow("tall") << 100 << 400 << QRect(265, 90, 50, 200);
    QTest::newRow("small stays its size") << 150 << 120 << QRect(215, 130, 150, 120);
    QTest::newRow("one pixel short of the square") << 199 << 199 << QRect(190, 90, 199, 199);
}

void TestSetOpsDialogs::fromDirPreview()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, drawn);
    QTemporaryDir tmp;
    writeImage(tmp.filePath(u"p.png"_s), width, height);
    FromDirRequest request;
    request.directory = tmp.path();
    CFromDir dialog(request);
    dialog.show();
    auto* list = control<QListWidget>(dialog, "1001");
    QCOMPARE(list->count(), 1);
    QVERIFY(dialog.previewRect().isEmpty());
    list->setCurrentRow(0);
    // Selecting a row only starts the decode, so the rectangle is meaningful once loading has
    // ended.
    QTRY_VERIFY(!dialog.isPreviewLoading());
    QCOMPARE(dialog.previewRect(), drawn);
    QVERIFY(!dialog.isNoImageShown());
    const QImage shot = dialog.grab().toImage();
    QCOMPARE(QColor(shot.pixel(drawn.center())), QColor(Qt::red));
    // This is the bottom left pixel of the square, at y = 289. No row covers it: even the
    // 199-pixel picture ends at y = 288, so the background must show.
    QCOMPARE(QColor(shot.pixel(190, 90 + 200 - 1)), QColor(Qt::white));
}

void TestSetOpsDialogs::fromDirUndecodableShowsNoImage()
{
    QTemporaryDir tmp;
    touch(tmp.filePath(u"bad.jpg"_s));
    writeImage(tmp.filePath(u"good.png"_s), 10, 10);
    FromDirRequest request;
    request.directory = tmp.path();
    CFromDir dialog(request);
    dialog.show();
    auto* list = control<QListWidget>(dialog, "1001");
    QCOMPARE(list->item(0)->text(), u"bad.jpg"_s);
    list->setCurrentRow(0);
    QTRY_VERIFY(!dialog.isPreviewLoading());
    QVERIFY(dialog.isNoImageShown());
    QVERIFY(control<QLabel>(dialog, "1047")->isVisible());
    list->setCurrentRow(1);
    // Checked without waiting: the words must go as soon as another row is selected, not when its
    // picture arrives.
    QVERIFY(!dialog.isNoImageShown());
    QTRY_VERIFY(!dialog.isPreviewLoading());
    QVERIFY(!dialog.isNoImageShown());
    // A 10x10 picture leaves 190 pixels each way, 95 on either side, hence 190 + 95 and 90 + 95.
    QCOMPARE(dialog.previewRect(), QRect(285, 185, 10, 10));
}

void TestSetOpsDialogs::fromDirPreviewLatestSelectionWins()
{
    test::PictureDecoderDouble decoder;
    QTemporaryDir tmp;
    const QStringList names{u"1000x1000.jpg"_s, u"2000x500.jpg"_s, u"3000x1000.jpg"_s,
                            u"400x800.jpg"_s, u"bad.jpg"_s};
    for (const QString& name : names)
        touch(tmp.filePath(name));
    FromDirRequest request;
    request.directory = tmp.path();
    CFromDir dialog(request);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = control<QListWidget>(dialog, "1001");
    QCOMPARE(list->item(0)->text(), names[0]);
    decoder.hold(names[0]);
    list->setFocus();
    list->setCurrentRow(0);
    QVERIFY(decoder.waitUntilHeld(5000));
    // Down held while the first picture decodes: the frames between show nothing old.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 3);
    QVERIFY(dialog.isPreviewLoading());
    QVERIFY(dialog.previewRect().isEmpty());
    decoder.release();
    QTRY_VERIFY(!dialog.isPreviewLoading());
    QVERIFY(dialog.findChild<PreviewLoader*>()->waitForDecodes(5000));
    QCoreApplication::processEvents();
    QCOMPARE(dialog.previewRect(), QRect(240, 90, 100, 200));
    QCOMPARE(decoder.names(), (QStringList{names[0], names[3]}));
    for (const auto& call : decoder.calls()) {
        QVERIFY2(!call.onUiThread, qPrintable(call.name));
        QCOMPARE(call.side, CFromDir::kPreviewSide);
    }
    // A bad file after a good one: the words, and no picture of the one before.
    QTest::keyClick(list, Qt::Key_Down);
    QTRY_VERIFY(!dialog.isPreviewLoading());
    QVERIFY(dialog.isNoImageShown());
    QVERIFY(dialog.previewRect().isEmpty());
    // Emptying the directory text while a decode runs: nothing arrives afterwards.
    decoder.hold(names[1]);
    list->setCurrentRow(1);
    QVERIFY(decoder.waitUntilHeld(5000));
    control<QLineEdit>(dialog, "1000")->clear();
    decoder.release();
    QVERIFY(dialog.findChild<PreviewLoader*>()->waitForDecodes(5000));
    QCoreApplication::processEvents();
    QVERIFY(!dialog.isPreviewLoading());
    QVERIFY(dialog.previewRect().isEmpty());
    QVERIFY(!dialog.isNoImageShown());
}

void TestSetOpsDialogs::fromDirOkNeedsDirectory()
{
    FromDirRequest request;
    CFromDir dialog(request);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* edit = control<QLineEdit>(dialog, "1000");
    // Blanks alone count as an empty directory. Focus then goes to OK, so its return to the edit
    // box is the refusal's doing.
    edit->setText(u"   "_s);
    control<QPushButton>(dialog, "IDOK")->setFocus();
    QCOMPARE(pressOk(dialog), u"Поле директории не может быть пустым!"_s);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), edit);
    // A directory that does not exist: an empty list, and OK is allowed.
    edit->setText(u"/nonexistent/dir"_s);
    QCOMPARE(pressOk(dialog), QString());
    dialog.store(request);
    QVERIFY(request.names.isEmpty());
    QCOMPARE(request.directory, u"/nonexistent/dir"_s);
}

void TestSetOpsDialogs::fromDirBrowse()
{
    QTemporaryDir tmp;
    touch(tmp.filePath(u"a.bmp"_s));
    FromDirRequest request;
    CFromDir dialog(request);
    // The chooser replaces the folder dialog, so the browse button can be clicked without a native
    // window. The chosen path must reach the edit box and fill the list.
    dialog.setFolderChooser([&](QWidget*) { return tmp.path(); });
    QTest::mouseClick(control<QPushButton>(dialog, "1002"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(dialog, "1000")->text(), tmp.path());
    QCOMPARE(control<QListWidget>(dialog, "1001")->count(), 1);
    // An empty answer stands for a cancelled choice and must leave the earlier directory alone.
    dialog.setFolderChooser([](QWidget*) { return QString(); });
    QTest::mouseClick(control<QPushButton>(dialog, "1002"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(dialog, "1000")->text(), tmp.path());
}

QTEST_MAIN(TestSetOpsDialogs)
#include "tst_dialogs_setops.moc"
