#pragma once

#include <vector>

namespace quality
{
/** The sound map: noise-to-harmonic ratio of one harmony voice on low and
    high, steady and plucked harmonic sources, per interval and rate. Prints
    one table per rate, then the worst cell and the share of clean cells. */
void printSoundMap (const std::vector<double>& rates, const std::vector<int>& intervals);
} // namespace quality
