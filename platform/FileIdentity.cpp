#include "platform/FileIdentity.h"

#include "platform/FileNameBytes.h"

#include <sys/stat.h>

namespace lmx {

std::optional<RegularFileFacts> regularFileFacts(const QByteArray& path)
{
    struct stat st
    {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return RegularFileFacts{qint64(st.st_size),
                            qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec),
                            FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}};
}

std::optional<RegularFileFacts> regularFileFacts(const QString& path)
{
    return regularFileFacts(fileNameToBytes(path));
}

} // namespace lmx
