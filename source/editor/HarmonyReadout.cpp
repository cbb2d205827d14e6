/*
 * Holds the rules behind the harmony row's readouts, with no widgets involved. VoiceWindow::choose
 * turns the mode, the setting, the sung interval and the time since the last change into a Shown.
 * liveFrame maps that Shown onto a frame of the live filmstrip, and the tooltip builders word it.
 * segmentAt and steppedChoice turn a click position or a step into an index held inside the
 * switch's range.
 */
#include "HarmonyReadout.h"

namespace Tavrik::Vexilor::HarmonyReadout
{
namespace
{
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));

    juce::String signedText (int semitones)
    {
        return semitones > 0 ? "+" + juce::String (semitones) : juce::String (semitones);
    }
} // namespace

Shown VoiceWindow::choose (Mode mode, int setting, bool sounding, int sungInterval, bool handled, juce::int64 nowMs) const
{
    if (mode == Mode::fixed)
        return { Shown::Kind::setting, setting, false, setting, true };
    const bool keyless = mode == Mode::midi && ! sounding;
    // lastChangeMs starts at half the int64 minimum, so this subtraction cannot overflow and the
    // hold has long expired before the first change. Example: a change at 10000 ms still shows the
    // setting at 11000 ms (1000 < 1500) but not at 11500 ms.
    if (handled || nowMs - lastChangeMs < settingShownMs)
        return { Shown::Kind::setting, setting, true, sungInterval, ! keyless };
    // A keyless MIDI voice is idle and reports sounding false, so its tooltip reads "no key held".
    if (keyless)
        return { Shown::Kind::idle, 0, true, sungInterval, false };
    return { Shown::Kind::live, sungInterval, true, sungInterval, true };
}

int liveFrame (const Shown& shown, int reach)
{
    // With reach 12, intervals -12 to +12 map to frames 0 to 24, +20 holds at 24, and idle takes
    // frame 25.
    if (shown.kind == Shown::Kind::idle)
        return 2 * reach + 1;
    return juce::jlimit (-reach, reach, shown.interval) + reach;
}

juce::String semitoneTooltip (const juce::String& name, const Shown& shown, int setting)
{
    if (! shown.following)
        return name + ": " + signedText (setting) + dash + "drag, or type a value";
    const auto now = shown.sounding ? "sings " + signedText (shown.sung) + " now" : juce::String ("no key held");
    return name + ": set " + signedText (setting) + ", " + now + dash + "drag, or type the setting";
}

juce::String stepTooltip (int voice, int step, bool following)
{
    return "Pitch " + juce::String (voice) + ": " + (following ? "its setting " : "") + "one semitone " + (step > 0 ? "up" : "down")
           + dash + "click";
}

int segmentAt (float x, float width, int numSegments)
{
    // The negated comparison also rejects a NaN width.
    if (numSegments <= 0 || ! (width > 0.0f))
        return 0;
    // Example: width 300 with 3 segments puts x 150 in segment 1, while x 300 would give 3 and is
    // held at 2.
    return juce::jlimit (0, numSegments - 1, (int) std::floor (x / width * (float) numSegments));
}

int steppedChoice (int index, int step, int numChoices)
{
    // With zero choices the upper bound is held at 0, so the result is always 0.
    return juce::jlimit (0, juce::jmax (0, numChoices - 1), index + step);
}
} // namespace Tavrik::Vexilor::HarmonyReadout
