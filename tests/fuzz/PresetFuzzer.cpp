// Fuzzes loading a preset file into the current channel and comparing the
// channel with it.

#include "FuzzMain.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    PatchFuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Kept for the whole run and never destroyed: the process ends with them.
    static auto& processor = *new VexilorPolyvoxeterAudioProcessor();
    static auto& other = *new VexilorPolyvoxeterAudioProcessor();
    PatchFuzz::failOnProblem (PatchFuzz::runPresetInput (processor, other, data, size, PatchFuzz::Checks::sampled));
    return 0;
}
