#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace lmx {

class DialogRequest;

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
    const Runner* find(const QString& dialogName) const
    {
        auto it = m_runners.constFind(dialogName);
        return it == m_runners.cend() ? nullptr : &it.value();
    }

    // Every dialog of the program.
    static DialogRegistry& instance();

private:
    QHash<QString, Runner> m_runners;
};

} // namespace lmx
