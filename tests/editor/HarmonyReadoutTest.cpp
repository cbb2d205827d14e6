/*
 * Tests the free functions and the VoiceWindow class behind the harmony readout with table-driven
 * cases. They check which interval a voice window shows and whether it follows the voice, which
 * animation frame a live interval maps to, the tooltip wording, and how a click position or a step
 * picks a choice of a segmented switch. Each row's label or input is streamed into its failure
 * message.
 */
#include "HarmonyReadout.h"

#include <gtest/gtest.h>

namespace
{
using namespace Tavrik::Vexilor::HarmonyReadout;
using Kind = Shown::Kind;

TEST (VoiceWindow, ShowsTheSettingInFixedModeAndWhatTheVoiceSingsOtherwise)
{
    struct Case
    {
        const char* what;
        Mode mode;
        bool sounding, handled;
        juce::int64 msSinceChange; // < 0: never changed
        Kind kind;
        int interval;
    };
    // Setting +4, singing +3.
    const Case cases[] = {
        { "fixed", Mode::fixed, true, false, -1, Kind::setting, 4 },
        { "fixed, keyless", Mode::fixed, false, false, -1, Kind::setting, 4 },
        { "scale", Mode::scale, true, false, -1, Kind::live, 3 },
        { "scale, 'not sounding' means nothing there", Mode::scale, false, false, -1, Kind::live, 3 },
        { "midi with a key", Mode::midi, true, false, -1, Kind::live, 3 },
        { "midi without a key", Mode::midi, false, false, -1, Kind::idle, 0 },
        { "scale, in the user's hand", Mode::scale, true, true, -1, Kind::setting, 4 },
        { "midi without a key, in the user's hand", Mode::midi, false, true, -1, Kind::setting, 4 },
        { "scale, just changed", Mode::scale, true, false, 0, Kind::setting, 4 },
        { "scale, changed a moment ago", Mode::scale, true, false, VoiceWindow::settingShownMs - 1, Kind::setting, 4 },
        { "scale, changed a while ago", Mode::scale, true, false, VoiceWindow::settingShownMs, Kind::live, 3 },
    };
    // A fresh window per case keeps one case's settingChanged from leaking into the next; now is
    // large so now minus any tested delay stays positive.
    for (const auto& c : cases)
    {
        VoiceWindow window;
        const juce::int64 now = 1'000'000;
        if (c.msSinceChange >= 0)
            window.settingChanged (now - c.msSinceChange);
        // The setting is 4 and the voice sings 3, so an expected 4 means the setting is shown; a
        // change exactly settingShownMs ago already shows the live 3, one millisecond less still
        // shows 4.
        const auto shown = window.choose (c.mode, 4, c.sounding, 3, c.handled, now);
        EXPECT_EQ (shown.kind, c.kind) << c.what;
        EXPECT_EQ (shown.interval, c.interval) << c.what;
        EXPECT_EQ (shown.following, c.mode != Mode::fixed) << c.what;
    }
}

TEST (VoiceWindow, LiveFramesCoverTheReachAndEndWithTheIdleFrame)
{
    struct Case
    {
        Kind kind;
        int interval, frame;
    };
    // With a reach of 48 the frame is 48 plus the interval clamped to 0..96: +3 gives 51, -25
    // gives 23, +60 stops at 96, -70 at 0; an idle voice gets 97, past the whole reach.
    const Case cases[] = {
        { Kind::live, 0, 48 }, { Kind::live, 3, 51 }, { Kind::live, -25, 23 }, { Kind::live, 48, 96 },
        { Kind::live, -48, 0 }, { Kind::live, 60, 96 }, { Kind::live, -70, 0 }, { Kind::idle, 0, 97 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (liveFrame ({ c.kind, c.interval, true }, 48), c.frame) << c.interval;
}

TEST (VoiceWindow, TooltipsTellTheSettingFromWhatTheVoiceSings)
{
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    struct Case
    {
        Shown shown;
        int setting;
        juce::String tooltip;
    };
    // The fourth field is what the tooltip says the voice sings, and a false last field turns that
    // into "no key held"; with following false only the plain value is given.
    const Case cases[] = {
        { { Kind::setting, 7, false, 7, true }, 7, "Pitch 2 semitones: +7" + dash + "drag, or type a value" },
        { { Kind::live, 3, true, 3, true }, 4, "Pitch 2 semitones: set +4, sings +3 now" + dash + "drag, or type the setting" },
        { { Kind::setting, -5, true, -4, true }, -5, "Pitch 2 semitones: set -5, sings -4 now" + dash + "drag, or type the setting" },
        { { Kind::idle, 0, true, 0, false }, 0, "Pitch 2 semitones: set 0, no key held" + dash + "drag, or type the setting" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (semitoneTooltip ("Pitch 2 semitones", c.shown, c.setting), c.tooltip);

    EXPECT_EQ (stepTooltip (3, +1, false), "Pitch 3: one semitone up" + dash + "click");
    EXPECT_EQ (stepTooltip (1, -1, true), "Pitch 1: its setting one semitone down" + dash + "click");
}

TEST (HarmonyRow, SegmentsSplitTheSwitchEvenlyAndEdgesStayInside)
{
    struct Case
    {
        float x;
        int segment;
    };
    // 240 pixels, three keys of 80.
    const Case cases[] = { { 0.0f, 0 }, { 79.9f, 0 }, { 80.0f, 1 }, { 159.0f, 1 }, { 160.0f, 2 }, { 239.9f, 2 },
                           { 240.0f, 2 }, { -3.0f, 0 }, { 500.0f, 2 } };
    // Each segment is 240 / 3 = 80 pixels wide, so 80.0 starts segment 1; positions outside are
    // clamped to the first or last segment, and a zero width yields 0.
    for (const auto& c : cases)
        EXPECT_EQ (segmentAt (c.x, 240.0f, 3), c.segment) << c.x;
    EXPECT_EQ (segmentAt (50.0f, 0.0f, 3), 0);
}

TEST (HarmonyRow, StepsStopAtTheFirstAndLastChoice)
{
    struct Case
    {
        int index, step, expected;
    };
    const Case cases[] = { { 0, 1, 1 }, { 0, -1, 0 }, { 11, 1, 11 }, { 11, -1, 10 }, { 5, 3, 8 } };
    // The step is added and clamped to 0..11 for twelve choices: 5 + 3 gives 8, 11 + 1 stays 11.
    for (const auto& c : cases)
        EXPECT_EQ (steppedChoice (c.index, c.step, 12), c.expected) << c.index << " " << c.step;
}
} // namespace
