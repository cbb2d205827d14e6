// CPU cost of the plug-in's default program beside Rubber Band doing the same
// work: four pitch shifters at the default intervals (-24, -12, +12, +24
// semitones) plus one at +8 cents, on the same stereo input in the same
// 512-sample blocks at 48 kHz. Prints real-time factors (CPU seconds per
// second of audio), their ratio, and the memory one instance takes; then the
// default program with formant preservation on, and its cost over the plain one.
//
//   polyvoxeter_processor_bench [--seconds N] [--ours-only]
//
// Under callgrind, count only the rendering loop:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='renderWithPolyvoxeter*' \
//       polyvoxeter_processor_bench --seconds 1 --ours-only

#include "PluginProcessor.h"

#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Shared by the input generator, both renderers and the real-time factor in main.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Counts CPU time of the calling thread only, so work done on any other thread is not included.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

/** A few seconds of a plucked melody with harmonics: what a harmonizer is fed. */
std::vector<float> makeInput (int numSamples)
{
    std::vector<float> out ((size_t) numSamples);
    // Each note lasts 0.4 s (19200 samples), and the six notes cycle. Sample 20000, for example,
    // falls in the second note (261.63 Hz) at t = 800/48000 ≈ 0.0167 s.
    const double notes[] = { 220.0, 261.63, 329.63, 392.0, 329.63, 293.66 };
    const int noteLength = (int) (sampleRate * 0.4);
    for (int i = 0; i < numSamples; ++i)
    {
        const double f = notes[(i / noteLength) % 6];
        const double t = (double) (i % noteLength) / sampleRate;
        double s = 0.0;
        for (int h = 1; h <= 6; ++h)
            s += std::sin (2.0 * M_PI * f * h * t) / h;
        // Six harmonics at 1/h amplitude, scaled by 0.2, with an exp(-3t) decay that restarts at
        // each note.
        out[(size_t) i] = (float) (0.2 * s * std::exp (-3.0 * t));
    }
    return out;
}

/** Sets a host parameter by its ID, as automation would before playback. */
void setParameter (juce::AudioProcessor& processor, const juce::String& id, float value)
{
    // Linear search over all parameters; an ID that matches none leaves the processor unchanged.
    // The value is normalised, so 1.0 is the top of the range.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
            ranged->setValueNotifyingHost (value);
}

// noinline keeps this as its own symbol, so the callgrind toggle pattern in the header matches
// exactly this rendering.
__attribute__ ((noinline)) double renderWithPolyvoxeter (const std::vector<float>& input, bool formants = false)
{
    VexilorPolyvoxeterAudioProcessor processor;
    if (formants)
        setParameter (processor, "VPxP_002900", 1.0f);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // Timing starts after construction and preparation, so only block processing is measured.
    const double start = threadCpuSeconds();
    // A trailing partial block is dropped; main's audioSeconds drops the same samples, so the
    // factor stays consistent.
    for (size_t offset = 0; offset + blockSize <= input.size(); offset += blockSize)
    {
        block.copyFrom (0, 0, input.data() + offset, blockSize);
        // Both channels get the same mono input. The block is refilled every time because
        // processBlock works in place.
        block.copyFrom (1, 0, input.data() + offset, blockSize);
        processor.processBlock (block, midi);
    }
    return threadCpuSeconds() - start;
}

double renderWithRubberBand (const std::vector<float>& input, RubberBand::RubberBandStretcher::Options engine)
{
    using RubberBand::RubberBandStretcher;
    // 0.25, 0.5, 2 and 4 are −24, −12, +12 and +24 semitones; 2^(8/1200) ≈ 1.00463 is +8 cents.
    const double ratios[] = { 0.25, 0.5, 2.0, 4.0, std::pow (2.0, 8.0 / 1200.0) };
    std::vector<std::unique_ptr<RubberBandStretcher>> shifters;
    for (double ratio : ratios)
    {
        // One two-channel stretcher per voice in real-time mode, matching the plug-in's five
        // shifters on stereo input.
        auto shifter = std::make_unique<RubberBandStretcher> ((size_t) sampleRate, 2,
                                                               RubberBandStretcher::OptionProcessRealTime | engine);
        shifter->setPitchScale (ratio);
        shifter->setMaxProcessSize (blockSize);
        shifters.push_back (std::move (shifter));
    }

    // The outputs hold four blocks (2048 samples), which bounds each retrieve call below.
    std::vector<float> left (blockSize), right (blockSize), outLeft (blockSize * 4), outRight (blockSize * 4);
    const float* in[] = { left.data(), right.data() };
    float* out[] = { outLeft.data(), outRight.data() };

    const double start = threadCpuSeconds();
    for (size_t offset = 0; offset + blockSize <= input.size(); offset += blockSize)
    {
        std::memcpy (left.data(), input.data() + offset, blockSize * sizeof (float));
        std::memcpy (right.data(), input.data() + offset, blockSize * sizeof (float));
        for (auto& shifter : shifters)
        {
            // Output is drained until none is left after each block, so nothing builds up inside
            // the stretcher. The retrieved audio is discarded.
            shifter->process (in, blockSize, false);
            while (shifter->available() > 0)
                shifter->retrieve (out, std::min<size_t> ((size_t) shifter->available(), outLeft.size()));
        }
    }
    return threadCpuSeconds() - start;
}

// glibc's count of bytes in allocated heap chunks.
size_t heapBytesInUse() { return mallinfo2().uordblks; }
} // namespace

int main (int argc, char** argv)
{
    double seconds = 20.0;
    bool oursOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::stod (argv[++i]);
        else if (arg == "--ours-only")
            oursOnly = true;
    }

    // Kept alive for the whole of main, so the framework is up while any processor exists.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto input = makeInput ((int) (seconds * sampleRate));
    // Counts whole blocks only. For example, --seconds 1 gives 48000 samples, which is 93 blocks =
    // 47616 samples ≈ 0.992 s.
    const double audioSeconds = (double) (input.size() / blockSize * blockSize) / sampleRate;

    // The heap difference covers construction and prepareToPlay, and it is truncated to whole KiB.
    // The scope destroys this instance before anything is rendered.
    const size_t before = heapBytesInUse();
    {
        auto processor = std::make_unique<VexilorPolyvoxeterAudioProcessor>();
        processor->prepareToPlay (sampleRate, blockSize);
        std::cout << "memory per instance (48 kHz, 512 block): " << (heapBytesInUse() - before) / 1024 << " KiB heap + "
                  << sizeof (VexilorPolyvoxeterAudioProcessor) / 1024 << " KiB object\n";
    }

    // The real-time factor is CPU seconds over audio seconds. For example, 0.5 s of CPU for 20 s
    // of audio gives 0.025, which is 2.5 % of one core.
    const double ours = renderWithPolyvoxeter (input) / audioSeconds;
    std::cout << "audio: " << audioSeconds << " s stereo at 48 kHz in 512-sample blocks, default program\n";
    std::cout << "Polyvoxeter          real-time factor " << ours << " (" << ours * 100.0 << " % of one core)\n";
    const double withFormants = renderWithPolyvoxeter (input, true) / audioSeconds;
    // Relative extra cost. For example, 0.030 against 0.025 prints 20 % more.
    std::cout << "  formant on         real-time factor " << withFormants << " (" << (withFormants / ours - 1.0) * 100.0
              << " % more)\n";
    // Skips the Rubber Band runs, for example so that a callgrind run only covers our own renders.
    if (oursOnly)
        return 0;

    // The Faster engine is reported as R2 and the Finer one as R3. Both get the same input and
    // block size as ours.
    const double r2 = renderWithRubberBand (input, RubberBand::RubberBandStretcher::OptionEngineFaster) / audioSeconds;
    const double r3 = renderWithRubberBand (input, RubberBand::RubberBandStretcher::OptionEngineFiner) / audioSeconds;
    std::cout << "Rubber Band R2 x5    real-time factor " << r2 << "\n";
    std::cout << "Rubber Band R3 x5    real-time factor " << r3 << "\n";
    // A value below 1 means ours costs less; the bracketed figure is the reciprocal.
    std::cout << "Polyvoxeter / R2 = " << ours / r2 << " (R2 costs " << r2 / ours << " times ours)\n";
    std::cout << "Polyvoxeter / R3 = " << ours / r3 << " (R3 costs " << r3 / ours << " times ours)\n";
    return 0;
}
