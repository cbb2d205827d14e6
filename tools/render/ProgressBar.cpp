#include "ProgressBar.h"

#include <algorithm>
#include <string>
#include <unistd.h>

namespace
{
constexpr int barWidth = 40;
}

ProgressBar::ProgressBar (bool wanted) : enabled (wanted && isatty (fileno (stderr)) != 0) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update (double fraction)
{
    const int percent = std::clamp ((int) (fraction * 100.0), 0, 100);
    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    const int filled = percent * barWidth / 100;
    std::fprintf (stderr, "\rRendering [%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (barWidth - filled), '.').c_str(), percent);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (! enabled || shownPercent < 0)
        return;

    std::fprintf (stderr, "\r%*s\r", barWidth + 20, "");
    std::fflush (stderr);
    shownPercent = -1;
}
