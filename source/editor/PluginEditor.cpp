/*
 * Builds the plug-in window: a front panel of bitmap controls inside a container drawn at half
 * scale, a top bar and a settings panel, each scaled by the window's width. Every control is bound
 * to a processor parameter row by an attach helper that wires its callbacks with change gestures
 * and registers a refresher lambda. A timer polls the processor's atomic flags, runs the
 * refreshers when values changed, redraws the voice windows on every tick, and updates the preset
 * name and modified mark. The window size is kept in two places: the processor's editorScale for
 * this instance and a settings file for the default.
 */
#include "PluginEditor.h"

#include "FactoryPresets.h"
#include "PluginProcessor.h"
#include "SettingsPanel.h"
#include "TopBar.h"
#include "ValueText.h"

#include <BinaryData.h>

#include <cmath>
#include <tuple>

namespace ValueText = Tavrik::Vexilor::ValueText;

namespace
{
// Parameter rows of the front panel.
namespace Row
{
    // Row numbers index processor.getParameterObject. Each voice v owns three neighbouring rows:
    // level 4 + 3v, pan 5 + 3v (on the settings panel) and semitone 6 + 3v, so voice 0 uses 4, 5,
    // 6 and voice 3 uses 13, 14, 15.
    constexpr int onBypass = 0, dryLevel = 2, level = 28;
    constexpr int detuneDryIn = 16, detuneP1P2In = 17, detuneP3P4In = 18, detuneCent = 19, detuneLevel = 20;
    constexpr int envelopeDryIn = 22, envelopeSensitivity = 23, envelopeAttack = 24;
    constexpr int lowpassDryIn = 25, lowpassFreq = 26, lowpassQ = 27;
    constexpr int formantOn = 29, formantShift = 30; // on the settings panel
    constexpr int harmonyMode = 31, harmonyKey = 32, harmonyScale = 33;
    constexpr int voiceLevel (int voice) { return 4 + 3 * voice; }    // voice 0..3
    constexpr int voiceSemitone (int voice) { return 6 + 3 * voice; }
} // namespace Row

// The slider position that reads 0.00 dB, from the level law 2 (32^v - 1) / 31.
const double unityLevel = (double) (std::log (16.5f) / std::log (32.0f));

// Passed to setPopupDisplayEnabled: a bubble shown on hover closes 2 s later.
constexpr int hoverBubbleTimeoutMs = 2000;

// The live strip shows -48 .. +48 semitones, then a voice without a key: a
// MIDI key may lie further from the input than a setting can.
constexpr int liveIntervalReach = 48;
// 48 + 1 + 48 = 97 frames for the reachable intervals, plus one frame for a voice without a key:
// 98.
constexpr int liveStripFrames = 2 * liveIntervalReach + 2;

// decodedImage decodes a fresh image on each call; sharedImage goes through ImageCache, so the
// thumb and step strips used by several controls come from one cached copy.
juce::Image decodedImage (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); }
juce::Image sharedImage (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

} // namespace

//==============================================================================
int VexilorPolyvoxeterAudioProcessorEditor::LNFTopPopup::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above;
}

juce::Font VexilorPolyvoxeterAudioProcessorEditor::PopupDisplayFont2xLaf::getSliderPopupFont (juce::Slider&)
{
    // The front panel is drawn at half scale, so a 28-point bubble font shows at the 14-point UI
    // size.
    return Tavrik::Fonts::doubleSizeUiFont();
}

int VexilorPolyvoxeterAudioProcessorEditor::PopupDisplayFont2xLaf::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above;
}

VexilorPolyvoxeterAudioProcessorEditor::EffectContainer::EffectContainer (juce::Image backgroundImage)
    : background (std::move (backgroundImage)),
      halfBackground (halfSize (background))
{
    // The container itself takes no clicks; its children still do.
    setInterceptsMouseClicks (false, true);
}

// Shrinks an image by two in each direction with a 2 × 2 box average. Images that are invalid or
// under 2 pixels on a side give an invalid image, which paint takes as "no half image"; an odd
// last row or column is left out by the integer division.
juce::Image VexilorPolyvoxeterAudioProcessorEditor::EffectContainer::halfSize (const juce::Image& image)
{
    if (! image.isValid() || image.getWidth() < 2 || image.getHeight() < 2)
        return {};

    // Converted so that both images have four bytes per pixel, which the channel loop below reads
    // and writes.
    const auto source = image.convertedToFormat (juce::Image::ARGB);
    // Not cleared first: the loop writes every pixel of the result.
    juce::Image half (juce::Image::ARGB, image.getWidth() / 2, image.getHeight() / 2, false);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (half, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < out.height; ++y)
    {
        const auto* top = in.getLinePointer (2 * y);
        const auto* bottom = in.getLinePointer (2 * y + 1);
        auto* target = out.getLinePointer (y);
        for (int x = 0; x < out.width; ++x)
        {
            // Premultiplied ARGB: averaging the four pixels channel by channel is exact.
            for (int c = 0; c < 4; ++c)
            {
                const auto sum = top[c] + top[in.pixelStride + c] + bottom[c] + bottom[in.pixelStride + c];
                // The +2 rounds to nearest: a sum of 7 gives 9 / 4 = 2 rather than 1; the largest
                // sum, 1020, divides back to 255.
                target[c] = (juce::uint8) ((sum + 2) / 4);
            }
            // Two source pixels per output pixel on both source rows.
            top += 2 * in.pixelStride;
            bottom += 2 * in.pixelStride;
            target += out.pixelStride;
        }
    }
    return half;
}

void VexilorPolyvoxeterAudioProcessorEditor::EffectContainer::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // At a physical scale of one half or less, the half image is stretched over the full-size
    // area, so the context shrinks it only by what remains instead of resampling the full image
    // down by two or more; the 1e-4 absorbs rounding in the reported factor.
    if (halfBackground.isValid() && pixelScale <= 0.5f + 1.0e-4f)
        g.drawImage (halfBackground, 0, 0, background.getWidth(), background.getHeight(),
                     0, 0, halfBackground.getWidth(), halfBackground.getHeight());
    else
        g.drawImageAt (background, 0, 0);
}

//==============================================================================
VexilorPolyvoxeterAudioProcessorEditor::VexilorPolyvoxeterAudioProcessorEditor (VexilorPolyvoxeterAudioProcessor& p,
                                                                                Tavrik::Vexilor::PresetFolders folders)
    : juce::AudioProcessorEditor (p),
      processor (p),
      presetFolders (std::move (folders)),
      settingsFile (presetFolders.makerFolder().getParentDirectory())
{
    // The default look and feel covers components that get none of their own; the destructor
    // undoes this only while it is still this editor's.
    juce::LookAndFeel::setDefaultLookAndFeel (&lnfTopPopup);
    setLookAndFeel (&lnfTopPopup);

    // Read before installFactoryPresets, which reads and updates settings.v100Copied, and before
    // setSize, which may use the stored default size.
    settings = settingsFile.read();
    installFactoryPresets();

    // The front panel is built first; the top bar and the settings panel are added afterwards, and
    // resized also brings the top bar to the front.
    buildFrontPanel();

    buildTopBarAndSettingsPanel();

    // All three flags are raised so that the first timerCallback, run at the end of the
    // constructor, refreshes every control, shows the preset name and updates the modified mark.
    processor.valuesChanged = true;
    processor.programChanged = true;
    processor.parameterTouched = true;

    setResizable (true, true);
    // The window stays square; resized derives one scale from the width alone.
    getConstrainer()->setFixedAspectRatio (1.0);
    // The front panel is laid out by the first resized call, once.
    layoutPending = true;

    // The window itself takes the keyboard when it comes to the front, so no
    // control wears the focus ring until Tab is pressed.
    setWantsKeyboardFocus (true);

    // A scale stored by an earlier window reopens it at that size. An
    // instance whose window never changed size (scale 1) opens at the base
    // size, which "Set current as default" may have changed.
    // A damaged host state may hold any number: beyond the largest size it
    // only means the largest size.
    const auto scale = (float) processor.editorScale;
    // NaN, infinities, scales under 0.5 and exactly 1 all fall to the stored default size.
    if (std::isfinite (scale) && scale >= 0.5f && scale != 1.0f)
    {
        // The scale is capped at largestSize / baseSize, so an oversized stored value opens the
        // window at largestSize.
        const auto size = (int) ((float) baseSize * juce::jmin (scale, (float) largestSize / (float) baseSize));
        setSize (size, size);
    }
    else
    {
        setSize (settings.defaultWidth, settings.defaultHeight);
    }
    setResizeLimits (smallestSize, smallestSize, largestSize, largestSize);

    // Run once now so the window shows the processor's state before the first tick.
    timerCallback();
    startTimerHz (refreshRateHz);
}

// Settings are written first, which keeps v100Copied and the default size across windows.
VexilorPolyvoxeterAudioProcessorEditor::~VexilorPolyvoxeterAudioProcessorEditor()
{
    writeSettings();
    // Stopped before the teardown below, so no callback runs against parts being released.
    stopTimer();
    setLookAndFeel (nullptr);
    // Another editor may have installed its own default since; that one is left in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lnfTopPopup)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // An open menu or modal component is closed before the controls it belongs to go away.
    closeModalComponent();

    // Children go before the panel that holds them, and the look and feels last.
    settingsPanel.reset();
    topBar.reset();
}

//==============================================================================
void VexilorPolyvoxeterAudioProcessorEditor::installFactoryPresets()
{
    // The returned flag replaces the stored one; it reaches the file through writeSettings.
    settings.v100Copied = Tavrik::Vexilor::installFactoryPresets (presetFolders, settings.v100Copied);
}

void VexilorPolyvoxeterAudioProcessorEditor::writeSettings()
{
    settingsFile.write (settings);
}

void VexilorPolyvoxeterAudioProcessorEditor::storeCurrentSizeAsDefault()
{
    // The top-level component's size is stored, which the constructor passes to setSize whenever
    // no stored scale applies.
    const auto* window = getTopLevelComponent();
    settings.defaultWidth = window->getWidth();
    settings.defaultHeight = window->getHeight();
    writeSettings();
}

//==============================================================================
juce::RangedAudioParameter& VexilorPolyvoxeterAudioProcessorEditor::parameter (int row) const
{
    auto* object = processor.getParameterObject (row);
    // Every row used by this editor must exist; in release builds a missing one is not caught
    // here.
    jassert (object != nullptr);
    return *object;
}

void VexilorPolyvoxeterAudioProcessorEditor::setParameter (int row, float normalisedValue)
{
    auto& target = parameter (row);
    // Unchanged values are not sent: a click on a step button at its end
    // leaves the host's automation alone.
    if (target.getValue() != normalisedValue)
        target.setValueNotifyingHost (normalisedValue);
}

// The slider works in the parameter's normalised 0..1 value. The lambdas hold references to the
// slider and the parameter, so both must live as long as the editor.
void VexilorPolyvoxeterAudioProcessorEditor::attachSlider (juce::Slider& slider, int row)
{
    auto& target = parameter (row);
    // dontSendNotification keeps a refresh from firing onValueChange and sending the host's own
    // value back to it.
    auto refresh = [&slider, &target] { slider.setValue (target.getValue(), juce::dontSendNotification); };
    refresh();
    slider.onValueChange = [this, &slider, row] { setParameter (row, (float) slider.getValue()); };
    slider.onDragStart = [&target] { target.beginChangeGesture(); };
    slider.onDragEnd = [&target] { target.endChangeGesture(); };
    refreshers.push_back (refresh);
}

// The knob holds the 49 choices as index / 48: index 24 reads 0.5, the value its double-click
// returns to.
void VexilorPolyvoxeterAudioProcessorEditor::attachSemitoneKnob (juce::Slider& knob, int row)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (row));
    jassert (choice != nullptr);
    auto refresh = [&knob, choice] { knob.setValue ((float) choice->getIndex() / 48.0f, juce::dontSendNotification); };
    refresh();
    // Rounds to the nearest index (0.51 × 48 = 24.48 gives 24); assigning to the choice parameter
    // notifies the host.
    knob.onValueChange = [&knob, choice] { *choice = juce::roundToInt (knob.getValue() * 48.0); };
    knob.onDragStart = [choice] { choice->beginChangeGesture(); };
    knob.onDragEnd = [choice] { choice->endChangeGesture(); };
    refreshers.push_back (refresh);
}

void VexilorPolyvoxeterAudioProcessorEditor::attachStepButton (juce::Button& button, juce::Slider& semitoneKnob, int row, int step)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (row));
    jassert (choice != nullptr);
    // Steps from what the knob shows, and the knob shows the new step at once,
    // so that quick clicks between two refreshes each count.
    button.onClick = [&semitoneKnob, choice, step] {
        // The step is clamped to 0..48, so +1 at 48 gives 48 again; that equals the current index
        // and returns without a gesture.
        const auto index = juce::jlimit (0, 48, juce::roundToInt (semitoneKnob.getValue() * 48.0) + step);
        // No notification here, so the knob's own onValueChange does not also send the value;
        // buildFrontPanel wraps this onClick to note the change in the voice window.
        semitoneKnob.setValue ((float) index / 48.0f, juce::dontSendNotification);
        if (index == choice->getIndex())
            return;
        choice->beginChangeGesture();
        *choice = index;
        choice->endChangeGesture();
    };
}

void VexilorPolyvoxeterAudioProcessorEditor::attachToggle (juce::Button& button, int row)
{
    auto& target = parameter (row);
    // A toggle reads as on from 0.5 upwards.
    auto refresh = [&button, &target] { button.setToggleState (target.getValue() >= 0.5f, juce::dontSendNotification); };
    refresh();
    button.onClick = [this, &button, &target, row] {
        target.beginChangeGesture();
        // Sends 1 or 0 from the state the button now shows, inside its own gesture.
        setParameter (row, button.getToggleState() ? 1.0f : 0.0f);
        target.endChangeGesture();
    };
    refreshers.push_back (refresh);
}

void VexilorPolyvoxeterAudioProcessorEditor::attachChoice (PanelChoice& widget, int row)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (row));
    jassert (choice != nullptr);
    // The widget's names come from the parameter, so the two lists stay the same length and order.
    widget.setChoiceNames (choice->choices);
    auto refresh = [&widget, choice] { widget.setIndex (choice->getIndex()); };
    refresh();
    // One pick, one undoable gesture; the widget shows it at once.
    widget.onChoice = [&widget, choice] (int index) {
        choice->beginChangeGesture();
        *choice = index;
        choice->endChangeGesture();
        widget.setIndex (index);
    };
    refreshers.push_back (refresh);
}

//==============================================================================
void VexilorPolyvoxeterAudioProcessorEditor::buildFrontPanel()
{
    // The background is decoded rather than cached, because the container keeps it and makes its
    // own half-size copy.
    effectContainer_ = std::make_unique<EffectContainer> (decodedImage (BinaryData::background_png, BinaryData::background_pngSize));
    addAndMakeVisible (*effectContainer_);

    const auto onSwitchStrip = decodedImage (BinaryData::onSwitch_png, BinaryData::onSwitch_pngSize);
    const auto inputSwitchStrip = decodedImage (BinaryData::inputSwitch_png, BinaryData::inputSwitch_pngSize);
    const auto largeKnobStrip = decodedImage (BinaryData::largeKnob_png, BinaryData::largeKnob_pngSize);
    const auto semitoneStrip = decodedImage (BinaryData::semitone_png, BinaryData::semitone_pngSize);
    const auto semitoneLiveStrip = decodedImage (BinaryData::semitoneLive_png, BinaryData::semitoneLive_pngSize);
    const auto sliderThumb = sharedImage (BinaryData::sliderThumb_png, BinaryData::sliderThumb_pngSize);
    const auto incrementStrip = sharedImage (BinaryData::increment_png, BinaryData::increment_pngSize);
    const auto decrementStrip = sharedImage (BinaryData::decrement_png, BinaryData::decrement_pngSize);

    auto& container = *effectContainer_;
    // Alt-double-click resets to resetValue. Bubbles appear on drag and on hover inside the
    // half-scaled container, which is why they use popupDisplayLaf's double-size font.
    auto withBubble = [this, &container] (juce::Slider& slider, double resetValue) {
        slider.setDoubleClickReturnValue (true, resetValue, juce::ModifierKeys::altModifier);
        slider.setLookAndFeel (&popupDisplayLaf);
        slider.setPopupDisplayEnabled (true, true, &container, hoverBubbleTimeoutMs);
        slider.setScrollWheelEnabled (true);
    };

    auto makeSwitch = [&] (std::unique_ptr<Tavrik4StateButton3PDT>& member, const char* name, int row, const juce::Image& strip,
                           const char* tooltip) {
        member = std::make_unique<Tavrik4StateButton3PDT> (name);
        member->setTooltipName (tooltip);
        container.addAndMakeVisible (*member);
        member->setImage (strip);
        attachToggle (*member, row);
    };
    auto makeLevelSlider = [&] (std::unique_ptr<TavrikLog15VerticalSlider>& member, const char* name, int row, const char* tooltip) {
        member = std::make_unique<TavrikLog15VerticalSlider> (name);
        member->setTooltipName (tooltip);
        container.addAndMakeVisible (*member);
        member->setThumbImage (sliderThumb);
        attachSlider (*member, row);
        withBubble (*member, unityLevel);
    };
    auto makeSemitoneKnob = [&] (std::unique_ptr<TavrikPitchSemiTone49Knob>& member, const char* name, int row, const char* tooltip) {
        member = std::make_unique<TavrikPitchSemiTone49Knob> (name);
        member->setTooltipName (tooltip);
        container.addAndMakeVisible (*member);
        // 49 frames, one per semitone index.
        member->setImage (semitoneStrip, 49);
        // The live strip reaches 48 semitones each way from the input, plus one frame for a voice
        // without a key.
        member->setLiveImage (semitoneLiveStrip, liveStripFrames, liveIntervalReach);
        attachSemitoneKnob (*member, row);
        // Alt-double-click returns to 0.5, index 24; this knob gets no value bubble.
        member->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    };
    auto makeStepButton = [&] (std::unique_ptr<Tavrik2StateKickButton>& member, const char* name, int row,
                               const juce::Image& strip, juce::Slider& knob, int step) {
        member = std::make_unique<Tavrik2StateKickButton> (name);
        // row / 3 − 1 turns semitone rows 6, 9, 12, 15 into voices 1 to 4, the numbering
        // refreshVoiceWindows uses; false picks the wording for windows that do not follow, which
        // refreshVoiceWindows replaces once the mode changes.
        member->setTooltip (Tavrik::Vexilor::HarmonyReadout::stepTooltip (row / 3 - 1, step, false));
        container.addAndMakeVisible (*member);
        member->setImage (strip);
        attachStepButton (*member, knob, row, step);
    };
    auto makeLargeKnob = [&] (auto& member, const char* name, int row, double resetValue, const char* tooltip) {
        // The member's element type is taken from its unique_ptr, so one lambda builds knobs of
        // different classes.
        member = std::make_unique<typename std::decay_t<decltype (member)>::element_type> (name);
        member->setTooltipName (tooltip);
        container.addAndMakeVisible (*member);
        // 101 frames for the large knobs.
        member->setImage (largeKnobStrip, 101);
        attachSlider (*member, row);
        withBubble (*member, resetValue);
    };

    makeSwitch (onSwitch_, "onSwitch_", Row::onBypass, onSwitchStrip, "Effect");
    makeLevelSlider (dryLevelSlider_, "dryLevelSlider_", Row::dryLevel, "Dry level");
    makeLevelSlider (pitch1LevelSlider_, "pitch1LevelSlider_", Row::voiceLevel (0), "Pitch 1 level");
    makeLevelSlider (pitch2LevelSlider_, "pitch2LevelSlider_", Row::voiceLevel (1), "Pitch 2 level");
    makeLevelSlider (pitch3LevelSlider_, "pitch3LevelSlider_", Row::voiceLevel (2), "Pitch 3 level");
    makeLevelSlider (pitch4LevelSlider_, "pitch4LevelSlider_", Row::voiceLevel (3), "Pitch 4 level");
    makeLevelSlider (levelSlider_, "levelSlider_", Row::level, "Output level");
    makeSemitoneKnob (pitch1SemiToneKnob_, "pitch1SemiToneKnob_", Row::voiceSemitone (0), "Pitch 1 semitones");
    makeSemitoneKnob (pitch2SemiToneKnob_, "pitch2SemiToneKnob_", Row::voiceSemitone (1), "Pitch 2 semitones");
    makeSemitoneKnob (pitch3SemiToneKnob_, "pitch3SemiToneKnob_", Row::voiceSemitone (2), "Pitch 3 semitones");
    makeSemitoneKnob (pitch4SemiToneKnob_, "pitch4SemiToneKnob_", Row::voiceSemitone (3), "Pitch 4 semitones");
    // The step buttons are made after the semitone knobs, because each one needs its knob to
    // exist.
    makeStepButton (pitch1IncButton_, "pitch1IncButton_", Row::voiceSemitone (0), incrementStrip, *pitch1SemiToneKnob_, +1);
    makeStepButton (pitch1DecButton_, "pitch1DecButton_", Row::voiceSemitone (0), decrementStrip, *pitch1SemiToneKnob_, -1);
    makeStepButton (pitch2IncButton_, "pitch2IncButton_", Row::voiceSemitone (1), incrementStrip, *pitch2SemiToneKnob_, +1);
    makeStepButton (pitch2DecButton_, "pitch2DecButton_", Row::voiceSemitone (1), decrementStrip, *pitch2SemiToneKnob_, -1);
    makeStepButton (pitch3IncButton_, "pitch3IncButton_", Row::voiceSemitone (2), incrementStrip, *pitch3SemiToneKnob_, +1);
    makeStepButton (pitch3DecButton_, "pitch3DecButton_", Row::voiceSemitone (2), decrementStrip, *pitch3SemiToneKnob_, -1);
    makeStepButton (pitch4IncButton_, "pitch4IncButton_", Row::voiceSemitone (3), incrementStrip, *pitch4SemiToneKnob_, +1);
    makeStepButton (pitch4DecButton_, "pitch4DecButton_", Row::voiceSemitone (3), decrementStrip, *pitch4SemiToneKnob_, -1);
    makeLargeKnob (detuneCentKnob_, "detuneCentKnob_", Row::detuneCent, 0.5, "Detune");
    makeLargeKnob (detuneLevelKnob_, "detuneLevelKnob_", Row::detuneLevel, 0.5, "Detune level");
    makeLargeKnob (envSensitivityKnob_, "envSensitivityKnob_", Row::envelopeSensitivity, 0.0, "Envelope sensitivity");
    makeLargeKnob (envAttackKnob_, "envAttackKnob_", Row::envelopeAttack, 0.5, "Envelope attack");
    makeLargeKnob (lowPassFreqKnob_, "lowPassFreqKnob_", Row::lowpassFreq, 1.0, "Low-pass frequency");
    makeLargeKnob (lowPassQKnob_, "lowPassQKnob_", Row::lowpassQ, 0.0, "Low-pass Q");
    makeSwitch (detuneDryInButton_, "detuneDryInButton_", Row::detuneDryIn, inputSwitchStrip, "Dry signal into detune");
    makeSwitch (envDryInButton_, "envDryInButton_", Row::envelopeDryIn, inputSwitchStrip, "Envelope on the dry signal");
    makeSwitch (lowPassDryInButton_, "lowPassDryInButton_", Row::lowpassDryIn, inputSwitchStrip, "Low-pass on the dry signal");
    makeSwitch (detuneP1P2InButton_, "detuneP1P2InButton_", Row::detuneP1P2In, inputSwitchStrip, "Pitch 1 and 2 into detune");
    makeSwitch (detuneP3P4InButton_, "detuneP3P4InButton_", Row::detuneP3P4In, inputSwitchStrip, "Pitch 3 and 4 into detune");

    // The harmony row.
    harmonyModeSwitch_ = std::make_unique<TavrikSegmentSwitch> ("harmonyModeSwitch_");
    harmonyKeySelector_ = std::make_unique<TavrikChoiceSelector> ("harmonyKeySelector_");
    harmonyScaleSelector_ = std::make_unique<TavrikChoiceSelector> ("harmonyScaleSelector_");
    const std::tuple<PanelChoice*, int, const char*, const char*, int> choices[] = {
        { harmonyModeSwitch_.get(), Row::harmonyMode, "Harmony mode", BinaryData::modeSwitch_png, BinaryData::modeSwitch_pngSize },
        { harmonyKeySelector_.get(), Row::harmonyKey, "Key", BinaryData::keySelector_png, BinaryData::keySelector_pngSize },
        { harmonyScaleSelector_.get(), Row::harmonyScale, "Scale", BinaryData::scaleSelector_png, BinaryData::scaleSelector_pngSize },
    };
    // Each widget gets its own decoded image and is bound to its choice row.
    for (const auto& [widget, row, tooltip, data, size] : choices)
    {
        widget->setTooltipName (tooltip);
        widget->setImage (decodedImage (data, size));
        container.addAndMakeVisible (*widget);
        attachChoice (*widget, row);
    }
    // The selectors' menus are parented to the editor rather than to the half-scaled container
    // they sit in.
    harmonyKeySelector_->setMenuParent (this);
    harmonyScaleSelector_->setMenuParent (this);
    // Run after every control exists, since each area is built around its control.
    addTouchAreas();
    // Key and scale are heard in Scale mode only: dimmed, not disabled, so
    // they can be set before switching to it.
    auto dimKeyAndScale = [this] {
        const bool scaleMode = harmonyModeSwitch_->getIndex() == (int) Tavrik::Vexilor::HarmonyReadout::Mode::scale;
        harmonyKeySelector_->setAlpha (scaleMode ? 1.0f : 0.5f);
        harmonyScaleSelector_->setAlpha (scaleMode ? 1.0f : 0.5f);
    };
    dimKeyAndScale();
    // Registered as a refresher, so a mode change from the host or a preset dims the selectors
    // too.
    refreshers.push_back (dimKeyAndScale);
    // Wraps the onChoice set by attachChoice, so it must come after that call: the copied handler
    // sets the parameter, then the selectors dim and the voice windows update at once instead of
    // on the next tick.
    harmonyModeSwitch_->onChoice = [this, pickMode = harmonyModeSwitch_->onChoice, dimKeyAndScale] (int index) {
        pickMode (index);
        dimKeyAndScale();
        refreshVoiceWindows();
    };

    // A user's change of a setting shows in its window for a moment, also in
    // the modes where the window shows what the voice sings.
    const auto knobs = semitoneKnobs();
    const auto steps = stepButtons();
    // These wrap the callbacks set by attachSemitoneKnob and attachStepButton, so they must come
    // after them; calling an empty std::function would throw.
    for (size_t v = 0; v < knobs.size(); ++v)
    {
        auto noteChange = [this, v] {
            voiceWindows[v].settingChanged (juce::Time::currentTimeMillis());
            refreshVoiceWindows();
        };
        knobs[v]->onValueChange = [set = knobs[v]->onValueChange, noteChange] { set(); noteChange(); };
        for (auto* button : { steps[v].first, steps[v].second })
            button->onClick = [step = button->onClick, noteChange] { step(); noteChange(); };
    }

    // Attack values are shown and typed in the knob's own text form rather than as raw normalised
    // numbers.
    envAttackKnob_->textFromValueFunction = [] (double value) { return ValueText::attackText (value); };
    envAttackKnob_->valueFromTextFunction = [] (const juce::String& text) { return TavrikKnob::attackValueFromText (text); };
}

void VexilorPolyvoxeterAudioProcessorEditor::layOutFrontPanel()
{
    struct Placement
    {
        juce::Component* widget;
        juce::Rectangle<int> bounds;
    };
    // Bounds in panel pixels of the designSize × designSize container, which resized scales by
    // scale × 0.5.
    const Placement placements[] = {
        { onSwitch_.get(), { 993, 931, 118, 180 } },
        { dryLevelSlider_.get(), { 176, 350, 78, 466 } },
        { pitch1LevelSlider_.get(), { 282, 350, 78, 466 } },
        { pitch2LevelSlider_.get(), { 386, 350, 78, 466 } },
        { pitch3LevelSlider_.get(), { 492, 350, 78, 466 } },
        { pitch4LevelSlider_.get(), { 597, 350, 78, 466 } },
        { levelSlider_.get(), { 1019, 350, 78, 466 } },
        { pitch1SemiToneKnob_.get(), { 294, 816, 42, 32 } },
        { pitch2SemiToneKnob_.get(), { 399, 816, 42, 32 } },
        { pitch3SemiToneKnob_.get(), { 505, 816, 42, 32 } },
        { pitch4SemiToneKnob_.get(), { 610, 816, 42, 32 } },
        { pitch1IncButton_.get(), { 318, 859, 32, 32 } },
        { pitch1DecButton_.get(), { 286, 859, 32, 32 } },
        { pitch2IncButton_.get(), { 423, 859, 32, 32 } },
        { pitch2DecButton_.get(), { 391, 859, 32, 32 } },
        { pitch3IncButton_.get(), { 528, 859, 32, 32 } },
        { pitch3DecButton_.get(), { 496, 859, 32, 32 } },
        { pitch4IncButton_.get(), { 633, 859, 32, 32 } },
        { pitch4DecButton_.get(), { 601, 859, 32, 33 } },
        { detuneCentKnob_.get(), { 790, 681, 74, 84 } },
        { detuneLevelKnob_.get(), { 875, 681, 74, 84 } },
        { envSensitivityKnob_.get(), { 790, 365, 74, 84 } },
        { envAttackKnob_.get(), { 875, 365, 74, 84 } },
        { lowPassFreqKnob_.get(), { 790, 522, 74, 84 } },
        { lowPassQKnob_.get(), { 875, 522, 74, 84 } },
        { detuneDryInButton_.get(), { 709, 690, 32, 34 } },
        { envDryInButton_.get(), { 709, 406, 32, 34 } },
        { lowPassDryInButton_.get(), { 709, 565, 32, 34 } },
        { detuneP1P2InButton_.get(), { 709, 725, 32, 34 } },
        { detuneP3P4InButton_.get(), { 709, 760, 32, 34 } },
        { harmonyModeSwitch_.get(), { 254, 956, 240, 40 } },
        { harmonyKeySelector_.get(), { 518, 956, 120, 40 } },
        { harmonyScaleSelector_.get(), { 656, 956, 284, 40 } },
    };

    // The container stays at design size; the window's size reaches it only through its transform.
    effectContainer_->setBounds (0, 0, designSize, designSize);
    for (const auto& placement : placements)
        placement.widget->setBounds (placement.bounds);
}

void VexilorPolyvoxeterAudioProcessorEditor::addTouchAreas()
{
    // At the smallest window (460 px, 0.354 of the panel) a control needs 46
    // panel pixels each way to be 16 screen pixels wide. The small controls
    // get that much here without moving what is drawn: each area holds its
    // control's face, and the ones that reach over a neighbour's bounds take
    // only the empty margin round that neighbour's face. The step buttons
    // reach outwards from their pair and downwards, the SEMITONES windows
    // down into the margin above the step buttons, and the stacked input
    // switches share the shadows between their faces.
    const std::pair<juce::Component*, juce::Rectangle<int>> areas[] = {
        { pitch1SemiToneKnob_.get(), { 292, 816, 46, 46 } },
        { pitch2SemiToneKnob_.get(), { 397, 816, 46, 46 } },
        { pitch3SemiToneKnob_.get(), { 503, 816, 46, 46 } },
        { pitch4SemiToneKnob_.get(), { 608, 816, 46, 46 } },
        { pitch1DecButton_.get(), { 272, 862, 46, 46 } },
        { pitch1IncButton_.get(), { 318, 862, 46, 46 } },
        { pitch2DecButton_.get(), { 377, 862, 46, 46 } },
        { pitch2IncButton_.get(), { 423, 862, 46, 46 } },
        { pitch3DecButton_.get(), { 482, 862, 46, 46 } },
        { pitch3IncButton_.get(), { 528, 862, 46, 46 } },
        { pitch4DecButton_.get(), { 587, 862, 46, 46 } },
        { pitch4IncButton_.get(), { 633, 862, 46, 46 } },
        { envDryInButton_.get(), { 702, 400, 46, 46 } },
        { lowPassDryInButton_.get(), { 702, 559, 46, 46 } },
        { detuneDryInButton_.get(), { 702, 672, 46, 46 } },
        { detuneP1P2InButton_.get(), { 702, 718, 46, 46 } },
        { detuneP3P4InButton_.get(), { 702, 764, 46, 46 } },
        { harmonyModeSwitch_.get(), { 254, 953, 240, 46 } },
        { harmonyKeySelector_.get(), { 518, 953, 120, 46 } },
        { harmonyScaleSelector_.get(), { 656, 953, 284, 46 } },
    };
    for (const auto& [control, bounds] : areas)
    {
        // The areas are added after the controls, so they lie above them in the container;
        // touchAreas_ owns them.
        auto& area = *touchAreas_.emplace_back (std::make_unique<TouchArea> (*control));
        effectContainer_->addAndMakeVisible (area);
        area.setBounds (bounds);
    }
}

void VexilorPolyvoxeterAudioProcessorEditor::buildTopBarAndSettingsPanel()
{
    Tavrik::Vexilor::Panel::Top::Options options;
    options.showSettingsButton = true;
    options.showLibraryCredit = true;
    options.baseWidth = baseSize;
    options.baseHeight = baseSize;
    topBar = std::make_unique<Tavrik::Vexilor::Panel::Top> (processor, *this, options, presetFolders);
    addAndMakeVisible (*topBar);
    // The settings button shows and hides the settings panel.
    topBar->getSettingsButton().onClick = [this] { toggleSettingsView(); };

    settingsPanel = std::make_unique<Tavrik::Vexilor::Panel::Settings::PolyvoxeterSetting> (processor, *this);
    addChildComponent (*settingsPanel);
    // Opens in the view left by the last window of this instance, as stored in the processor.
    settingsPanel->setVisible (processor.editorView);

    // Dry, then voices 1 to 4; then "dryAlignOn", "envelopeLinkOn" and the formant pair.
    const int panRows[] = { 3, 5, 8, 11, 14 };
    for (int i = 0; i < Tavrik::Vexilor::Panel::Settings::PolyvoxeterSetting::numPanKnobs; ++i)
        attachSlider (settingsPanel->getPanKnob (i), panRows[i]);
    attachToggle (settingsPanel->getAlignButton(), 1);
    attachToggle (settingsPanel->getEnvelopeLinkButton(), 21);
    attachToggle (settingsPanel->getFormantButton(), Row::formantOn);
    attachSlider (settingsPanel->getFormantShiftKnob(), Row::formantShift);
    // The shift is heard only with the formant on: dimmed, not disabled, so
    // it can be set before switching on.
    auto dimShiftWhileOff = [this] {
        // Read from the parameter rather than from the button, so host and preset changes dim the
        // knob through the refreshers too.
        const bool on = parameter (Row::formantOn).getValue() >= 0.5f;
        settingsPanel->getFormantShiftKnob().setAlpha (on ? 1.0f : 0.5f);
    };
    dimShiftWhileOff();
    refreshers.push_back (dimShiftWhileOff);
}

juce::Component* VexilorPolyvoxeterAudioProcessorEditor::findWidget (const juce::String& memberName) const
{
    // Only the container's direct children are searched, by the component name each control was
    // given at construction (its member name, such as "onSwitch_"); no match gives null.
    for (auto* child : effectContainer_->getChildren())
        if (child->getName() == memberName)
            return child;
    return nullptr;
}

//==============================================================================
void VexilorPolyvoxeterAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Black shows wherever the scaled children leave the window uncovered.
    g.fillAll (juce::Colours::black);
}

void VexilorPolyvoxeterAudioProcessorEditor::resized()
{
    if (layoutPending)
    {
        layOutFrontPanel();
        layoutPending = false;
    }

    // One scale from the width, since the window is square: at width baseSize it is 1, the top bar
    // is drawn at 1 and the front panel container at 0.5.
    const auto scale = (float) getWidth() / (float) baseSize;
    // Stored in the processor so a window reopened for this instance comes back at this size.
    processor.editorScale = scale;

    effectContainer_->setTransform (juce::AffineTransform::scale (scale * 0.5f));
    if (topBar != nullptr)
    {
        topBar->setBounds (0, 0, baseSize, 30);
        topBar->setTransform (juce::AffineTransform::scale (scale));
    }
    if (settingsPanel != nullptr)
    {
        // Overlaps the top bar's last row by one pixel.
        settingsPanel->setBounds (0, 29, baseSize, 71);
        settingsPanel->setTransform (juce::AffineTransform::scale (scale));
    }
    if (topBar != nullptr)
        topBar->toFront (true);

    // An open menu would float where the old layout put it.
    closeModalComponent();
}

void VexilorPolyvoxeterAudioProcessorEditor::closeModalComponent()
{
    // Result 0 is passed to whatever waits on the modal component.
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (0);
}

bool VexilorPolyvoxeterAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The framework moves the focus on from a control, but not from a window
    // that has nothing around it to move to.
    if (! key.isKeyCode (juce::KeyPress::tabKey) || ! hasKeyboardFocus (false))
        return false;
    // Tab goes to the first control in focus order, Shift-Tab to the last; other keys, or Tab
    // while a control has the focus, go on to the framework.
    const auto traverser = createKeyboardFocusTraverser();
    const auto controls = traverser != nullptr ? traverser->getAllComponents (this) : std::vector<juce::Component*>();
    if (controls.empty())
        return false;
    (key.getModifiers().isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}

void VexilorPolyvoxeterAudioProcessorEditor::timerCallback()
{
    // exchange reads and clears in one step, so a flag the processor sets in between is kept for
    // the next tick.
    if (processor.valuesChanged.exchange (false))
        for (auto& refresh : refreshers)
            refresh();
    // Run on every tick: the windows show live state from the module and time-limited changes, not
    // only parameter values.
    refreshVoiceWindows();

    if (processor.programChanged.exchange (false))
    {
        // The current program's active channel picks which stored preset path to show and which
        // way the copy arrow points.
        const auto& program = processor.programs[(size_t) processor.currentProgram.load()];
        const auto channel = program.activeChannel.load();
        topBar->showPresetName (program.presetPath[(size_t) channel]);
        topBar->setCopyArrow (channel != 0);
    }

    if (processor.parameterTouched.exchange (false))
        topBar->updateModifiedMark();
}

std::array<TavrikPitchSemiTone49Knob*, 4> VexilorPolyvoxeterAudioProcessorEditor::semitoneKnobs() const
{
    return { pitch1SemiToneKnob_.get(), pitch2SemiToneKnob_.get(), pitch3SemiToneKnob_.get(), pitch4SemiToneKnob_.get() };
}

std::array<std::pair<juce::Button*, juce::Button*>, 4> VexilorPolyvoxeterAudioProcessorEditor::stepButtons() const
{
    // Pairs are (decrement, increment), in voice order.
    return { { { pitch1DecButton_.get(), pitch1IncButton_.get() }, { pitch2DecButton_.get(), pitch2IncButton_.get() },
               { pitch3DecButton_.get(), pitch3IncButton_.get() }, { pitch4DecButton_.get(), pitch4IncButton_.get() } } };
}

void VexilorPolyvoxeterAudioProcessorEditor::refreshVoiceWindows()
{
    using Tavrik::Vexilor::HarmonyReadout::Mode;
    const auto mode = (Mode) harmonyModeSwitch_->getIndex();
    const auto& module = processor.getModule();
    const auto now = juce::Time::currentTimeMillis();
    const auto knobs = semitoneKnobs();
    const auto steps = stepButtons();
    // A voice counts as in hand while the mouse is down on, or the keyboard focus is in, its knob
    // or either step button; choose receives this together with the mode, the setting, the
    // module's state and the time.
    auto inHand = [] (juce::Component& c) { return c.isMouseButtonDown() || c.hasKeyboardFocus (false); };
    for (int v = 0; v < 4; ++v)
    {
        auto& knob = *knobs[(size_t) v];
        const bool handled = inHand (knob) || inHand (*steps[(size_t) v].first) || inHand (*steps[(size_t) v].second);
        knob.show (voiceWindows[(size_t) v].choose (mode, knob.getSetting(), module.isVoiceSounding (v), module.getSungInterval (v),
                                                    handled, now));
    }

    const bool follow = mode != Mode::fixed;
    // Tooltips change only when the mode moves between fixed and following, and windowsFollow
    // remembers the last wording set.
    if (follow == windowsFollow)
        return;
    windowsFollow = follow;
    for (int v = 0; v < 4; ++v)
    {
        steps[(size_t) v].first->setTooltip (Tavrik::Vexilor::HarmonyReadout::stepTooltip (v + 1, -1, follow));
        steps[(size_t) v].second->setTooltip (Tavrik::Vexilor::HarmonyReadout::stepTooltip (v + 1, +1, follow));
    }
}

void VexilorPolyvoxeterAudioProcessorEditor::toggleSettingsView()
{
    // The view is stored in the processor, so the constructor reopens the panel as it was left.
    processor.editorView = ! processor.editorView;
    if (settingsPanel != nullptr)
        settingsPanel->setVisible (processor.editorView);
}
