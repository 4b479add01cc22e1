/*
 * Checks how ValueExchange moves values between bound variables and dialog controls, using a small
 * form with one control of each kind. load() fills the controls from the variables; save() checks
 * and reads them back in binding order, stopping at the first failure with one message and the
 * focus on that control. Messages normally go to a handler that init() installs and cleanup()
 * removes, so that no box blocks a test. Tests often change a variable after load() so that a
 * write by save() can be told from no write.
 */
#include "dialogs/MultiLineEdit.h"
#include "dialogs/ValueExchange.h"
#include "support/WindowsLeft.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace lmx;
using namespace Qt::StringLiterals;

class TestValueExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typingAndPastingStopAtLimit_data();
    void typingAndPastingStopAtLimit();
    void overlongValueFromProgramIsRefused_data();
    void overlongValueFromProgramIsRefused();
    void integerChecks_data();
    void integerChecks();
    void firstFailureStopsAndIsFocused();
    void messageBoxIsCaptioned();

private:
    // Collects the message texts in the order they are raised, in place of message boxes.
    QStringList m_messages;
    // The handler that was active before the test, kept so that cleanup() can put it back.
    ValueExchange::MessageHandler m_previous;
};

namespace {

// A dialog with one box of each kind, bound in the order they are declared.
struct Form
{
    // Must stay the first member: the controls below are created with its address as parent, and
    // it deletes them.
    QDialog dialog;
    QLineEdit* line = new QLineEdit(&dialog);
    MultiLineEdit* multi = new MultiLineEdit(&dialog);
    QLineEdit* number = new QLineEdit(&dialog);
    QCheckBox* check = new QCheckBox(&dialog);
    QRadioButton* first = new QRadioButton(&dialog);
    QRadioButton* second = new QRadioButton(&dialog);
    QString lineValue;
    QString multiValue;
    int numberValue = 10;
    int checkValue = 1;
    int radioValue = 1;
    // Declared after the variables it is bound to, so they exist before it and outlive it.
    ValueExchange exchange{&dialog};

    Form()
    {
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* w :
             std::initializer_list<QWidget*>{line, multi, number, check, first, second})
            layout->addWidget(w);
        // The order of these calls is the order in which save() checks the controls, and
        // firstFailureStopsAndIsFocused depends on it. The limits 50 and 200 and the range 10 to
        // 500 are repeated in the test data and have to change together with it.
        exchange.addText(line, lineValue, 50);
        exchange.addText(multi, multiValue, 200);
        exchange.addInteger(number, numberValue, 10, 500);
        exchange.addCheck(check, checkValue);
        exchange.addRadio({first, second}, radioValue);
        exchange.load();
        dialog.show();
        // Focus checks and key handling need an active window, so a form that never becomes active
        // ends the run.
        if (!QTest::qWaitForWindowActive(&dialog))
            qFatal("dialog not shown");
    }
};

// Accepts only the two text controls of the form: whatever is not a QLineEdit is cast to
// MultiLineEdit unchecked.
QString text(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    return static_cast<MultiLineEdit*>(box)->text();
}

} // namespace

void TestValueExchange::init()
{
    m_messages.clear();
    m_previous = ValueExchange::setMessageHandler(
        [this](QWidget*, const QString& message) { m_messages.append(message); });
}

void TestValueExchange::cleanup()
{
    // The installed handler captures this object, so it is replaced before the test object can go
    // away.
    ValueExchange::setMessageHandler(std::move(m_previous));
    lmx::test::verifyNoWindowsLeft();
}

void TestValueExchange::typingAndPastingStopAtLimit_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<int>("limit");
    QTest::newRow("single line") << false << 50;
    QTest::newRow("multi-line") << true << 200;
}

void TestValueExchange::typingAndPastingStopAtLimit()
{
    QFETCH(bool, multiLine);
    QFETCH(int, limit);
    Form form;
    QWidget* box = multiLine ? static_cast<QWidget*>(form.multi) : form.line;
    box->setFocus();
    // Leaves room for exactly three more characters. With limit 50, 47 letters are typed and of
    // "bcdefg" only "bcd" fits.
    QTest::keyClicks(box, QString(limit - 3, u'a'));
    QTest::keyClicks(box, u"bcdefg"_s);
    QCOMPARE(text(box), QString(limit - 3, u'a') + u"bcd"_s);

    // Pasting into a selection: what fits replaces it, the rest is dropped.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, u"xy"_s);
    // The clipboard holds limit + 2 characters. After "xy" only limit - 2 fit, 48 for the single
    // line, so the paste is cut rather than refused.
    QApplication::clipboard()->setText(QString(limit, u'п') + u"zz"_s);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text(box), u"xy"_s + QString(limit - 2, u'п'));
    if (multiLine) {
        // A line break counts as one character and also stops at the limit.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(text(box).size(), limit);
    }
    QVERIFY(form.exchange.save());
    QCOMPARE(multiLine ? form.multiValue : form.lineValue, text(box));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'|')));
}

void TestValueExchange::overlongValueFromProgramIsRefused_data()
{
    typingAndPastingStopAtLimit_data();
}

void TestValueExchange::overlongValueFromProgramIsRefused()
{
    QFETCH(bool, multiLine);
    QFETCH(int, limit);
    Form form;
    // Five characters over the limit, 55 for the single line. load() must show such a value whole
    // instead of cutting it, so that nothing is lost unnoticed.
    const QString longText = QString(limit + 5, u'ж');
    (multiLine ? form.multiValue : form.lineValue) = longText;
    form.exchange.load();
    QWidget* box = multiLine ? static_cast<QWidget*>(form.multi) : form.line;
    QCOMPARE(text(box), longText);

    // Typing cannot make it longer.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, u"q"_s);
    QCOMPARE(text(box), longText);

    // Gives the variables a known text and puts the focus elsewhere, so the checks show that a
    // refused save() wrote nothing and moved the focus itself.
    form.lineValue = form.multiValue = u"unchanged"_s;
    form.first->setFocus();
    QVERIFY(!form.exchange.save());
    QCOMPARE(m_messages, QStringList{ValueExchange::lengthMessage(limit)});
    QCOMPARE(m_messages.first(), u"Please enter no more than %1 characters."_s.arg(limit));
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(multiLine ? form.multiValue : form.lineValue, u"unchanged"_s);

    // Shortened to the limit, the box holds the limit again.
    QTest::keyClick(box, Qt::Key_End);
    // Five deletions bring 55 characters back to 50. A QLineEdit cannot hold more than its
    // maxLength, so that limit had been raised for the long text and must now be 50 again.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    if (!multiLine)
        QCOMPARE(form.line->maxLength(), limit);
    QTest::keyClicks(box, u"q"_s);
    QCOMPARE(text(box), QString(limit, u'ж'));
    m_messages.clear();
    QVERIFY(form.exchange.save());
    QCOMPARE(multiLine ? form.multiValue : form.lineValue, QString(limit, u'ж'));
}

// A stored value of 77 means the variable was left alone. "-20" is a valid integer and gets the
// range message, while a number too large for int is reported as no integer at all.
void TestValueExchange::integerChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored");
    const QString notInteger = u"Please enter an integer."_s;
    const QString range = u"Please enter an integer between 10 and 500."_s;
    QTest::newRow("low edge") << u"10"_s << QString() << 10;
    QTest::newRow("high edge") << u"500"_s << QString() << 500;
    QTest::newRow("below") << u"9"_s << range << 77;
    QTest::newRow("above") << u"501"_s << range << 77;
    QTest::newRow("negative") << u"-20"_s << range << 77;
    QTest::newRow("blanks and sign") << u" +42 "_s << QString() << 42;
    QTest::newRow("empty") << QString() << notInteger << 77;
    QTest::newRow("fraction") << u"12.5"_s << notInteger << 77;
    QTest::newRow("letters") << u"12a"_s << notInteger << 77;
    QTest::newRow("too big for int") << u"99999999999"_s << notInteger << 77;
}

void TestValueExchange::integerChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, stored);
    Form form;
    QCOMPARE(form.number->text(), u"10"_s);
    form.number->setText(typed);
    // Set after the form was loaded, so the control still holds the typed text and 77 survives
    // only if save() does not write.
    form.numberValue = 77;
    QCOMPARE(form.exchange.save(), message.isEmpty());
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(form.numberValue, stored);
    if (!message.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), form.number);
        // The whole rejected text is selected, so the user can type over it directly.
        QCOMPARE(form.number->selectedText(), typed);
    }
}

void TestValueExchange::firstFailureStopsAndIsFocused()
{
    Form form;
    QCOMPARE(form.check->isChecked(), true);
    QVERIFY(form.second->isChecked());
    form.lineValue = QString(51, u'x');
    form.exchange.load();
    // Comes after load(), which would otherwise overwrite it. Now both the line and the number are
    // wrong, yet only the line, bound first, may be reported.
    form.number->setText(u"x"_s);
    form.check->setChecked(false);
    // A check box yields 0 or 1, so 7 can remain only if save() stopped before reaching it.
    form.checkValue = 7;
    QVERIFY(!form.exchange.save());
    QCOMPARE(m_messages, QStringList{ValueExchange::lengthMessage(50)});
    QCOMPARE(QApplication::focusWidget(), form.line);
    QCOMPARE(form.checkValue, 7); // not reached

    form.line->setText(u"ok"_s);
    m_messages.clear();
    QVERIFY(!form.exchange.save());
    QCOMPARE(m_messages, QStringList{ValueExchange::integerMessage()});
    QCOMPARE(QApplication::focusWidget(), form.number);
    QCOMPARE(form.lineValue, u"ok"_s); // values before the failure are read

    form.number->setText(u"12"_s);
    form.first->setChecked(true);
    QVERIFY(form.exchange.save());
    QCOMPARE(form.numberValue, 12);
    QCOMPARE(form.checkValue, 0);
    QCOMPARE(form.radioValue, 0);
}

void TestValueExchange::messageBoxIsCaptioned()
{
    // An empty handler brings back the real message box, the one case the other tests bypass.
    ValueExchange::setMessageHandler({});
    Form form;
    form.number->setText(u"5"_s);
    QString caption;
    QString shown;
    QObject guard;
    // Queued before save(), because the box blocks inside it; the timer fires in the box's own
    // event loop and closes it.
    QTimer::singleShot(0, &guard, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            shown = box->text();
            box->accept();
        }
    });
    QVERIFY(!form.exchange.save());
    QCOMPARE(caption, u"Lumarex"_s);
    QCOMPARE(shown, ValueExchange::rangeMessage(10, 500));
    // Focus may return to the field only after the closed box has been processed, so this waits
    // instead of checking once.
    QTRY_COMPARE(form.dialog.focusWidget(), form.number);
}

QTEST_MAIN(TestValueExchange)
#include "tst_dialogs_valueexchange.moc"
