#pragma once

#include "platform/UserInterface.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

namespace lmx::test {

// Opens every registered dialog the way the program opens it, over a request that fills it
// (long file names wherever it lists some, from a folder of its own), and looks at each while
// it is up.
class EveryDialog
{
public:
    EveryDialog();

    // Where the dialogs that list files find theirs.
    const QTemporaryDir& folder() const { return m_folder; }

    // Looks at each registered dialog once it is shown; `look` returns what is wrong with it
    // (empty for nothing), collected as "name: problem". A dialog without a request here is a
    // problem too.
    using Look = std::function<QString(const QString& name, QDialog& dialog)>;
    QStringList walk(const Look& look);

private:
    QTemporaryDir m_folder;
    std::shared_ptr<std::atomic<bool>> m_release = std::make_shared<std::atomic<bool>>(false);
    QHash<QString, std::function<std::unique_ptr<DialogRequest>()>> m_requests;
};

} // namespace lmx::test
