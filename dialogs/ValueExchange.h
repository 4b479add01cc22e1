#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace lmx {

class MultiLineEdit;

// Exchanges a dialog's values with its controls in the order they were added and runs the
// checks of the dialog framework with its own texts. A dialog binds each control to a member
// once; load() puts the members into the controls, save() reads them back and stops at the
// first value that fails its check: the message is shown, that control gets the focus, and
// the dialog stays open.
//
// Limited edit boxes carry their limit, so typing and pasting stop there. A longer text that
// the dialog itself puts in (a record imported with an over-long field) stays whole and is
// refused on OK, instead of being cut without the user noticing.
class ValueExchange
{
public:
    static constexpr int Unlimited = -1;

    explicit ValueExchange(QWidget* dialog);
    ~ValueExchange();
    ValueExchange(const ValueExchange&) = delete;
    ValueExchange& operator=(const ValueExchange&) = delete;

    // A whole number; with a range also checked against it.
    void addInteger(QLineEdit* box, int& value);
    void addInteger(QLineEdit* box, int& value, int minimum, int maximum);
    void addText(QLineEdit* box, QString& value, int maxLength = Unlimited);
    void addText(MultiLineEdit* box, QString& value, int maxLength = Unlimited);
    // 0 or 1.
    void addCheck(QAbstractButton* box, int& value);
    // The index of the checked button; -1 when none is.
    void addRadio(const QList<QAbstractButton*>& group, int& value);
    void addCurrentIndex(QComboBox* box, int& value);
    // Anything else: check returns the message of a failure (empty when the value passes)
    // and the control that gets the focus then.
    void addCustom(std::function<void()> load, std::function<QString()> save,
                   QWidget* focusOnFailure = nullptr);

    void load();
    bool save();

    // The framework's texts.
    static QString integerMessage();
    static QString rangeMessage(int minimum, int maximum);
    static QString lengthMessage(int maxLength);

    // Shows a check's message: an OK message box captioned "Lumarex" over the dialog. Tests
    // replace it to see the message without a modal loop; the previous handler is returned.
    using MessageHandler = std::function<void(QWidget* dialog, const QString& text)>;
    static MessageHandler setMessageHandler(MessageHandler handler);
    static void showMessage(QWidget* dialog, const QString& text);

    // Puts a text into a limited box without cutting it (see above).
    static void putText(QLineEdit* box, const QString& text, int maxLength);

private:
    struct Binding
    {
        std::function<void()> load;
        std::function<QString()> save;
        QWidget* focus = nullptr;
    };

    QWidget* m_dialog;
    std::vector<Binding> m_bindings;
};

} // namespace lmx
