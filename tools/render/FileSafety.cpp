/*
 * Checks output destinations before a render writes them, and removes temporary files when SIGINT,
 * SIGTERM or SIGHUP ends the process. Temporary paths live in a fixed table of eight slots that
 * the signal handler reads without locks; ScopedCleanupOnSignal fills a slot and release() clears
 * it. installSignalCleanup must run before any slot matters, or those signals take their default
 * action and leave temporaries behind. checkDestination resolves a symbolic link to its target and
 * records the existing file's mode and owner, so that the replacement can keep them.
 */
#include "FileSafety.h"

#include "RenderError.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The link chain is followed at most 40 steps, so a link loop ends. If the folder cannot be
// resolved, the path comes back as it stands.
juce::String resolvedPath (juce::File file)
{
    // Follow links by hand, so that a link to a file not written yet still
    // names that file; then resolve the folder through its links.
    for (int depth = 0; depth < 40 && file.isSymbolicLink(); ++depth)
        file = file.getLinkedTarget();

    char buffer[PATH_MAX];
    const auto parent = file.getParentDirectory().getFullPathName();
    if (realpath (parent.toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8 (buffer) + "/" + file.getFileName();
    return file.getFullPathName();
}

[[noreturn]] void refuse (const juce::File& destination, const juce::String& why)
{
    throw RenderError (("cannot write " + destination.getFullPathName() + ": " + why).toStdString());
}

/** Why the user may not write the file in place, or nothing. */
juce::String writeProblem (const struct stat& info, const juce::File& file)
{
    // access() lets root write anything; a file nobody may write is read-only for root too.
    if ((info.st_mode & 0222) == 0)
        return "it is read-only";
    if (access (file.getFullPathName().toRawUTF8(), W_OK) != 0)
        return "no permission to write it";
    return {};
}

//==============================================================================
constexpr int maximumWatched = 8;
// Fixed arrays, so that the handler neither allocates nor locks; each used slot holds a
// NUL-terminated path.
std::array<std::array<char, PATH_MAX>, maximumWatched> watchedPaths {};
std::array<volatile sig_atomic_t, maximumWatched> watchedInUse {};

extern "C" void removeTemporariesAndExit (int signalNumber)
{
    // Only async-signal-safe calls here: unlink, signal, raise.
    for (int i = 0; i < maximumWatched; ++i)
        if (watchedInUse[(size_t) i] != 0)
            unlink (watchedPaths[(size_t) i].data());

    // Die of the same signal, so the caller sees how the process ended.
    signal (signalNumber, SIG_DFL);
    // The handler runs with all three signals blocked, so the raised signal is delivered when it
    // returns, now with its default action.
    raise (signalNumber);
}

constexpr int cleanupSignals[] = { SIGINT, SIGTERM, SIGHUP };
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat infoA {}, infoB {};
    const bool existsA = stat (a.getFullPathName().toRawUTF8(), &infoA) == 0;
    const bool existsB = stat (b.getFullPathName().toRawUTF8(), &infoB) == 0;
    if (existsA && existsB)
        return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    // One existing and one missing path are never the same file; two missing ones are compared by
    // resolved path, so "out/./a.wav" and "out/a.wav" match when "out" exists.
    if (existsA != existsB)
        return false;
    return resolvedPath (a) == resolvedPath (b);
}

DestinationCheck checkDestination (const juce::File& destination)
{
    DestinationCheck check;
    check.target = destination;

    struct stat linkInfo {};
    // lstat, not stat, so that the link itself is seen; realpath fails when its target is missing.
    if (lstat (destination.getFullPathName().toRawUTF8(), &linkInfo) == 0 && S_ISLNK (linkInfo.st_mode))
    {
        // Write through the link: the link stays, its target gets the new file.
        char buffer[PATH_MAX];
        if (realpath (destination.getFullPathName().toRawUTF8(), buffer) == nullptr)
            refuse (destination, "it is a symbolic link to a missing file");
        check.target = juce::File (juce::String::fromUTF8 (buffer));
    }

    struct stat info {};
    // A missing target leaves exists false, and mode, owner and group zero.
    if (stat (check.target.getFullPathName().toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            refuse (destination, "it is a folder");
        if (! S_ISREG (info.st_mode))
            refuse (destination, "it exists and is not a regular file (a device, pipe or socket)");
        if (const auto problem = writeProblem (info, check.target); problem.isNotEmpty())
            refuse (destination, problem);
        check.exists = true;
        // 07777 keeps the setuid, setgid and sticky bits along with the permissions.
        check.mode = info.st_mode & 07777;
        check.owner = info.st_uid;
        check.group = info.st_gid;
    }

    // Checked even when the file exists, because the temporary file is created in this folder;
    // creating a file needs both write and search permission on it.
    const auto folder = check.target.getParentDirectory();
    if (! folder.isDirectory())
        refuse (destination, "the folder does not exist");
    if (access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        refuse (destination, "no permission to create files in " + folder.getFullPathName());
    return check;
}

//==============================================================================
void installSignalCleanup()
{
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndExit;
    // Blocking all three during the handler keeps a second signal from breaking into the unlink
    // loop.
    sigemptyset (&action.sa_mask);
    for (const int signalNumber : cleanupSignals)
        sigaddset (&action.sa_mask, signalNumber);
    for (const int signalNumber : cleanupSignals)
        sigaction (signalNumber, &action, nullptr);
}

ScopedCleanupOnSignal::ScopedCleanupOnSignal (const juce::File& temporaryFile)
{
    const auto path = temporaryFile.getFullPathName().toStdString();
    // The path and its terminating NUL must fit one slot.
    if (path.size() >= PATH_MAX)
        throw RenderError ("cannot write " + path + ": the path is too long");

    ScopedSignalHold hold;
    for (int i = 0; i < maximumWatched && slot < 0; ++i)
        if (watchedInUse[(size_t) i] == 0)
            slot = i;
    // A ninth watched file at once throws.
    if (slot < 0)
        throw RenderError ("too many files open for writing");

    std::memcpy (watchedPaths[(size_t) slot].data(), path.c_str(), path.size() + 1);
    std::atomic_signal_fence (std::memory_order_seq_cst);
    // The flag is set only after the copy and the fence, so the handler never reads a half-written
    // path.
    watchedInUse[(size_t) slot] = 1;
}

void ScopedCleanupOnSignal::release()
{
    // Safe to repeat: the destructor calls this again after an explicit release, with no effect.
    if (slot >= 0)
        watchedInUse[(size_t) slot] = 0;
    slot = -1;
}

ScopedSignalHold::ScopedSignalHold()
{
    sigset_t held;
    sigemptyset (&held);
    for (const int signalNumber : cleanupSignals)
        sigaddset (&held, signalNumber);
    // The previous mask is saved and restored, so a nested hold keeps the signals blocked until
    // the outer one ends.
    sigprocmask (SIG_BLOCK, &held, &previous);
}

ScopedSignalHold::~ScopedSignalHold() { sigprocmask (SIG_SETMASK, &previous, nullptr); }
