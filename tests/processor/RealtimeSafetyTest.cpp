#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations made while armed, on any thread. Replacing the
// global operators affects the whole test binary, but counting is off unless
// a test arms it.
namespace
{
std::atomic<bool> countingAllocations { false };
std::atomic<int> allocationCount { 0 };

void* countedAllocation (std::size_t size)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct AllocationCounter
{
    AllocationCounter()
    {
        allocationCount = 0;
        countingAllocations = true;
    }
    ~AllocationCounter() { countingAllocations = false; }
    int count() const { return allocationCount.load(); }
};
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (RealtimeSafety, ProcessBlockNeverAllocatesAfterPrepare)
{
    for (double rate : { 44100.0, 96000.0, 50000.0 })
    {
        VexilorPolyvoxeterAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, 512);
        {
            AllocationCounter preparing; // the counter sees the set-up allocations
            processor.prepareToPlay (rate, 512);
            EXPECT_GT (preparing.count(), 0);
        }

        juce::AudioBuffer<float> big (2, 4096), small (2, 37);
        juce::MidiBuffer midi;
        big.clear();
        small.clear();
        for (int i = 0; i < 4096; ++i)
            big.setSample (0, i, std::sin ((float) i * 0.05f));

        AllocationCounter counter;
        for (int round = 0; round < 20; ++round)
        {
            // Parameter moves of every kind between blocks, as automation does.
            processor.getParameterObject (9)->setValueNotifyingHost ((float) (round % 49) / 48.0f);
            processor.getParameterObject (26)->setValueNotifyingHost ((float) round / 20.0f);
            processor.getParameterObject (2)->setValueNotifyingHost ((float) round / 25.0f);
            processor.getParameterObject (0)->setValueNotifyingHost (round % 7 == 3 ? 0.0f : 1.0f);
            processor.processBlock (small, midi);
            processor.processBlock (big, midi); // longer than prepared
        }
        EXPECT_EQ (counter.count(), 0) << rate;
    }
}
