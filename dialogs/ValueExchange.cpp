#include "dialogs/ValueExchange.h"

#include "dialogs/DialogNotice.h"
#include "dialogs/MultiLineEdit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace lmx {
namespace {

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files. It starts empty, which showMessage() takes as "use the standard notice".
ValueExchange::MessageHandler& messageHandler()
{
    static ValueExchange::MessageHandler handler;
    return handler;
}

// The framework reads a number with optional blanks around it and an optional sign.
bool parseInteger(const QString& text, int& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Lets through only the digits 0 to 9 and a sign in first place: "-12" passes, "1-2" and "1
    // 000" do not.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'-' || c == u'+')))
            return false;
    }
    bool ok = false;
    // Still needed after the scan: a lone "+" has no digits and 2147483648 does not fit an int;
    // both leave ok false. Callers parse into a local variable, so a failure never reaches the
    // bound value.
    value = trimmed.toInt(&ok, 10);
    return ok;
}

void focusControl(QWidget* control)
{
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    // The refused text is selected so that typing replaces it at once. Other kinds of control just
    // get the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* multi = qobject_cast<MultiLineEdit*>(control))
        multi->selectAll();
}

// A text box's value saved, or refused past `maxLength` (below 0: no limit).
template <class Box> std::function<QString()> savedText(Box* box, QString& value, int maxLength)
{
    return [box, &value, maxLength] {
        const QString text = box->text();
        if (maxLength >= 0 && text.size() > maxLength)
            return ValueExchange::lengthMessage(maxLength);
        value = text;
        return QString();
    };
}

} // namespace

ValueExchange::ValueExchange(QWidget* dialog) : m_dialog(dialog) {}

ValueExchange::~ValueExchange() = default;

QString ValueExchange::integerMessage()
{
    return QStringLiteral("Please enter an integer.");
}

QString ValueExchange::rangeMessage(int minimum, int maximum)
{
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum);
}

QString ValueExchange::lengthMessage(int maxLength)
{
    return QStringLiteral("Please enter no more than %1 characters.").arg(maxLength);
}

ValueExchange::MessageHandler ValueExchange::setMessageHandler(MessageHandler handler)
{
    // The old handler is moved out before the new one takes its place, so the caller can put it
    // back later. Passing an empty handler restores the standard notice.
    MessageHandler previous = std::move(messageHandler());
    messageHandler() = std::move(handler);
    return previous;
}

void ValueExchange::showMessage(QWidget* dialog, const QString& text)
{
    if (messageHandler())
        messageHandler()(dialog, text);
    else
        showDialogNotice(dialog, text);
}

void ValueExchange::putText(QLineEdit* box, const QString& text, int maxLength)
{
    // QLineEdit cuts whatever passes its maximum, also from setText: widen it for this text.
    box->setMaxLength(maxLength < 0 ? 32767 : std::max<int>(maxLength, int(text.size())));
    box->setText(text);
}

void ValueExchange::addInteger(QLineEdit* box, int& value)
{
    // Both functions hold the value by reference and the box by pointer, here and in the other add
    // functions. The bound variable and the control must therefore outlive every later load() and
    // save().
    m_bindings.push_back({[box, &value] { box->setText(QString::number(value)); },
                          [box, &value] {
                              int parsed = 0;
                              if (!parseInteger(box->text(), parsed))
                                  return integerMessage();
                              value = parsed;
                              return QString();
                          },
                          box});
}

void ValueExchange::addInteger(QLineEdit* box, int& value, int minimum, int maximum)
{
    m_bindings.push_back({[box, &value] { box->setText(QString::number(value)); },
                          [box, &value, minimum, maximum] {
                              int parsed = 0;
                              if (!parseInteger(box->text(), parsed))
                                  return integerMessage();
                              // Both ends belong to the range: with 1 to 100, 1 and 100 pass while
                              // 0 and 101 are refused.
                              if (parsed < minimum || parsed > maximum)
                                  return rangeMessage(minimum, maximum);
                              value = parsed;
                              return QString();
                          },
                          box});
}

void ValueExchange::addText(QLineEdit* box, QString& value, int maxLength)
{
    box->setMaxLength(maxLength < 0 ? 32767 : maxLength);
    if (maxLength >= 0) {
        // A text put in over the limit may shrink but not grow; at the limit it holds again.
        QObject::connect(box, &QLineEdit::textChanged, box, [box, maxLength](const QString& text) {
            if (box->maxLength() > maxLength)
                box->setMaxLength(std::max<int>(maxLength, int(text.size())));
        });
    }
    m_bindings.push_back({[box, &value, maxLength] { putText(box, value, maxLength); },
                          savedText(box, value, maxLength), box});
}

void ValueExchange::addText(MultiLineEdit* box, QString& value, int maxLength)
{
    box->setMaxLength(maxLength);
    m_bindings.push_back(
        {[box, &value] { box->setText(value); }, savedText(box, value, maxLength), box});
}

void ValueExchange::addCheck(QAbstractButton* box, int& value)
{
    // Any value other than 0 checks the button, but saving writes 1: a loaded 5 comes back as 1.
    m_bindings.push_back({[box, &value] { box->setChecked(value != 0); },
                          [box, &value] {
                              value = box->isChecked() ? 1 : 0;
                              return QString();
                          },
                          box});
}

void ValueExchange::addRadio(const QList<QAbstractButton*>& group, int& value)
{
    m_bindings.push_back({[group, &value] {
                              for (qsizetype i = 0; i < group.size(); ++i)
                                  group.at(i)->setChecked(i == value);
                          },
                          [group, &value] {
                              // Starts from -1 so that a group with nothing checked does not keep
                              // the old index. With three buttons and the second one checked, the
                              // result is 1.
                              value = -1;
                              for (qsizetype i = 0; i < group.size(); ++i)
                                  if (group.at(i)->isChecked())
                                      value = int(i);
                              return QString();
                          },
                          group.isEmpty() ? nullptr : group.first()});
}

void ValueExchange::addCurrentIndex(QComboBox* box, int& value)
{
    m_bindings.push_back({[box, &value] { box->setCurrentIndex(value); },
                          [box, &value] {
                              // Qt gives -1 when the box has no current item, and that is stored
                              // as it is.
                              value = box->currentIndex();
                              return QString();
                          },
                          box});
}

void ValueExchange::addCustom(std::function<void()> load, std::function<QString()> save,
                              QWidget* focusOnFailure)
{
    // Either function may be empty: load() and save() skip a binding that lacks theirs.
    m_bindings.push_back({std::move(load), std::move(save), focusOnFailure});
}

void ValueExchange::load()
{
    for (const Binding& binding : m_bindings)
        if (binding.load)
            binding.load();
}

bool ValueExchange::save()
{
    for (const Binding& binding : m_bindings) {
        if (!binding.save)
            continue;
        // The save function has already written its value when the message is empty. On a failure
        // further down, the bindings before it have thus changed their variables and the later
        // ones have not.
        const QString message = binding.save();
        if (message.isEmpty())
            continue;
        showMessage(m_dialog, message);
        // Set after the message has been handled, since a message box takes the focus for itself
        // while it is open.
        focusControl(binding.focus);
        return false;
    }
    return true;
}

} // namespace lmx
