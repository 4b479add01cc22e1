#include "platform/ProfileStore.h"

#include <QSettings>

namespace lmx {

ProfileStore::ProfileStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             kOrganisation, kApplication))
{}

ProfileStore::ProfileStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{}

ProfileStore::~ProfileStore() = default;

QString ProfileStore::key(const QString& name) const
{
    return kSection + u'/' + name;
}

int ProfileStore::readInt(const QString& name, int absentMarker) const
{
    const QVariant v = m_settings->value(key(name));
    if (!v.isValid())
        return absentMarker;
    // Text that is no number, or one too large for an int, counts as absent instead of reading as
    // 0.
    bool ok = false;
    const int value = v.toInt(&ok);
    return ok ? value : absentMarker;
}

QString ProfileStore::readString(const QString& name) const
{
    return m_settings->value(key(name)).toString();
}

bool ProfileStore::contains(const QString& name) const
{
    return m_settings->contains(key(name));
}

void ProfileStore::writeInt(const QString& name, int value)
{
    m_settings->setValue(key(name), value);
}

void ProfileStore::writeString(const QString& name, const QString& value)
{
    m_settings->setValue(key(name), value);
}

QString ProfileStore::readStringIn(const QString& section, const QString& name) const
{
    return m_settings->value(section + u'/' + name).toString();
}

void ProfileStore::writeStringIn(const QString& section, const QString& name, const QString& value)
{
    m_settings->setValue(section + u'/' + name, value);
}

void ProfileStore::removeIn(const QString& section, const QString& name)
{
    m_settings->remove(section + u'/' + name);
}

// Writes pending changes out and takes in changes other processes made meanwhile.
void ProfileStore::sync()
{
    m_settings->sync();
}

QString ProfileStore::fileName() const
{
    return m_settings->fileName();
}

} // namespace lmx
