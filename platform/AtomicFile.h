#pragma once

#include "platform/FileVersion.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace lmx {

// Replaces a file as a whole or not at all. The new contents go to a temporary file beside
// the target, named "<name>.XXXXXX"; commit() checks that every byte reached the file, syncs
// it, renames it over the target and syncs the directory. Any failure, or destruction
// without commit(), removes the temporary file and leaves the target as it was, byte for
// byte. Writes are not buffered, so a full disk is seen at the write that meets it.
//
// A successful commit also removes the temporary files of earlier writers of the same target
// that died before their rename (recognised by their name and by nobody holding their lock),
// and nothing else.
class AtomicFile
{
public:
    enum class Sweep {
        TargetEverySave, // the leftovers of the target, at every commit
        // The leftovers of every file of the directory, at the first commit into it in this
        // process: for a directory of thousands of files written one after the other (a
        // thumbnail cache), where reading it at every commit would cost more than the write.
        OncePerDirectory,
    };

    explicit AtomicFile(const QString& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Permission bits of the new file. Unset: an existing target keeps its own, a new one
    // gets 0666 less the umask.
    void setPermissions(unsigned mode) { m_mode = mode; }
    void setSweep(Sweep sweep) { m_sweep = sweep; }
    // For many files written one after the other that nothing refers to yet (the pictures of a
    // web gallery): commit() renames without syncing the file or its directory, and the writer
    // makes them durable together with syncFileSystem() before it writes what refers to them.
    // One sync instead of two a file; the rename stays atomic.
    void setDeferredSync(bool deferred) { m_deferredSync = deferred; }
    // For many files each replaced for good on its own (the sidecars of a folder): commit()
    // syncs the file before the rename as always, so a crash leaves the old or the new
    // contents, but leaves the directory's sync to the writer, which calls syncDirectory()
    // once after its last file there. One sync a file instead of two.
    void setDirectorySyncDeferred(bool deferred) { m_directorySyncDeferred = deferred; }
    static bool syncDirectory(const QString& directory, int* error = nullptr);
    // Writes every file of the file system that holds `path` to the disk (syncfs). The errno
    // in *error on failure.
    static bool syncFileSystem(const QString& path, int* error = nullptr);

    bool open();
    bool write(QByteArrayView bytes);
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();

    // The errno of the first failure, 0 when none.
    int errorNumber() const { return m_error; }
    QString errorString() const;
    // The failure was a refusal to create or replace the file (rights, read-only medium).
    bool permissionDenied() const;
    // The failure was a full disk or quota, or a file larger than may be written.
    bool outOfSpace() const;

    // The file actually replaced: the target, or the file it links to.
    const QString& targetPath() const { return m_target; }
    // After a successful commit: the version now at the target, taken before the rename so
    // that no other writer's file can be taken for it.
    const FileVersion& committedVersion() const { return m_committed; }
    // Whether `fileName` has the form of a temporary file this class makes for `targetName`
    // (both bare file names).
    static bool isTemporaryNameFor(const QString& targetName, const QString& fileName);

    // The system calls of the steps that make a write durable and safe (creating the temporary
    // file, syncing it and its directory, the rename). Tests replace them, process-wide, to see
    // their order and what each acts on; nullptr restores the real ones.
    struct SystemCalls
    {
        int (*open)(const char* path, int flags, unsigned mode);
        int (*fsync)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    static void setSystemCallsForTests(const SystemCalls* calls);

    // open, write, commit in one.
    static bool writeWhole(const QString& path, QByteArrayView bytes, int* error = nullptr,
                           std::optional<unsigned> mode = std::nullopt,
                           Sweep sweep = Sweep::TargetEverySave);

private:
    void fail(int error);
    void removeTemporary();
    void removeLeftovers() const;

    QString m_target;
    QString m_temporary;
    std::optional<unsigned> m_mode;
    FileVersion m_committed;
    Sweep m_sweep = Sweep::TargetEverySave;
    bool m_deferredSync = false;
    bool m_directorySyncDeferred = false;
    int m_fd = -1;
    int m_error = 0;
    bool m_opened = false;
};

} // namespace lmx
