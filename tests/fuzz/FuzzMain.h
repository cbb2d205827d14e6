#pragma once

// Shared by the two fuzz targets: JUCE set up once per process, and any
// inconsistency reported and turned into a crash libFuzzer records.

#include "PatchFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

namespace PatchFuzz
{
inline void initialiseJuce()
{
    // Parameters and the processor expect the framework to be running, as in a host.
    static juce::ScopedJuceInitialiser_GUI juce;
}

inline void failOnProblem (const juce::String& problem)
{
    if (problem.isEmpty())
        return;
    std::fprintf (stderr, "%s\n", problem.toRawUTF8());
    std::abort();
}
} // namespace PatchFuzz
