// Dialogs 151 and 155 on real widgets, with their document flows (commands 150 and 154).
#include "CaughtMessages.h"
#include "dialogs/CNastrPrnAdv.h"
#include "dialogs/CNastrPrnMaket.h"
#include "dialogs/DialogRegistry.h"
#include "document/PrintSettingsCommands.h"
#include "support/TestProgram.h"
#include "support/WindowsLeft.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace lmx;
using namespace Qt::StringLiterals;
using lmx::test::ScriptedUserInterface;

namespace {

// Finds a control by its type and object name. The function must return a value, so QVERIFY is no
// option; qFatal ends the run at once with the name of the control instead of letting a null
// pointer be used later.
template <class T> T* control(QWidget& dialog, const QString& id)
{
    T* widget = dialog.findChild<T*>(id);
    if (!widget)
        qFatal("control %s missing", qPrintable(id));
    return widget;
}

// Waits until the window is really on screen, because the tests go on to check visibility and
// focus.
void show(QDialog& dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        qFatal("dialog not shown");
}

// The dialogs name their numbered controls by the decimal text of the number, so 1013 is found as
// "1013"; the OK and Cancel buttons are named IDOK and IDCANCEL instead.
QString id(int control)
{
    return QString::number(control);
}

} // namespace

class TestPrintDialogs : public QObject
{
    Q_OBJECT

    QStringList m_messages;
    // Holds the handler that init() replaced until cleanup() puts it back. Qt Test calls the two
    // around each test function and each data row, so every row starts with an empty message list.
    ValueExchange::MessageHandler m_previous;
    lmx::test::TestProgram m_program;

private Q_SLOTS:
    void init() { m_previous = lmx::test::catchMessages(m_messages); }
    void cleanup()
    {
        ValueExchange::setMessageHandler(std::move(m_previous));
        lmx::test::verifyNoWindowsLeft();
    }

    void registered()
    {
        QVERIFY(DialogRegistry::instance().find(PrintLayoutRequest::name()));
        QVERIFY(DialogRegistry::instance().find(AdvancedPrintRequest::name()));
    }

    // The rows pin down how the distance follows the field boxes: 12 for an ordinary field, 36 for
    // the one at index 10, added when it goes on and taken off when it goes out, with the result
    // held between 10 and 165.
    void layoutDistance_data()
    {
        QTest::addColumn<int>("textRight");
        QTest::addColumn<int>("distance");
        QTest::addColumn<QList<int>>("clicks"); // fields 0..12 toggled in this order
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("stored");
        QTest::newRow("an ordinary field on") << 0 << 36 << QList<int>{3} << true << 48;
        QTest::newRow("field 11 on") << 0 << 36 << QList<int>{10} << true << 72;
        QTest::newRow("field 11 on and off") << 0 << 36 << QList<int>{10, 10} << true << 36;
        // The limit applies at each click, so on and off do not cancel out: 160 + 12 = 172 is cut
        // to 165, and 165 - 12 gives 153.
        QTest::newRow("160 on and off") << 0 << 160 << QList<int>{3, 3} << true << 153;
        // A starting value above the limit is pulled down by the first click: 300 + 12 = 312
        // becomes 165.
        QTest::newRow("300 from the advanced dialog") << 0 << 300 << QList<int>{3} << true << 165;
        // Field 0 is on in a new document, so this click switches it off: 12 - 12 = 0 is raised to
        // 10.
        QTest::newRow("a field off, never below 10") << 0 << 12 << QList<int>{0} << true << 10;
        // With the text to the right the clicks leave the distance alone, even the one at index
        // 10.
        QTest::newRow("text to the right") << 1 << 36 << QList<int>{3, 10} << true << 36;
        QTest::newRow("cancel") << 0 << 36 << QList<int>{3, 4, 5, 10} << false << 36;
        // Without a click the limits are not applied, and 300 is stored as it came.
        QTest::newRow("no click") << 0 << 300 << QList<int>{} << true << 300;
    }

    void layoutDistance()
    {
        QFETCH(int, textRight);
        QFETCH(int, distance);
        QFETCH(QList<int>, clicks);
        QFETCH(bool, ok);
        QFETCH(int, stored);
        ScriptedUserInterface ui;
        auto doc = m_program.newDocument(ui);
        SetSettings& s = doc->settings();
        s.set(IntSetting::giPrAdv6, textRight);
        s.set(IntSetting::giPrAdv12, distance);
        s.set(selName(3), u"Автор"_s);
        ui.onDialog([&](DialogRequest& r) {
            auto& request = static_cast<PrintLayoutRequest&>(r);
            CNastrPrnMaket dialog(request);
            show(dialog);
            // click() toggles the box and emits clicked, which setChecked() does not. The list is
            // worked through in order, so {10, 10} switches field 11 on and off again: 36, 72, 36.
            for (int f : clicks)
                control<QCheckBox>(dialog, id(1013 + f))->click();
            // Cancel comes after the clicks, so those rows show that a distance already moved
            // inside the dialog is dropped: store() is not reached and the handler returns false.
            control<QPushButton>(dialog, ok ? u"IDOK"_s : u"IDCANCEL"_s)->click();
            if (dialog.result() != QDialog::Accepted)
                return false;
            dialog.store(request);
            return true;
        });
        QCOMPARE(OnPrintLayout(*doc), ok);
        QVERIFY(ui.scriptExhausted());
        QCOMPARE(s.get(IntSetting::giPrAdv12), stored);
        // OK alone marks the document as modified and asks for a redraw, even in the row without a
        // click, where no value changes.
        QCOMPARE(doc->IsModified(), ok);
        QCOMPARE(ui.redraws, ok ? QList<Redraw>{Redraw::AllViews} : QList<Redraw>{});
        QVERIFY(!doc->isUndoAvailable());
        // The boxes clicked an odd number of times changed state, the others kept theirs.
        for (int f = 0; f < kFieldCount; ++f) {
            // Fields 0 to 2 are on in a new document. The inequality below acts as an exclusive
            // or: field 3 clicked once goes from off to on, field 0 clicked once from on to off,
            // and an even number of clicks or a cancel changes nothing.
            const bool before = f < 3;
            const bool toggled = ok && clicks.count(f) % 2 == 1;
            QCOMPARE(s.get(printField(f)) != 0, before != toggled);
        }
        QVERIFY(m_messages.isEmpty());
    }

    void layoutControlsAndChecks()
    {
        PrintLayoutRequest request;
        for (int f = 0; f < kFieldCount; ++f)
            request.fieldNames.append(u"F%1"_s.arg(f + 1));
        // A single ampersand in a button text marks a shortcut key in Qt; the dialog has to double
        // it for the name to be shown with its ampersand.
        request.fieldNames[4] = u"A&B"_s;
        request.printField = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // The slots do not follow the control numbers. As the checks show, slot 0 belongs to box
        // 1005, 4 to 1001, 5 to 1009, 6 to 1031 and 7 to 1026.
        request.print = {0, 0, 0, 0, 4, 5, 0, 1};
        request.distance = 36;
        request.step = 12;
        CNastrPrnMaket dialog(request);
        show(dialog);
        QCOMPARE(dialog.windowTitle(), u"Настроить макет печати"_s);
        QCOMPARE(control<QCheckBox>(dialog, id(1013))->text(), u"F1"_s);
        QCOMPARE(control<QCheckBox>(dialog, id(1017))->text(), u"A&&B"_s);
        QCOMPARE(control<QLineEdit>(dialog, id(1001))->text(), u"4"_s);
        QCOMPARE(control<QLineEdit>(dialog, id(1009))->text(), u"5"_s);
        QVERIFY(control<QCheckBox>(dialog, id(1026))->isChecked());
        QVERIFY(!control<QCheckBox>(dialog, id(1031))->isChecked());

        // A failing box shows its message on a field click, and the distance still moves.
        QLineEdit* cropTop = control<QLineEdit>(dialog, id(1005));
        cropTop->setText(u"50"_s);
        // Box 1016 is field 3, which was off: the distance goes from 36 to 48 although 50 in the
        // crop box is out of range.
        control<QCheckBox>(dialog, id(1016))->click();
        QCOMPARE(m_messages, QStringList{u"Please enter an integer between 0 and 49."_s});
        QCOMPARE(dialog.workingDistance(), 48);

        // OK: table order, the first failure keeps the dialog open with its box focused.
        m_messages.clear();
        // Two boxes are wrong at once. The message must be the one for 1005, although 1001 has the
        // lower number; only when 1005 is corrected does the next OK report 1001.
        cropTop->setText(u"x"_s);
        control<QLineEdit>(dialog, id(1001))->setText(u"31"_s);
        QPushButton* ok = control<QPushButton>(dialog, u"IDOK"_s);
        ok->click();
        QCOMPARE(m_messages.last(), u"Please enter an integer."_s);
        QCOMPARE(dialog.focusWidget(), cropTop);
        QVERIFY(dialog.isVisible());
        cropTop->setText(u"49"_s);
        ok->click();
        QCOMPARE(m_messages.last(), u"Please enter an integer between 1 and 30."_s);
        QCOMPARE(dialog.focusWidget(), control<QWidget>(dialog, id(1001)));
        control<QLineEdit>(dialog, id(1001))->setText(u"30"_s);
        control<QLineEdit>(dialog, id(1009))->setText(u"1"_s);
        control<QCheckBox>(dialog, id(1031))->setChecked(true);
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // An empty request, so what is compared below was written by store(). The values 49 and 30
        // are the upper limits named in the messages and must pass.
        PrintLayoutRequest out;
        dialog.store(out);
        QCOMPARE(out.print, (std::array<int, 8>{49, 0, 0, 0, 30, 1, 1, 1}));
        QCOMPARE(out.printField[3], 1);
        QCOMPARE(out.distance, 48);
    }

    // An empty message means that the value is accepted. Most rows sit at or just past a limit,
    // such as 49 and 50 for the lower end of the longer side.
    void advancedRanges_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString area = u"Please enter an integer between 50 and 10000."_s;
        QTest::newRow("longer side 49") << 1008 << "49" << area;
        QTest::newRow("longer side 10001") << 1008 << "10001" << area;
        QTest::newRow("longer side 50") << 1008 << "50" << QString();
        QTest::newRow("shorter side 10000") << 1009 << "10000" << QString();
        QTest::newRow("header size 5")
            << 1004 << "5" << u"Please enter an integer between 6 and 32."_s;
        QTest::newRow("footer size 33")
            << 1006 << "33" << u"Please enter an integer between 6 and 32."_s;
        QTest::newRow("text size 25")
            << 1005 << "25" << u"Please enter an integer between 6 and 24."_s;
        QTest::newRow("top margin 201")
            << 1010 << "201" << u"Please enter an integer between 0 and 200."_s;
        QTest::newRow("across 501")
            << 1002 << "501" << u"Please enter an integer between 0 and 500."_s;
        QTest::newRow("down 301") << 1007 << "301"
                                  << u"Please enter an integer between 0 and 300."_s;
        QTest::newRow("down 300") << 1007 << "300" << QString();
        // The space inside makes the text no number at all, so the general message is due and not
        // the one with the range.
        QTest::newRow("left margin not a number") << 1011 << "1 0" << u"Please enter an integer."_s;
    }

    void advancedRanges()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ScriptedUserInterface ui;
        auto doc = m_program.newDocument(ui);
        // Header and footer on: their size boxes take input.
        doc->settings().set(IntSetting::giPrAdv1, 1);
        doc->settings().set(IntSetting::giPrAdv2, 1);
        ui.onDialog([&](DialogRequest& r) {
            auto& request = static_cast<AdvancedPrintRequest&>(r);
            CNastrPrnAdv dialog(request);
            show(dialog);
            QLineEdit* edit = control<QLineEdit>(dialog, id(box));
            edit->setText(typed);
            control<QPushButton>(dialog, u"IDOK"_s)->click();
            if (!message.isEmpty()) {
                // The checks return from the function they stand in. In a lambda of their own a
                // failure leaves only that lambda, so Cancel is still clicked and the handler can
                // return its bool.
                [&] {
                    QCOMPARE(m_messages, QStringList{message});
                    QVERIFY(dialog.isVisible());
                    QCOMPARE(dialog.focusWidget(), edit);
                }();
                control<QPushButton>(dialog, u"IDCANCEL"_s)->click();
            }
            if (dialog.result() != QDialog::Accepted)
                return false;
            dialog.store(request);
            return true;
        });
        // A copy taken after the header and footer were switched on, so these two do not count as
        // changes made by the command.
        const SetSettings before = doc->settings();
        QCOMPARE(OnAdvancedPrintSettings(*doc), message.isEmpty());
        if (message.isEmpty()) {
            // Finds the setting behind the box by comparing fourteen consecutive values from
            // giPrAdv1 on, which needs the enumerators to stay in sequence. Only the first
            // difference is returned, and a typed value equal to the default would give none and
            // fail the check.
            const std::optional<IntSetting> changed = [&]() -> std::optional<IntSetting> {
                for (int i = 0; i < 14; ++i) {
                    const auto s = static_cast<IntSetting>(int(IntSetting::giPrAdv1) + i);
                    if (doc->settings().get(s) != before.get(s))
                        return s;
                }
                return std::nullopt;
            }();
            QVERIFY(changed);
            QCOMPARE(doc->settings().get(*changed), typed.toInt());
            QVERIFY(doc->IsModified());
        } else {
            QVERIFY(doc->settings() == before);
            QVERIFY(!doc->IsModified());
        }
    }

    void advancedEnablingAndTexts()
    {
        AdvancedPrintRequest request;
        // Slot 0 is the header switch (off), slot 1 the footer switch (on), and slot 5 picks
        // between the radio buttons 1028 for 0 and 1029 for 1.
        request.adv = {0, 1, 12, 14, 12, 0, 1, 1080, 780, 0, 10, 36, 10, 10};
        request.header = QString(51, u'h'); // an over-long text from a set file stays whole
        request.footer = u"Стр."_s;
        CNastrPrnAdv dialog(request);
        show(dialog);
        QCOMPARE(dialog.windowTitle(), u"Расширенные настройки печати"_s);
        const auto enabled = [&](int box) {
            // Looked up as plain QWidget, because the ids passed in belong to controls of
            // different classes.
            return control<QWidget>(dialog, id(box))->isEnabled();
        };
        QVERIFY(!enabled(1000) && !enabled(1004) && !enabled(1032));
        QVERIFY(enabled(1001) && enabled(1006) && enabled(1033) && enabled(1015));
        QVERIFY(control<QRadioButton>(dialog, id(1028))->isChecked());
        QCOMPARE(control<QLineEdit>(dialog, id(1000))->alignment() & Qt::AlignHCenter,
                 Qt::AlignHCenter);

        // A click on 1013 reads every box with its checks before the enabling follows it.
        control<QCheckBox>(dialog, id(1013))->click();
        // The header is one character over the limit of 50. The message appears once, yet the
        // click still takes effect and the header controls are switched on.
        QVERIFY(enabled(1000) && enabled(1004) && enabled(1032));
        QCOMPARE(m_messages, QStringList{u"Please enter no more than 50 characters."_s});
        // The second click on 1013 switches the header off again, and the click on 1014 does the
        // same for the footer, so both groups are disabled before OK is tried.
        control<QCheckBox>(dialog, id(1013))->click();
        control<QCheckBox>(dialog, id(1014))->click();
        QVERIFY(!enabled(1001) && !enabled(1006) && !enabled(1033) && !enabled(1015));

        // Disabled boxes are still read: the long header is refused, then stored as typed.
        m_messages.clear();
        QPushButton* ok = control<QPushButton>(dialog, u"IDOK"_s);
        ok->click();
        QCOMPARE(m_messages, QStringList{u"Please enter no more than 50 characters."_s});
        QVERIFY(dialog.isVisible());
        // The header box is disabled at this point, but setText() still works on it. The new text
        // must reach the request although the header switch stays at 0.
        control<QLineEdit>(dialog, id(1000))->setText(u"Каталог"_s);
        control<QRadioButton>(dialog, id(1029))->setChecked(true);
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        AdvancedPrintRequest out;
        dialog.store(out);
        QCOMPARE(out.adv[0], 0);
        QCOMPARE(out.adv[1], 0);
        QCOMPARE(out.adv[5], 1);
        QCOMPARE(out.header, u"Каталог"_s);
        QCOMPARE(out.footer, u"Стр."_s);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestPrintDialogs)
#include "tst_dialogs_print.moc"
