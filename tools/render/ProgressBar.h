#pragma once

#include <cstdio>
#include <string>

/** A one-line progress bar on stderr, drawn only when stderr is a terminal
    (a log file or a pipe gets no carriage-return noise). It fits the
    terminal's width, read again at each update, so it never wraps. */
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    void update (double fraction);
    /** Removes the bar so the summary starts on a clean line. */
    void finish();

    /** The line for a percentage in a terminal this many columns wide: shorter
        than the width, the bar shrinking first, then the label; empty when
        nothing fits. */
    static std::string lineFor (int percent, int columns);

private:
    bool enabled;
    int shownPercent = -1;
};
