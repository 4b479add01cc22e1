#pragma once

#include "platform/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lmx {

// What the search found, for the user to confirm: the new path of each record with exactly
// one fitting file; the records with several, for the user to pick one or none by hand; and
// those with none, left as they are.
class MovedImagesConfirmRequest : public DialogRequest
{
public:
    QString dialogName() const override { return name(); }
    static QString name() { return QStringLiteral("MovedImagesConfirm"); }

    struct Found
    {
        QString name;
        QString stored;
        QString newStored;
    };
    struct Left
    {
        QString name;
        QString stored;
        QStringList candidates; // the files that fit, of an ambiguous record
    };
    QString folder;
    QList<Found> found;
    QList<Left> ambiguous;
    QList<Left> unfound;
    // Out: one flag per found row, true for each the user keeps.
    QList<bool> chosen;
    // Out: per ambiguous row, the candidate the user picked by hand, or -1 to keep the path.
    QList<int> picked;
};

} // namespace lmx
