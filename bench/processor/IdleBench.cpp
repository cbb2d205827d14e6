// What idle instances cost: a project's worth of them, prepared as a host
// activates them, no editor and no audio, while the message loop runs. Ours
// beside an empty processor on the same framework in the same process, so the
// difference is what the plug-in itself adds (its timers, mostly).
//
//   polyvoxeter_idle_bench [--instances N] [--seconds S]

#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
/** Does nothing at all: the framework's own share. */
class EmptyProcessor : public juce::AudioProcessor
{
public:
    EmptyProcessor()
        : AudioProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                           .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
    }
    const juce::String getName() const override { return "Empty"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Three phases on one message loop (the loop cannot be restarted once
    stopped): no instances, empty processors, ours. Each phase settles for
    half a second, then counts the process's CPU time for the given span. */
class IdleSequence : private juce::Timer
{
public:
    IdleSequence (int instancesToMake, double secondsPerPhase) : instances (instancesToMake), seconds (secondsPerPhase)
    {
        startTimer (500);
    }

    double cost[3] {};

private:
    const int instances;
    const double seconds;
    int phase = 0;
    bool settling = true;
    double startedAt = 0.0;
    std::vector<std::unique_ptr<juce::AudioProcessor>> processors;

    template <typename Processor>
    void make()
    {
        processors.clear();
        for (int i = 0; i < instances; ++i)
        {
            processors.push_back (std::make_unique<Processor>());
            processors.back()->setRateAndBufferSizeDetails (48000.0, 512);
            processors.back()->prepareToPlay (48000.0, 512);
        }
    }

    void timerCallback() override
    {
        if (settling)
        {
            settling = false;
            startedAt = processCpuSeconds();
            startTimer ((int) (seconds * 1000.0));
            return;
        }
        cost[phase] = (processCpuSeconds() - startedAt) / seconds;
        if (++phase == 3)
        {
            stopTimer();
            processors.clear();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        if (phase == 1)
            make<EmptyProcessor>();
        else
            make<VexilorPolyvoxeterAudioProcessor>();
        settling = true;
        startTimer (500);
    }
};
} // namespace

int main (int argc, char** argv)
{
    int instances = 50;
    double seconds = 10.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--instances" && i + 1 < argc)
            instances = std::stoi (argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::stod (argv[++i]);
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    IdleSequence sequence (instances, seconds);
    juce::MessageManager::getInstance()->runDispatchLoop();
    const double none = sequence.cost[0], empty = sequence.cost[1], ours = sequence.cost[2];
    std::printf ("idle: %d instances prepared, no editor, no audio, %.0f s of message loop; process CPU in %% of one core\n",
                 instances, seconds);
    std::printf ("  framework alone         %.3f %%\n", 100.0 * none);
    std::printf ("  empty processors        %.3f %%\n", 100.0 * empty);
    std::printf ("  Polyvoxeter             %.3f %%\n", 100.0 * ours);
    std::printf ("  Polyvoxeter over empty  %.3f %% (%.4f %% per instance)\n", 100.0 * (ours - empty),
                 100.0 * (ours - empty) / instances);
    return 0;
}
