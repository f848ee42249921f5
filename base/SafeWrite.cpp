#include "base/SafeWrite.h"

#include "base/SafeRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmar::detail
{
namespace
{

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, size);

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        data += n;
        size -= (size_t) n;
    }

    return true;
}

// Whether an advisory lock held through another open file (another process, or another descriptor of ours)
// sits on the file at path right now. Nothing waits, and a lock held by someone else is never touched:
// - fcntl record locks, classic and open-file-description ones alike: F_OFD_GETLK asks whether a write lock
//   over the whole file (length 0 reaches past the end) could be placed through our descriptor. It only
//   queries, and the answer names any conflicting read or write lock on any range. Old kernels without it get
//   the classic F_GETLK, which sees other processes' locks only.
// - flock locks cannot be queried, so we try LOCK_EX | LOCK_NB on our own descriptor: it fails with
//   EWOULDBLOCK while anybody holds a shared or exclusive flock, and if it succeeds nobody held one and we
//   unlock again straight away (someone asking for an flock in that instant waits or is refused briefly).
// The descriptor is opened with O_NONBLOCK, so a pending lease break reports EWOULDBLOCK (also busy) instead
// of waiting. A missing or unopenable target counts as unlocked; the rename then decides.
// Caveat of POSIX locking: closing any descriptor of a file drops the classic fcntl locks this process itself
// holds on it, so callers must not hold such a lock on a target they write.
bool isLockedBySomeoneElse (const char* path)
{
    const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return errno == EWOULDBLOCK;

    bool locked = false;

    struct flock query;
    std::memset (&query, 0, sizeof (query));
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;

    if (::fcntl (fd, F_OFD_GETLK, &query) == 0)
    {
        locked = query.l_type != F_UNLCK;
    }
    else
    {
        std::memset (&query, 0, sizeof (query));
        query.l_type = F_WRLCK;
        query.l_whence = SEEK_SET;
        locked = ::fcntl (fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    }

    // Another write's probe of the same target holds its flock for microseconds only: a refusal counts once
    // it has lasted through a few short waits.
    for (int attempt = 0; ! locked && attempt < 4; ++attempt)
    {
        if (attempt > 0)
            ::usleep (2000);

        int result;

        do
            result = ::flock (fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);

        if (result == 0)
        {
            ::flock (fd, LOCK_UN);
            break;
        }

        if (errno != EWOULDBLOCK)
            break;

        locked = attempt == 3;
    }

    ::close (fd);
    return locked;
}

// Makes the rename itself durable. Its failure changes nothing for the caller: the target already holds the text.
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

// The file a write really replaces: a symbolic link is followed (through a chain, and also when it dangles)
// to the file it names, so that the link stays a link and the file behind it gets the text. False for a
// loop or a link whose text is not a usable path.
bool followLinks (const juce::File& target, juce::File& result)
{
    auto file = target;

    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info;
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
        {
            result = file;
            return true;
        }

        char buffer[4096];
        const auto length = ::readlink (file.getFullPathName().toRawUTF8(), buffer, sizeof (buffer));
        juce::String linked;
        if (length <= 0 || (size_t) length >= sizeof (buffer) || ! stringFromUtf8 (buffer, (size_t) length, linked))
            return false;

        file = juce::File::isAbsolutePath (linked) ? juce::File (linked) : file.getParentDirectory().getChildFile (linked);
    }

    return false;
}

} // namespace

bool makeFolder (const juce::File& folder)
{
    // each retry finds the levels someone else made in the meantime
    for (int attempt = 0; attempt < 4; ++attempt)
        if (folder.createDirectory().wasOk() || folder.isDirectory())
            return true;
    return false;
}

juce::File makeTemporarySibling (const juce::File& target)
{
    const auto hex = juce::Uuid().toDashedString().substring (0, 8).toLowerCase();
    return target.getSiblingFile ("." + target.getFileName() + ".tmp" + hex);
}

//==============================================================================
PendingFile::PendingFile (const juce::File& targetFile)
    : target (targetFile)
{
    if (target.getFullPathName().isEmpty())
        return;
    usable = followLinks (target, replaced);
    temporary = makeTemporarySibling (usable ? replaced : target); // unusable: written, then refused by commit()
}

PendingFile::~PendingFile()
{
    if (! committed)
        discard();
}

namespace
{
// Gives an open file the owner (only where the system allows it) and the mode of the file it will replace, if
// there is one; false when the mode cannot be set.
bool takeOwnershipOf (int fd, const juce::File& replaced)
{
    struct stat info;
    if (::stat (replaced.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return true;

    if (::fchown (fd, info.st_uid, info.st_gid) != 0)
        (void) ! ::fchown (fd, (uid_t) -1, info.st_gid); // at least the group, where we belong to it
    return ::fchmod (fd, info.st_mode & 07777) == 0;
}

bool closeFile (int fd) { return ::close (fd) == 0 || errno == EINTR; } // the descriptor is gone either way on Linux
} // namespace

bool PendingFile::writeText (const juce::String& text)
{
    if (! usable)
        return false;

    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
        0666);
    if (fd < 0)
        return false;

    ownershipSet = takeOwnershipOf (fd, replaced);
    const bool written = ownershipSet && writeAll (fd, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (closeFile (fd) && written)
        return true;

    discard();
    return false;
}

juce::Result PendingFile::commit()
{
    if (! usable)
    {
        discard();
        return juce::Result::fail ("its symbolic links lead nowhere (a loop, or a name that is not a path)");
    }

    const juce::String temporaryPath = temporary.getFullPathName();
    const int fd = ::open (temporaryPath.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    bool synced = fd >= 0 && (ownershipSet || takeOwnershipOf (fd, replaced)) && ::fsync (fd) == 0;
    if (fd >= 0)
        synced = closeFile (fd) && synced;

    if (! synced)
    {
        discard();
        return juce::Result::fail ("it could not be written to the disk");
    }

    if (::rename (temporaryPath.toRawUTF8(), replaced.getFullPathName().toRawUTF8()) != 0)
    {
        const juce::String reason (std::strerror (errno));
        discard();
        return juce::Result::fail (reason);
    }

    committed = true;
    syncFolder (replaced.getParentDirectory()); // the new name itself; the data is safe already
    return juce::Result::ok();
}

void PendingFile::discard()
{
    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

//==============================================================================
WriteOutcome writeTextSafely (const juce::File& target, const juce::String& text)
{
    PendingFile pending (target);
    if (! pending.isUsable())
        return WriteOutcome::failed;

    makeFolder (pending.getReplaced().getParentDirectory()); // a folder that cannot be made fails the write below

    if (! pending.writeText (text))
        return WriteOutcome::failed;

    // rename(2) ignores advisory locks, so a holder is found by asking first. A lock taken between this
    // question and the rename stays on the replaced file.
    if (isLockedBySomeoneElse (pending.getReplaced().getFullPathName().toRawUTF8()))
        return WriteOutcome::busy; // the pending file removes its temporary

    return pending.commit().wasOk() ? WriteOutcome::written : WriteOutcome::failed;
}

} // namespace tesmar::detail
