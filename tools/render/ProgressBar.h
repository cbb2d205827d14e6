#pragma once

#include <cstdio>

/** A one-line progress bar on stderr, drawn only when stderr is a terminal
    (a log file or a pipe gets no carriage-return noise). */
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    void update (double fraction);
    /** Removes the bar so the summary starts on a clean line. */
    void finish();

private:
    bool enabled;
    int shownPercent = -1;
};
