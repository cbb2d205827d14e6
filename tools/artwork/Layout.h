#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor places each front-panel widget, in the 1300-pixel panel
// space, and the frame sizes of the images it draws them with. The panel
// art is drawn around these rectangles.
namespace Tavrik::Vexilor::Artwork
{
inline constexpr int panelSize = 1300;
inline constexpr int topBarHeight = 60;      // covered by the top bar
inline constexpr int settingsPanelBottom = 200; // the settings panel, when shown, covers up to here

struct FrameSize
{
    int width, height, frames;
};

inline constexpr FrameSize onSwitchFrames { 118, 179, 4 };
inline constexpr FrameSize inputSwitchFrames { 33, 34, 4 };
inline constexpr FrameSize largeKnobFrames { 74, 84, 101 };
inline constexpr FrameSize semitoneFrames { 42, 32, 49 };
inline constexpr FrameSize stepButtonFrames { 32, 32, 2 };
inline constexpr FrameSize sliderThumbFrames { 78, 58, 1 };
inline constexpr FrameSize aboutStripFrames { 240, 240, 37 };

// The harmony row: the three-way mode switch (frame k: mode k lit), and the
// key and scale selectors, each its printed name and a display window
// (frame k: choice k).
inline constexpr FrameSize modeSwitchFrames { 240, 40, 3 };
inline constexpr FrameSize keySelectorFrames { 120, 40, 12 };
inline constexpr FrameSize scaleSelectorFrames { 284, 40, 8 };
inline constexpr int keyCaptionWidth = 48, scaleCaptionWidth = 66, selectorCaptionGap = 8;

// What a voice sings in the Scale and MIDI modes: frame k shows k - 48
// semitones, the last frame a voice without a key.
inline constexpr FrameSize semitoneLiveFrames { 42, 32, 98 };
inline constexpr int liveIntervalReach = 48;

namespace Bounds
{
    inline const juce::Rectangle<int> onSwitch { 993, 931, 118, 180 };

    // Level sliders, left to right: dry, pitch 1..4; then the output level.
    inline const juce::Rectangle<int> voiceSliders[5] = {
        { 176, 350, 78, 466 }, { 282, 350, 78, 466 }, { 386, 350, 78, 466 }, { 492, 350, 78, 466 }, { 597, 350, 78, 466 },
    };
    inline const juce::Rectangle<int> levelSlider { 1019, 350, 78, 466 };

    inline const juce::Rectangle<int> semitones[4] = {
        { 294, 816, 42, 32 }, { 399, 816, 42, 32 }, { 505, 816, 42, 32 }, { 610, 816, 42, 32 },
    };
    inline const juce::Rectangle<int> decrements[4] = {
        { 286, 859, 32, 32 }, { 391, 859, 32, 32 }, { 496, 859, 32, 32 }, { 601, 859, 32, 33 },
    };
    inline const juce::Rectangle<int> increments[4] = {
        { 318, 859, 32, 32 }, { 423, 859, 32, 32 }, { 528, 859, 32, 32 }, { 633, 859, 32, 32 },
    };

    inline const juce::Rectangle<int> envSensitivityKnob { 790, 365, 74, 84 };
    inline const juce::Rectangle<int> envAttackKnob { 875, 365, 74, 84 };
    inline const juce::Rectangle<int> lowPassFreqKnob { 790, 522, 74, 84 };
    inline const juce::Rectangle<int> lowPassQKnob { 875, 522, 74, 84 };
    inline const juce::Rectangle<int> detuneCentKnob { 790, 681, 74, 84 };
    inline const juce::Rectangle<int> detuneLevelKnob { 875, 681, 74, 84 };

    inline const juce::Rectangle<int> envDryIn { 709, 406, 32, 34 };
    inline const juce::Rectangle<int> lowPassDryIn { 709, 565, 32, 34 };
    inline const juce::Rectangle<int> detuneDryIn { 709, 690, 32, 34 };
    inline const juce::Rectangle<int> detuneP1P2In { 709, 725, 32, 34 };
    inline const juce::Rectangle<int> detuneP3P4In { 709, 760, 32, 34 };

    // The card under the mixer: the harmony row over the interval chart.
    inline const juce::Rectangle<int> harmonyCard { 104, 936, 858, 216 };
    inline const juce::Rectangle<int> harmonyMode { 254, 956, 240, 40 };
    inline const juce::Rectangle<int> harmonyKey { 518, 956, 120, 40 };
    inline const juce::Rectangle<int> harmonyScale { 656, 956, 284, 40 };
} // namespace Bounds

// The level sliders draw their 58-pixel thumb at y = round((1 - v) * (466 - 58)).
inline constexpr int sliderTravel = 466 - 58;

// Centre line of the thumb, in panel space, for slider value v.
inline int thumbCentreY (const juce::Rectangle<int>& slider, double v)
{
    return slider.getY() + juce::roundToInt ((1.0 - v) * sliderTravel) + sliderThumbFrames.height / 2;
}

// Inverse of the level sliders' text: v = 0 reads "-Inf dB", else
// 20 log10 (2 (32^v - 1) / 31) dB.
inline double sliderValueForDecibels (double dB)
{
    return std::log (1.0 + 15.5 * std::pow (10.0, dB / 20.0)) / std::log (32.0);
}
} // namespace Tavrik::Vexilor::Artwork
