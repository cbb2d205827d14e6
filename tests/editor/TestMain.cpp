#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Editors, fonts and images need the framework initialised, as inside a host;
// no display is needed.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
