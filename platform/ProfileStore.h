#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace lmx {

// The registry of the Windows program: section "Settings" of application "Lumarex" by
// organisation "Zantor", held by QSettings. A missing string reads empty; a missing or
// unreadable int reads as the absent marker the caller gives.
class ProfileStore
{
public:
    ProfileStore();
    // Tests and tools point the store at a file of their own.
    explicit ProfileStore(const QString& iniFile);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    int readInt(const QString& name, int absentMarker) const;
    QString readString(const QString& name) const;
    bool contains(const QString& name) const;
    void writeInt(const QString& name, int value);
    void writeString(const QString& name, const QString& value);
    // Values of a section of their own beside the settings (the recent-file list's).
    QString readStringIn(const QString& section, const QString& name) const;
    void writeStringIn(const QString& section, const QString& name, const QString& value);
    void removeIn(const QString& section, const QString& name);
    void sync();

    QString fileName() const;

    static inline const QString kOrganisation = QStringLiteral("Zantor");
    static inline const QString kApplication = QStringLiteral("Lumarex");
    static inline const QString kSection = QStringLiteral("Settings");

private:
    QString key(const QString& name) const;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace lmx
