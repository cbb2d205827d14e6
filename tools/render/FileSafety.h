#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/types.h>

/** True when the two paths name one file: the same device and inode when
    both exist (through symbolic and hard links), else the same resolved path. */
bool isSameFile (const juce::File& a, const juce::File& b);

/** What is at a destination before a render replaces it. */
struct DestinationCheck
{
    juce::File target;      // the file to replace: a symbolic link's target, or the destination itself
    bool exists = false;
    mode_t mode = 0;        // permission bits of the existing file, kept by the replacement
    uid_t owner = 0;
    gid_t group = 0;
};

/** Checks that a render may write `destination`: its folder exists and takes
    new files, and anything already there is a regular file the user may write.
    Throws RenderError with the reason ("it is read-only", "it is not a regular
    file", ...). */
DestinationCheck checkDestination (const juce::File& destination);

/** Temporary files that SIGINT, SIGTERM and SIGHUP remove before the process
    ends. installSignalCleanup() once at start-up; a file is listed from
    before it is created until it is moved into place or deleted. */
void installSignalCleanup();

class ScopedCleanupOnSignal
{
public:
    explicit ScopedCleanupOnSignal (const juce::File& temporaryFile);
    ~ScopedCleanupOnSignal() { release(); }
    /** Stops watching the file (it has been moved into place). */
    void release();

    ScopedCleanupOnSignal (const ScopedCleanupOnSignal&) = delete;
    ScopedCleanupOnSignal& operator= (const ScopedCleanupOnSignal&) = delete;

private:
    int slot = -1;
};

/** Holds SIGINT, SIGTERM and SIGHUP back while alive, so that a file move
    and its bookkeeping happen together; held signals arrive afterwards. */
class ScopedSignalHold
{
public:
    ScopedSignalHold();
    ~ScopedSignalHold();

private:
    sigset_t previous;
};
