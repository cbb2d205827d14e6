#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE objects (parameters, editors, message boxes) expect the framework to be
// initialised, as it is inside a host.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
