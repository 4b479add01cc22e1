#include "document/SetFileChangedRequest.h"

#include "document/SetFileMessages.h"

namespace lmx {

QString SetFileChangedRequest::text() const
{
    return QStringLiteral("Файл набора %1 изменён на диске (%2) после того, как это окно его "
                          "открыло или сохранило.\n\nЕсли сохранить набор поверх него, "
                          "изменения, сделанные в файле другой программой или на другом "
                          "компьютере, будут потеряны.")
        .arg(path, fileChangeTimeText(modified));
}

} // namespace lmx
