/*
 * Draws one self-overwriting progress line on stderr. update turns a fraction into a whole
 * percent, skips the redraw when that percent is already shown, and reprints the line after a
 * carriage return, sized to the terminal width read again each time. finish erases the line and
 * sets shownPercent back to -1. That value also means "nothing drawn", so a second finish, or the
 * destructor's call after one, does nothing.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
constexpr int widestBar = 40;
constexpr int narrowestBar = 5;

// The width comes from the terminal itself, then from the COLUMNS variable, then falls back to 80
// when neither gives a positive number.
int terminalColumns()
{
    winsize size {};
    if (ioctl (fileno (stderr), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv ("COLUMNS"))
        if (const int value = std::atoi (columns); value > 0)
            return value;
    return 80;
}
} // namespace

ProgressBar::ProgressBar (bool wanted) : enabled (wanted && isatty (fileno (stderr)) != 0) {}

ProgressBar::~ProgressBar() { finish(); }

std::string ProgressBar::lineFor (int percent, int columns)
{
    percent = std::clamp (percent, 0, 100);
    char number[8];
    std::snprintf (number, sizeof (number), "%3d%%", percent);

    // Writing into the last column makes some terminals wrap: keep it free.
    const int room = columns - 1;
    const std::string label = "Rendering ";
    // The label is 10 characters, so frame is 17. At 80 columns: room 79, bar min(40, 62) = 40,
    // and 50% draws 20 '#' and 20 '.'.
    const int frame = (int) label.size() + 2 + 1 + 4; // "[", "] " and "100%"
    const int bar = std::min (widestBar, room - frame);

    if (bar >= narrowestBar)
    {
        const int filled = percent * bar / 100;
        return label + "[" + std::string ((size_t) filled, '#') + std::string ((size_t) (bar - filled), '.') + "] " + number;
    }
    if (room >= (int) label.size() + 4)
        return label + number;
    if (room >= 4)
        return number;
    return {};
}

void ProgressBar::update (double fraction)
{
    // Truncation: 0.999 shows 99 until the fraction reaches 1.0.
    const int percent = std::clamp ((int) (fraction * 100.0), 0, 100);
    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    // "ESC [ K" clears what a longer line drawn before a resize left behind.
    std::fprintf (stderr, "\r%s\x1b[K", lineFor (percent, terminalColumns()).c_str());
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (! enabled || shownPercent < 0)
        return;

    std::fprintf (stderr, "\r\x1b[K");
    std::fflush (stderr);
    shownPercent = -1;
}
