/*
 * Tests the module base classes through two small subclasses. One counts its reset calls, to check
 * the name and clearing helpers. The other scales samples, so processBlockRouted's choice of path
 * for each channel count shows in the output values.
 */
#include "Polyvoxeter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Counts calls to reset; clear and resetAndInitialise are each expected to make exactly one.
class PassThrough : public ModuleBase
{
public:
    int resets = 0;
    void reset() override { ++resets; }
    void processStereo (double&, double&) override {}
    void processMono (double& sample) override { sample *= 2.0; }
    // Setting the name to null lets the test check that getName then gives an empty string.
    void clearName() { name = nullptr; }
};

// Left is doubled and, in stereo, right is tripled, so each route leaves its own values: 1 becomes
// 2 on the left and 2 becomes 6 on the right.
class Doubler : public ModuleModel
{
public:
    void setParameter (int, float) override {}
    void parameterChanged (int) override {}
    float getDefaultValue (int) const override { return 0.0f; }
    const char* getParameterName (int) const override { return ""; }
    void setBlockSize (int n, bool) override { blockSize = n; }
    void allocateBlockBuffers (int, bool) override {}
    void prepare() override {}
    void processBlockMono (float* samples, int n) override
    {
        for (int i = 0; i < n; ++i)
            samples[i] *= 2.0f;
    }
    void processBlockStereo (float* left, float* right, int n) override
    {
        processBlockMono (left, n);
        for (int i = 0; i < n; ++i)
            right[i] *= 3.0f;
    }
};
} // namespace

TEST (DspFramework, NamesAndClear)
{
    PassThrough component;
    EXPECT_STREQ (component.getName(), "ModuleBase");
    component.clearName();
    EXPECT_STREQ (component.getName(), "");

    component.clear();
    EXPECT_EQ (component.resets, 1);
    component.resetAndInitialise();
    EXPECT_EQ (component.resets, 2);
}

TEST (DspFramework, GetParameterWithoutSlotsIsZero)
{
    Doubler module;
    EXPECT_EQ (module.getParameter (0), 0.0f);
    EXPECT_EQ (module.getNumParameters(), 0);
}

TEST (DspFramework, ProcessBlockRoutedFollowsChannelCount)
{
    struct Case
    {
        int channels;
        float expectedLeft, expectedRight;
    };
    // Left starts at 1 and right at 2; with three channels neither changes.
    const Case cases[] = {
        { 1, 2.0f, 2.0f }, // mono: processed left copied to right
        { 2, 2.0f, 6.0f }, // stereo: both processed
        { 3, 1.0f, 2.0f }, // anything else: untouched
    };

    for (const auto& c : cases)
    {
        Doubler module;
        module.setNumChannels (c.channels);
        std::vector<float> left (8, 1.0f), right (8, 2.0f);
        module.processBlockRouted (left.data(), right.data(), 8);
        EXPECT_EQ (left[7], c.expectedLeft) << c.channels;
        EXPECT_EQ (right[7], c.expectedRight) << c.channels;
    }
}
