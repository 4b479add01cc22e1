#pragma once

#include "dialogs/DialogFit.h"
#include "platform/UserInterface.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace lmx {

// Maps the name of a DialogRequest to the widget dialog that answers it. The program's
// user-interface port looks requests up here; each area registers its dialogs in its own
// register function (SetOpsDialogs.cpp, AccessDialogs.cpp, ...).
class DialogRegistry
{
public:
    // Shows the dialog modally; true on OK with the request's values updated.
    using Runner = std::function<bool(DialogRequest& request, QWidget* parent)>;

    void add(const QString& dialogName, Runner runner)
    {
        m_runners.insert(dialogName, std::move(runner));
    }
    // Shows Dialog over the request's values and hands them back on OK: the runner of every
    // dialog that needs nothing else.
    template <class Dialog, class Request> void addModal()
    {
        addModal<Dialog, Request>(Request::name());
    }
    // The same for dialogs that share one kind of request under names of their own.
    template <class Dialog, class Request> void addModal(const QString& dialogName)
    {
        add(dialogName, [](DialogRequest& r, QWidget* parent) {
            auto& request = static_cast<Request&>(r);
            Dialog dialog(request, parent);
            fitToTitleAndContent(dialog);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            dialog.store(request);
            return true;
        });
    }
    const Runner* find(const QString& dialogName) const
    {
        auto it = m_runners.constFind(dialogName);
        return it == m_runners.cend() ? nullptr : &it.value();
    }

    // The names of every dialog registered, in no particular order.
    QStringList names() const { return m_runners.keys(); }

    // Every dialog of the program.
    static DialogRegistry& instance();

private:
    QHash<QString, Runner> m_runners;
};

} // namespace lmx
