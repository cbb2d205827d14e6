#pragma once

#include "Harmony.h"

#include <juce_core/juce_core.h>

/** The harmony row and the SEMITONES windows, apart from their widgets: which
    number a window shows, its tooltip, and how the row's switch and
    selectors pick and step their choices. */
namespace Tavrik::Vexilor::HarmonyReadout
{
/** The engine's harmony modes, in the order of the mode parameter. */
using Mode = harmony::Mode;

/** What a voice's SEMITONES window shows. */
struct Shown
{
    enum class Kind
    {
        setting, // the voice's semitone setting, lit
        live,    // the interval the voice sings now, in the live state
        idle     // a MIDI voice without a key
    };

    Kind kind = Kind::setting;
    int interval = 0;       // the number in the window
    bool following = false; // Scale or MIDI mode, whatever the window shows now
    int sung = 0;           // what the voice sings, and whether it sounds, for the tooltip
    bool sounding = true;

    bool operator== (const Shown& other) const
    {
        return kind == other.kind && interval == other.interval && following == other.following && sung == other.sung
               && sounding == other.sounding;
    }
    bool operator!= (const Shown& other) const { return ! operator== (other); }
};

/** One voice's window. In Fixed mode it shows the setting, as it always did.
    In Scale and MIDI modes it shows what the voice sings, except while its
    setting is in the user's hands (pressed, or keyboard-focused) and for a
    moment after the user changed it, so that a step or a drag shows where the
    setting went. */
class VoiceWindow
{
public:
    static constexpr juce::int64 settingShownMs = 1500;

    /** The user changed the setting at this time. */
    void settingChanged (juce::int64 nowMs) { lastChangeMs = nowMs; }

    Shown choose (Mode mode, int setting, bool sounding, int sungInterval, bool handled, juce::int64 nowMs) const;

private:
    juce::int64 lastChangeMs = std::numeric_limits<juce::int64>::min() / 2;
};

/** Frame of the live strip for a shown interval: interval + reach, held at
    the strip's ends; the idle frame after them. */
int liveFrame (const Shown& shown, int reach);

/** "Pitch 2 semitones: +7 — drag, or type a value" in Fixed mode; in Scale
    and MIDI modes it names the setting and what the voice sings apart. */
juce::String semitoneTooltip (const juce::String& name, const Shown& shown, int setting);

/** "Pitch 3: one semitone up — click", with "its setting" once it no longer
    is what the window shows. */
juce::String stepTooltip (int voice, int step, bool following);

/** The segment of a switch of numSegments equal segments across width under x. */
int segmentAt (float x, float width, int numSegments);

/** A choice moved by step, held at the first and the last. */
int steppedChoice (int index, int step, int numChoices);
} // namespace Tavrik::Vexilor::HarmonyReadout
