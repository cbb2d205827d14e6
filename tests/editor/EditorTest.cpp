/*
 * Exercises the plugin editor through its fixture: the window size and the scale kept on the
 * processor, the settings file read on opening and written on close or on demand, the 33 panel
 * widgets and how they pass values to parameter rows and the host, the harmony row and the voices'
 * semitone windows, and how much room each control leaves to be pressed. Most tests set processor
 * state or parameters first, open an editor with openEditor, then drive widgets directly with
 * clicks, key presses, wheel events or timerCallback. They then read back widget state, parameter
 * values and the host's counters. Table-driven cases keep each expectation next to its input, and
 * each failure message names its case. Parameter changes made outside the widgets show up once
 * timerCallback runs, so tests call it directly instead of waiting on the timer.
 */
#include "EditorTestSupport.h"

#include <BinaryData.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
//==============================================================================
// Size and scale

class EditorSize : public EditorFixture
{
};

// With no settings file and the processor's default scale, the window is 650 square and
// editorScale is 1.0. The panel keeps its 1300-pixel layout and reaches the window only through
// its scale transform.
TEST_F (EditorSize, OpensAtTheBaseSizeWithoutASettingsFile)
{
    auto editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 650);
    EXPECT_EQ (editor->getHeight(), 650);
    EXPECT_FLOAT_EQ (processor.editorScale, 1.0f);

    // The 1300-pixel panel is drawn at half its size.
    auto& container = editor->getEffectContainer();
    EXPECT_EQ (container.getBounds(), juce::Rectangle<int> (0, 0, 1300, 1300));
    EXPECT_EQ (container.getTransform().mat00, 0.5f);
    // getLocalArea maps the panel's own bounds through its transform into editor coordinates, so
    // 1300 × 0.5 gives the full 650-pixel window.
    EXPECT_EQ (editor->getLocalArea (&container, container.getLocalBounds()), juce::Rectangle<int> (0, 0, 650, 650));
}

TEST_F (EditorSize, OpensAtTheStoredScale)
{
    struct Case
    {
        float storedScale;
        int size;
    };
    const Case cases[] = {
        { 2.0f, 1300 }, { 1.5f, 975 }, { 0.7076923f, 460 }, { 0.5f, 460 }, { 0.49f, 650 }, { 0.0f, 650 }, { -3.0f, 650 },
        // From a damaged host state.
        { 5.0f, 1300 }, { 1.0e30f, 1300 }, { std::numeric_limits<float>::infinity(), 650 }, { std::nanf (""), 650 },
    };
    // A fresh editor is opened for each case, since the scale is read when the editor opens. The
    // scale goes into the failure message to name the case.
    for (const auto& c : cases)
    {
        processor.editorScale = c.storedScale;
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), c.size) << c.storedScale;
        EXPECT_EQ (editor->getHeight(), c.size) << c.storedScale;
    }
}

// Uses no fixture: the panel is built straight from an image, so only the panel's own painting is
// tested. Columns alternate white and black. Drawn at 0.5 and at 460/1300 (about 0.354), pixels
// must come out near mid grey (red 128 ± 16) at both an even and an odd column.
TEST (PanelBackground, FinePrintIsAveragedNotDroppedAtHalfSize)
{
    // One-pixel black and white stripes: at half size they must read as an
    // even grey, not as whichever stripe a resampler happened to hit.
    juce::Image stripes (juce::Image::RGB, 1300, 1300, false);
    for (int y = 0; y < 1300; ++y)
        for (int x = 0; x < 1300; ++x)
            stripes.setPixelAt (x, y, x % 2 == 0 ? juce::Colours::white : juce::Colours::black);

    VexilorPolyvoxeterAudioProcessorEditor::EffectContainer panel (stripes);
    panel.setBounds (0, 0, 1300, 1300);
    // The second scale is the one for the smallest window, 460 pixels. The probes at columns up to
    // 201 and row 100 lie inside the part drawn at that scale.
    for (const auto scale : { 0.5f, 460.0f / 1300.0f })
    {
        juce::Image shown (juce::Image::RGB, 650, 650, true);
        {
            juce::Graphics g (shown);
            g.addTransform (juce::AffineTransform::scale (scale));
            // Passing false keeps the component's own alpha level in the drawing.
            panel.paintEntireComponent (g, false);
        }
        for (const auto x : { 100, 101, 200, 201 })
            EXPECT_NEAR (shown.getPixelAt (x, 100).getRed(), 128, 16) << scale << " at " << x;
    }
}

// setSize alone updates editorScale: 1300 gives 2.0 and 919 gives 919/650, about 1.414. The window
// is left at 1300 before the editor closes, and a new editor on the same processor must open at
// 1300.
TEST_F (EditorSize, EveryResizeStoresTheScaleAndReopensThere)
{
    {
        auto editor = openEditor();
        editor->setSize (1300, 1300);
        EXPECT_FLOAT_EQ (processor.editorScale, 2.0f);
        EXPECT_EQ (editor->getEffectContainer().getTransform().mat00, 1.0f); // the artwork at 1:1
        editor->setSize (919, 919);
        EXPECT_FLOAT_EQ (processor.editorScale, 919.0f / 650.0f);
        editor->setSize (1300, 1300);
    }
    auto reopened = openEditor();
    EXPECT_EQ (reopened->getWidth(), 1300);
}

// setBoundsConstrained goes through the editor's constrainer, as a host or a corner drag would.
// Square requests land at their size clamped to 460..1300: 2000 gives 1300, 100 gives 460 and 800
// stays 800. For the non-square requests the test pins down only squareness and the limits, not
// which side wins.
TEST_F (EditorSize, HostAndCornerResizesStaySquareWithinTheLimits)
{
    auto editor = openEditor();
    struct Case
    {
        int width, height, expected;
    };
    const Case cases[] = { { 2000, 2000, 1300 }, { 100, 100, 460 }, { 800, 800, 800 }, { 2000, 1500, 1300 }, { 300, 500, 460 } };
    for (const auto& c : cases)
    {
        editor->setBoundsConstrained ({ 0, 0, c.width, c.height });
        EXPECT_EQ (editor->getWidth(), editor->getHeight()) << c.width << "x" << c.height;
        EXPECT_GE (editor->getWidth(), 460);
        EXPECT_LE (editor->getWidth(), 1300);
        if (c.width == c.height)
            EXPECT_EQ (editor->getWidth(), c.expected);
    }
    EXPECT_TRUE (editor->isResizable());
}

//==============================================================================
// The settings file

class SettingsFileCases : public EditorFixture
{
};

// Each case starts with the file removed and editorScale at 1.0, and the test expects the window
// to take its size from defaultWidth alone. A root tag other than tavrikPluginProperty still
// yields 900. A missing file, text that is not XML, empty text, or absent attributes or elements
// fall back to 650 and false. v100Copied reads as true for "  yes", "1" and "T", and as false for
// "false" and "no".
TEST_F (SettingsFileCases, WhatTheEditorReadsFromTheFile)
{
    struct Case
    {
        const char* what;
        const char* content; // null: no file
        int size;
        bool copied;
    };
    const Case cases[] = {
        { "missing", nullptr, 650, false },
        { "not XML", "this is not a settings file", 650, false },
        { "empty", "", 650, false },
        { "the usual file", "<tavrikPluginProperty><PluginProperties defaultWidth=\"800\" defaultHeight=\"800\"/>"
                            "<PresetProperties v100Copied=\"true\"/></tavrikPluginProperty>", 800, true },
        { "another root name", "<other><PluginProperties defaultWidth=\"900\" defaultHeight=\"900\"/></other>", 900, false },
        { "no attributes", "<tavrikPluginProperty><PluginProperties/><PresetProperties/></tavrikPluginProperty>", 650, false },
        { "no elements", "<tavrikPluginProperty/>", 650, false },
        { "yes", "<r><PresetProperties v100Copied=\"  yes\"/></r>", 650, true },
        { "1", "<r><PresetProperties v100Copied=\"1\"/></r>", 650, true },
        { "T", "<r><PresetProperties v100Copied=\"T\"/></r>", 650, true },
        { "false", "<r><PresetProperties v100Copied=\"false\"/></r>", 650, false },
        { "no", "<r><PresetProperties v100Copied=\"no\"/></r>", 650, false },
    };
    for (const auto& c : cases)
    {
        // Deleting first keeps one case's file from carrying into the next; for the null case
        // nothing is written back.
        settingsFile().deleteFile();
        if (c.content != nullptr)
            writeSettingsText (c.content);
        processor.editorScale = 1.0f;

        auto editor = openEditor();
        // getSettings exposes what was read, and the window size must agree with it.
        EXPECT_EQ (editor->getSettings().defaultWidth, c.size) << c.what;
        EXPECT_EQ (editor->getWidth(), c.size) << c.what;
        EXPECT_EQ (editor->getHeight(), c.size) << c.what;
        EXPECT_EQ (editor->getSettings().v100Copied, c.copied) << c.what;
    }
}

// Opening and closing at once, with no other change, must leave a file with the root
// tavrikPluginProperty and a PluginProperties element with width and height 650. It must also hold
// a PresetProperties element that carries v100Copied.
TEST_F (SettingsFileCases, ClosingTheEditorWritesTheFile)
{
    openEditor().reset();

    const auto xml = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "tavrikPluginProperty");
    const auto* plugin = xml->getChildByName ("PluginProperties");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getStringAttribute ("defaultWidth"), "650");
    EXPECT_EQ (plugin->getStringAttribute ("defaultHeight"), "650");
    ASSERT_NE (xml->getChildByName ("PresetProperties"), nullptr);
    EXPECT_TRUE (xml->getChildByName ("PresetProperties")->hasAttribute ("v100Copied"));
}

// One preset file is placed in a subfolder of the factory source. Opening the first editor must
// copy it into the user preset folder under the same relative path and set v100Copied. Closing
// must write true to the file along with the 650 default.
TEST_F (SettingsFileCases, TheFirstWindowCopiesTheFactoryPresetsAndRemembersIt)
{
    // The file sits in a nested folder, so the check also shows that copying keeps subfolders.
    const auto factoryPreset = folders().factorySource().getChildFile ("Specials/Better Organ.tvxp");
    ASSERT_TRUE (factoryPreset.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (factoryPreset.replaceWithText ("<tavrikPatch/>"));

    {
        auto editor = openEditor();
        EXPECT_TRUE (editor->getSettings().v100Copied);
        EXPECT_TRUE (folders().presetFolder().getChildFile ("Specials/Better Organ.tvxp").existsAsFile());
    }
    const auto xml = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("PluginProperties")->getIntAttribute ("defaultWidth"), 650);
    EXPECT_EQ (xml->getChildByName ("PluginProperties")->getIntAttribute ("defaultHeight"), 650);
    EXPECT_EQ (xml->getChildByName ("PresetProperties")->getStringAttribute ("v100Copied"), "true");

    // A preset the user deleted stays deleted: the copy ran once.
    folders().presetFolder().getChildFile ("Specials/Better Organ.tvxp").deleteFile();
    // The second open reads v100Copied as true from the file and must not copy again, so the
    // deleted preset stays absent.
    openEditor().reset();
    EXPECT_FALSE (folders().presetFolder().getChildFile ("Specials/Better Organ.tvxp").existsAsFile());
}

// Opening still falls back to the 650 base, and storeCurrentSizeAsDefault must return normally.
// The blocking file's text is compared afterwards to show that nothing was written over it.
TEST_F (SettingsFileCases, AnUnwritableSettingsFolderChangesNothingAndReportsNothing)
{
    // "Settings" is a file, so the settings file can be neither read nor written.
    ASSERT_TRUE (documents.getChildFile ("Tavrik").createDirectory().wasOk());
    ASSERT_TRUE (documents.getChildFile ("Tavrik/Settings").replaceWithText ("in the way"));
    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), 650);
        editor->storeCurrentSizeAsDefault();
    }
    EXPECT_EQ (documents.getChildFile ("Tavrik/Settings").loadFileAsString(), "in the way");
}

// storeCurrentSizeAsDefault writes the file during the call, not on close: the file is parsed
// while the editor is still open.
TEST_F (SettingsFileCases, SetCurrentAsDefaultWritesAtOnceAndNewWindowsOpenThere)
{
    {
        auto editor = openEditor();
        editor->setSize (919, 919);
        editor->storeCurrentSizeAsDefault();
        const auto xml = juce::XmlDocument::parse (settingsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getChildByName ("PluginProperties")->getIntAttribute ("defaultWidth"), 919);
        EXPECT_EQ (xml->getChildByName ("PluginProperties")->getIntAttribute ("defaultHeight"), 919);
    }

    // This instance's window was left at 919: it reopens at 919, not at 919 × its scale.
    EXPECT_EQ (openEditor()->getWidth(), 919);

    // A new instance opens at the new default.
    VexilorPolyvoxeterAudioProcessor fresh;
    // A new processor has its own default editorScale, so its editor takes the file's new default
    // of 919. The editor is given the fixture's folders so that it reads the same settings file.
    VexilorPolyvoxeterAudioProcessorEditor editor (fresh, folders());
    EXPECT_EQ (editor.getWidth(), 919);
}

//==============================================================================
// Widgets

class EditorWidgets : public EditorFixture
{
};

// The panel's children that are not TouchAreas must match this table one to one by name, bounds in
// 1300-pixel panel coordinates, and visibility. bubble marks sliders that show a value bubble:
// these have the scroll wheel enabled and a look and feel of their own. Sliders without bubble
// share the editor's look and feel.
TEST_F (EditorWidgets, ThirtyThreeWidgetsAtTheirPlacesWiredToTheirRows)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
        bool bubble;
    };
    const Case cases[] = {
        { "onSwitch_", { 993, 931, 118, 180 }, false },
        { "dryLevelSlider_", { 176, 350, 78, 466 }, true }, { "pitch1LevelSlider_", { 282, 350, 78, 466 }, true },
        { "pitch2LevelSlider_", { 386, 350, 78, 466 }, true }, { "pitch3LevelSlider_", { 492, 350, 78, 466 }, true },
        { "pitch4LevelSlider_", { 597, 350, 78, 466 }, true }, { "levelSlider_", { 1019, 350, 78, 466 }, true },
        { "pitch1SemiToneKnob_", { 294, 816, 42, 32 }, false }, { "pitch2SemiToneKnob_", { 399, 816, 42, 32 }, false },
        { "pitch3SemiToneKnob_", { 505, 816, 42, 32 }, false }, { "pitch4SemiToneKnob_", { 610, 816, 42, 32 }, false },
        { "pitch1IncButton_", { 318, 859, 32, 32 }, false }, { "pitch1DecButton_", { 286, 859, 32, 32 }, false },
        { "pitch2IncButton_", { 423, 859, 32, 32 }, false }, { "pitch2DecButton_", { 391, 859, 32, 32 }, false },
        { "pitch3IncButton_", { 528, 859, 32, 32 }, false }, { "pitch3DecButton_", { 496, 859, 32, 32 }, false },
        { "pitch4IncButton_", { 633, 859, 32, 32 }, false }, { "pitch4DecButton_", { 601, 859, 32, 33 }, false },
        { "detuneCentKnob_", { 790, 681, 74, 84 }, true }, { "detuneLevelKnob_", { 875, 681, 74, 84 }, true },
        { "envSensitivityKnob_", { 790, 365, 74, 84 }, true }, { "envAttackKnob_", { 875, 365, 74, 84 }, true },
        { "lowPassFreqKnob_", { 790, 522, 74, 84 }, true }, { "lowPassQKnob_", { 875, 522, 74, 84 }, true },
        { "detuneDryInButton_", { 709, 690, 32, 34 }, false }, { "envDryInButton_", { 709, 406, 32, 34 }, false },
        { "lowPassDryInButton_", { 709, 565, 32, 34 }, false }, { "detuneP1P2InButton_", { 709, 725, 32, 34 }, false },
        { "detuneP3P4InButton_", { 709, 760, 32, 34 }, false },
        { "harmonyModeSwitch_", { 254, 956, 240, 40 }, false }, { "harmonyKeySelector_", { 518, 956, 120, 40 }, false },
        { "harmonyScaleSelector_", { 656, 956, 284, 40 }, false },
    };

    auto editor = openEditor();
    const auto& children = editor->getEffectContainer().getChildren();
    // TouchArea children are the wider press margins around controls, so they are left out of the
    // widget count.
    EXPECT_EQ (std::count_if (children.begin(), children.end(), [] (auto* c) { return dynamic_cast<TouchArea*> (c) == nullptr; }), 33);
    for (const auto& c : cases)
    {
        auto* widget = editor->findWidget (c.name);
        ASSERT_NE (widget, nullptr) << c.name;
        EXPECT_EQ (widget->getBounds(), c.bounds) << c.name;
        EXPECT_TRUE (widget->isVisible()) << c.name;
        if (auto* slider = dynamic_cast<juce::Slider*> (widget))
        {
            if (c.bubble)
                EXPECT_TRUE (slider->isScrollWheelEnabled()) << c.name;
            // Applies only to widgets that are sliders: a look and feel different from the
            // editor's must go with bubble and nothing else.
            EXPECT_EQ (&slider->getLookAndFeel() != &editor->getLookAndFeel(), c.bubble) << c.name;
        }
    }

    // Layout is fixed: a resize moves nothing inside the panel.
    editor->setSize (1000, 1000);
    // The panel is scaled by its transform, so child bounds stay in the 1300-pixel layout whatever
    // the window size.
    EXPECT_EQ (editor->findWidget ("onSwitch_")->getBounds(), cases[0].bounds);
}

// Parameters set before the editor opens must show at once. Row 9 at 31/48 selects choice index 31
// of the 0..48 semitone range, and the knob's filmstrip frame equals that index.
TEST_F (EditorWidgets, ShowTheParameterValuesWhenOpened)
{
    parameter (2).setValueNotifyingHost (0.25f);
    parameter (9).setValueNotifyingHost (31.0f / 48.0f);
    parameter (26).setValueNotifyingHost (0.75f);
    parameter (0).setValueNotifyingHost (0.0f);
    auto editor = openEditor();

    EXPECT_NEAR (widget<juce::Slider> (*editor, "dryLevelSlider_").getValue(), 0.25, 1.0e-6);
    EXPECT_NEAR (widget<juce::Slider> (*editor, "pitch2SemiToneKnob_").getValue(), 31.0 / 48.0, 1.0e-6);
    EXPECT_EQ (widget<TavrikKnob> (*editor, "pitch2SemiToneKnob_").currentFrame(), 31);
    EXPECT_NEAR (widget<juce::Slider> (*editor, "lowPassFreqKnob_").getValue(), 0.75, 1.0e-6);
    EXPECT_FALSE (widget<juce::Button> (*editor, "onSwitch_").getToggleState());
}

// Tooltips are built from the widget's current value. Row 9 at 31/48 is index 31, seven above the
// centre index 24, hence "+7". Each tooltip is the control's name and value, the separator, then a
// hint about how to use it.
TEST_F (EditorWidgets, TooltipsNameTheControlItsCurrentValueAndAHint)
{
    parameter (9).setValueNotifyingHost (31.0f / 48.0f);
    parameter (16).setValueNotifyingHost (1.0f);
    auto editor = openEditor();
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    struct Case
    {
        const char* widget;
        juce::String tooltip;
    };
    const Case cases[] {
        { "pitch2SemiToneKnob_", "Pitch 2 semitones: +7" + dash + "drag, or type a value" },
        { "detuneCentKnob_", "Detune: +8 ct" + dash + "drag, or type a value" },
        { "detuneDryInButton_", "Dry signal into detune: On" + dash + "click to switch" },
        { "pitch3IncButton_", "Pitch 3: one semitone up" + dash + "click" },
        { "harmonyModeSwitch_", "Harmony mode: Fixed" + dash + "click to switch" },
        { "harmonyKeySelector_", "Key: C" + dash + "click to choose, or scroll" },
        { "harmonyScaleSelector_", "Scale: Major" + dash + "click to choose, or scroll" },
    };
    for (const auto& c : cases)
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (editor->findWidget (c.widget));
        ASSERT_NE (client, nullptr) << c.widget;
        EXPECT_EQ (client->getTooltip(), c.tooltip) << c.widget;
    }

    // The value is read when the tip shows, so it follows the control.
    widget<TavrikKnob> (*editor, "pitch2SemiToneKnob_").setValue (12.0 / 48.0);
    // 12/48 is index 12, twelve below the centre, hence -12. The tooltip follows the new value
    // without a timerCallback.
    EXPECT_EQ (widget<TavrikKnob> (*editor, "pitch2SemiToneKnob_").getTooltip(), "Pitch 2 semitones: -12" + dash + "drag, or type a value");
}

// Each widget change must write its row and report to the host: the host's changes counter rises
// and lastIndex names the row. The cent knob rounds 0.2504 to 0.250 by its step, while the attack
// knob keeps 0.1234. sendNotificationSync makes the listener run inside setValue, so the checks
// can follow at once.
TEST_F (EditorWidgets, MovingAWidgetSetsItsParameterAndTellsTheHost)
{
    auto editor = openEditor();
    struct Case
    {
        const char* name;
        int row;
        double widgetValue;
        float parameterValue;
    };
    const Case cases[] = {
        { "dryLevelSlider_", 2, 0.5, 0.5f },
        { "levelSlider_", 28, 0.25, 0.25f },
        { "detuneCentKnob_", 19, 0.2504, 0.25f },  // the knob's 0.001 step
        { "envAttackKnob_", 24, 0.1234, 0.1234f }, // continuous
        { "pitch3SemiToneKnob_", 12, 40.0 / 48.0, 40.0f / 48.0f },
    };
    for (const auto& c : cases)
    {
        // Read before the change, so a rise shows that this case reached the host.
        const auto before = host.changes.load();
        widget<juce::Slider> (*editor, c.name).setValue (c.widgetValue, juce::sendNotificationSync);
        EXPECT_NEAR (parameter (c.row).getValue(), c.parameterValue, 1.0e-5) << c.name;
        EXPECT_GT (host.changes.load(), before) << c.name;
        EXPECT_EQ (host.lastIndex.load(), c.row) << c.name;
    }

    // A click flips the footswitch. The parameter reads as on at 0.5 or above, so its state must
    // be the opposite of what it was before.
    auto& footswitch = widget<juce::Button> (*editor, "onSwitch_");
    const auto wasOn = footswitch.getToggleState();
    click (footswitch);
    EXPECT_NE (footswitch.getToggleState(), wasOn);
    EXPECT_EQ (parameter (0).getValue() >= 0.5f, ! wasOn);
    EXPECT_EQ (host.lastIndex.load(), 0);

    click (widget<juce::Button> (*editor, "envDryInButton_"));
    EXPECT_EQ (parameter (22).getValue() >= 0.5f, widget<juce::Button> (*editor, "envDryInButton_").getToggleState());
}

// The timer runs at 24 Hz, 1000/24 = 41 ms by integer division. Three rows are set from another
// thread, which raises the processor's valuesChanged flag. A single timerCallback must copy all
// three into the widgets and clear the flag. The host's changes counter must not move, so updating
// widgets from parameters does not send the values back.
TEST_F (EditorWidgets, AChangeFromAnotherThreadArrivesAtTheNextTickWithoutAnEcho)
{
    auto editor = openEditor();
    EXPECT_EQ (editor->getTimerInterval(), 1000 / 24);

    std::thread automation ([this] {
        parameter (9).setValueNotifyingHost (31.0f / 48.0f);
        parameter (20).setValueNotifyingHost (0.3f);
        parameter (25).setValueNotifyingHost (1.0f);
    });
    automation.join();
    // join makes the flag check wait until all three writes have finished.
    EXPECT_TRUE (processor.valuesChanged);

    const auto heardBefore = host.changes.load();
    editor->timerCallback();

    EXPECT_NEAR (widget<juce::Slider> (*editor, "pitch2SemiToneKnob_").getValue(), 31.0 / 48.0, 1.0e-6);
    // The knob's text maps 31/48 to index 31, seven above the centre 24.
    EXPECT_EQ (widget<juce::Slider> (*editor, "pitch2SemiToneKnob_").getTextFromValue (31.0 / 48.0), "+7");
    EXPECT_NEAR (widget<juce::Slider> (*editor, "detuneLevelKnob_").getValue(), 0.3, 1.0e-6);
    EXPECT_TRUE (widget<juce::Button> (*editor, "lowPassDryInButton_").getToggleState());
    EXPECT_FALSE (processor.valuesChanged);

    EXPECT_EQ (host.changes.load(), heardBefore);
    EXPECT_NEAR (parameter (9).getValue(), 31.0f / 48.0f, 1.0e-6);
}

// Row 6 is voice 1's semitone choice, with indices 0..48 and 24 as zero. A step moves one index
// and stops at 0 and 48. A step that changes nothing must not reach the host: 48 up and 0 down
// both leave the counter alone.
TEST_F (EditorWidgets, StepButtonsMoveOneSemitoneAndStopAtTheEnds)
{
    auto editor = openEditor();
    auto& up = widget<juce::Button> (*editor, "pitch1IncButton_");
    auto& down = widget<juce::Button> (*editor, "pitch1DecButton_");
    auto& choice = dynamic_cast<juce::AudioParameterChoice&> (parameter (6));

    struct Case
    {
        int startIndex;
        bool stepUp;
        int expected;
    };
    const Case cases[] = { { 24, true, 25 }, { 24, false, 23 }, { 48, true, 48 }, { 0, false, 0 }, { 47, true, 48 }, { 1, false, 0 } };
    for (const auto& c : cases)
    {
        // The index is assigned to the parameter directly. timerCallback then brings the editor up
        // to date before the click, as it would be in use.
        choice = c.startIndex;
        editor->timerCallback();
        const auto heardBefore = host.changes.load();

        click (c.stepUp ? up : down);
        EXPECT_EQ (choice.getIndex(), c.expected) << c.startIndex << (c.stepUp ? " up" : " down");
        // At an end nothing is sent to the host.
        EXPECT_EQ (host.changes.load() > heardBefore, c.expected != c.startIndex);

        editor->timerCallback();
        EXPECT_NEAR (widget<juce::Slider> (*editor, "pitch1SemiToneKnob_").getValue(), c.expected / 48.0, 1.0e-6);
    }

    // Quick clicks between two refreshes each count, and stop at the top.
    choice = 46;
    editor->timerCallback();
    // Three clicks from 46 with no timerCallback between them: 46 → 47 → 48, and the third stays
    // at 48. Each click must therefore start from the row's latest index, not from a value left
    // over from the last refresh.
    for (int i = 0; i < 3; ++i)
        click (up);
    EXPECT_EQ (choice.getIndex(), 48);
    // The knob itself must already show 48/48 = 1.0 without a refresh.
    EXPECT_NEAR (widget<juce::Slider> (*editor, "pitch1SemiToneKnob_").getValue(), 1.0, 1.0e-6);
}

TEST_F (EditorWidgets, OneWheelNotchMovesASemitoneKnobOneSemitone)
{
    auto editor = openEditor();
    auto& knob = widget<juce::Slider> (*editor, "pitch1SemiToneKnob_");
    auto& choice = dynamic_cast<juce::AudioParameterChoice&> (parameter (6));
    struct Case
    {
        int startIndex;
        float deltaY;
        int expected;
    };
    // A mouse notch is about 0.1 here, a trackpad flick may be larger: one semitone either way.
    const Case cases[] = { { 24, 0.1f, 25 }, { 24, -0.1f, 23 }, { 24, 0.9f, 25 }, { 48, 0.1f, 48 }, { 0, -0.1f, 0 } };
    for (const auto& c : cases)
    {
        choice = c.startIndex;
        editor->timerCallback();
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        // The event comes from the fixture's mouseEvent helper with no modifiers, and
        // mouseWheelMove is called on the knob directly.
        knob.mouseWheelMove (mouseEvent (knob, juce::ModifierKeys()), wheel);
        EXPECT_EQ (choice.getIndex(), c.expected) << c.startIndex << " " << c.deltaY;
    }
}

// Each slider is moved to 0.3. Then a double-click must put its row back at the listed reset value
// and make the slider's text read as listed. After a second move to 0.3, an alt press and release
// must do the same.
TEST_F (EditorWidgets, DoubleClickReturnsToTheResetValue)
{
    auto editor = openEditor();
    struct Case
    {
        const char* name;
        int row;
        float reset;
        const char* text;
    };
    const Case cases[] = {
        { "dryLevelSlider_", 2, 0.80888f, "0.00 dB" }, { "pitch4LevelSlider_", 13, 0.80888f, "0.00 dB" },
        { "detuneCentKnob_", 19, 0.5f, "0 ct" }, { "detuneLevelKnob_", 20, 0.5f, "5" },
        { "envSensitivityKnob_", 23, 0.0f, "0" }, { "envAttackKnob_", 24, 0.5f, "400.0 ms" },
        { "lowPassFreqKnob_", 26, 1.0f, "20000.00 Hz" }, { "lowPassQKnob_", 27, 0.0f, "0" },
        { "pitch2SemiToneKnob_", 9, 0.5f, "0" },
    };
    for (const auto& c : cases)
    {
        auto& slider = widget<juce::Slider> (*editor, c.name);
        slider.setValue (0.3, juce::sendNotificationSync);
        doubleClick (slider);
        EXPECT_NEAR (parameter (c.row).getValue(), c.reset, 1.0e-6) << c.name;
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), c.text) << c.name;

        // Alt-click does the same.
        slider.setValue (0.3, juce::sendNotificationSync);
        // The press carries alt plus the left button and the release only alt, as in a real click
        // once the button is up.
        slider.mouseDown (mouseEvent (slider, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
        slider.mouseUp (mouseEvent (slider, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
        EXPECT_NEAR (parameter (c.row).getValue(), c.reset, 1.0e-6) << c.name << " alt";
    }
}

TEST_F (EditorWidgets, ValueBubblesShowTheWidgetsTextInsideThePanel)
{
    auto editor = openEditor();
    auto& slider = widget<juce::Slider> (*editor, "levelSlider_");
    // The bubble is laid out by the slider's look and feel: twice the UI font, above.
    auto& laf = slider.getLookAndFeel();
    EXPECT_FLOAT_EQ (laf.getSliderPopupFont (slider).getHeight(), 28.0f);
    EXPECT_EQ (laf.getSliderPopupPlacement (slider), juce::BubbleComponent::above);
    // The editor's own look and feel must agree with the slider's on placement.
    EXPECT_EQ (editor->getLookAndFeel().getSliderPopupPlacement (slider), juce::BubbleComponent::above);

    // Pressing the slider opens the bubble inside the panel, which scales it with the window.
    slider.mouseDown (mouseEvent (slider));
    auto* bubble = slider.getCurrentPopupDisplay();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &editor->getEffectContainer());
    // The press is released before the text check; the value 1.0 reads as 6.02 dB.
    slider.mouseUp (mouseEvent (slider, juce::ModifierKeys()));
    EXPECT_EQ (slider.getTextFromValue (1.0), "6.02 dB");
}

//==============================================================================
// The harmony row and the voices' windows

class HarmonyWidgets : public EditorFixture
{
protected:
    // Rows of the harmony mode, key and scale choices.
    static constexpr int modeRow = 31, keyRow = 32, scaleRow = 33;

    // Views a parameter row as a choice, so that tests can assign an index and read getIndex. A
    // dynamic_cast on a reference throws std::bad_cast if the row is not a choice.
    juce::AudioParameterChoice& choice (int row) const { return dynamic_cast<juce::AudioParameterChoice&> (parameter (row)); }

    // Builds one left-button press at horizontal position x, centred vertically on the target and
    // timed now, with target as both event and origin component. Tests use it to hit a chosen
    // segment of a switch.
    static juce::MouseEvent mouseAt (juce::Component& target, float x)
    {
        const juce::Point<float> at (x, (float) target.getHeight() / 2.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &target, &target, now, at, now, 1, false);
    }

    // A second of a steady tone at a MIDI note, with keys pressed at its start,
    // as a host would play it.
    void play (int note, std::initializer_list<int> keys = {})
    {
        // Prepares the processor at 48 kHz with 512-sample blocks and feeds it 48000/512 = 93
        // whole blocks, about 0.99 s, of a sine at amplitude 0.3 on both channels. The phase step
        // is 2π·f/48000 with f = 440·2^((note − 69)/12); for note 62 that is about 293.7 Hz. Keys
        // go in as channel-1 note-ons at velocity 100 at sample 0 of the first block only.
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        processor.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        const double step = juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, (note - 69) / 12.0) / rate;
        // The phase carries on across blocks, so the tone has no jump at block edges.
        double phase = 0.0;
        for (int block = 0; block < (int) rate / blockSize; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                for (int key : keys)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            // Every sample of both channels is rewritten in each block, so nothing processBlock
            // left in the buffer carries into the next block.
            for (int i = 0; i < blockSize; ++i, phase += step)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, (float) (0.3 * std::sin (phase)));
            processor.processBlock (buffer, midi);
        }
    }

    // Voice v's semitone row is 6 + 3v, giving 6, 9, 12 and 15. The offset plus 24 is the choice
    // index: -12 becomes 12 and +4 becomes 28.
    void setVoices (std::array<int, 4> semitones)
    {
        for (int v = 0; v < 4; ++v)
            choice (6 + 3 * v) = semitones[(size_t) v] + 24;
    }
};

// Clicks, keys and wheel notches on the three harmony widgets change their rows by one step. A
// change must open exactly one gesture, matched by an end, and reach the host. An action that
// changes nothing sends neither a gesture nor a change. The cases run in order, each starting
// where the last one left off.
TEST_F (HarmonyWidgets, ModeKeyAndScalePicksAreUndoableHostGestures)
{
    auto editor = openEditor();
    auto& mode = widget<TavrikSegmentSwitch> (*editor, "harmonyModeSwitch_");
    auto& key = widget<TavrikChoiceSelector> (*editor, "harmonyKeySelector_");
    auto& scale = widget<TavrikChoiceSelector> (*editor, "harmonyScaleSelector_");
    EXPECT_EQ (mode.getChoiceNames(), juce::StringArray ({ "Fixed", "Scale", "MIDI" }));
    EXPECT_EQ (key.getChoiceNames().size(), 12);
    EXPECT_EQ (scale.getChoiceNames()[7], "Minor Pentatonic");

    auto wheel = [] (float deltaY) {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        return details;
    };
    struct Case
    {
        const char* what;
        std::function<void()> act;
        int row, expected;
        bool heard;
    };
    // On the 240-wide mode switch, x = 120 lands on SCALE and x = 200 or 230 on MIDI. Space from
    // MIDI wraps to FIXED, and Left at FIXED stays there. On key, +0.1 gives 1, Up gives 2 and
    // -0.1 gives 1. On scale, down at index 0 stays at 0, and a 0.9 flick moves only one step, to
    // 1.
    const Case cases[] = {
        { "click SCALE", [&] { mode.mouseDown (mouseAt (mode, 120.0f)); }, modeRow, 1, true },
        { "click MIDI", [&] { mode.mouseDown (mouseAt (mode, 230.0f)); }, modeRow, 2, true },
        { "click MIDI again", [&] { mode.mouseDown (mouseAt (mode, 200.0f)); }, modeRow, 2, false },
        { "Space goes round to FIXED", [&] { mode.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); }, modeRow, 0, true },
        { "Left at FIXED", [&] { mode.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)); }, modeRow, 0, false },
        { "Right", [&] { mode.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)); }, modeRow, 1, true },
        { "key: a notch up", [&] { key.mouseWheelMove (mouseAt (key, 60.0f), wheel (0.1f)); }, keyRow, 1, true },
        { "key: Up", [&] { key.keyPressed (juce::KeyPress (juce::KeyPress::upKey)); }, keyRow, 2, true },
        { "key: a notch down", [&] { key.mouseWheelMove (mouseAt (key, 60.0f), wheel (-0.1f)); }, keyRow, 1, true },
        { "scale: a notch down at Major", [&] { scale.mouseWheelMove (mouseAt (scale, 60.0f), wheel (-0.1f)); }, scaleRow, 0, false },
        { "scale: Down at Major", [&] { scale.keyPressed (juce::KeyPress (juce::KeyPress::downKey)); }, scaleRow, 0, false },
        { "scale: a big flick up", [&] { scale.mouseWheelMove (mouseAt (scale, 60.0f), wheel (0.9f)); }, scaleRow, 1, true },
    };
    for (const auto& c : cases)
    {
        // Counters are sampled before each action so that only that action's effect is measured.
        const auto heardBefore = host.changes.load(), begunBefore = host.gestureBegins.load();
        c.act();
        EXPECT_EQ (choice (c.row).getIndex(), c.expected) << c.what;
        EXPECT_EQ (host.changes.load() > heardBefore, c.heard) << c.what;
        EXPECT_EQ (host.gestureBegins.load() - begunBefore, c.heard ? 1 : 0) << c.what;
        // Begins and ends must stay equal after every action, so no gesture is left open.
        EXPECT_EQ (host.gestureBegins.load(), host.gestureEnds.load()) << c.what;
        if (c.heard)
            EXPECT_EQ (host.lastIndex.load(), c.row) << c.what;
    }
    // After the last case the widgets' own indices must agree with their rows.
    EXPECT_EQ (mode.getIndex(), 1);
    EXPECT_EQ (key.getIndex(), 1);
    EXPECT_EQ (scale.getIndex(), 1);
}

// Rows are set directly and then one timerCallback runs. The three widgets must take the rows'
// indices. Key and scale must be drawn at alpha 1.0 only in mode 1, Scale, and at 0.5 in modes 0
// and 2, while the mode switch stays at 1.0.
TEST_F (HarmonyWidgets, FollowTheHostAndDimKeyAndScaleOutsideScaleMode)
{
    auto editor = openEditor();
    struct Case
    {
        int mode, key, scale;
        float alpha;
    };
    const Case cases[] = { { 1, 2, 6, 1.0f }, { 0, 11, 7, 0.5f }, { 2, 0, 0, 0.5f }, { 1, 5, 3, 1.0f } };
    for (const auto& c : cases)
    {
        choice (modeRow) = c.mode;
        choice (keyRow) = c.key;
        choice (scaleRow) = c.scale;
        editor->timerCallback();
        EXPECT_EQ (widget<PanelChoice> (*editor, "harmonyModeSwitch_").getIndex(), c.mode);
        EXPECT_EQ (widget<PanelChoice> (*editor, "harmonyKeySelector_").getIndex(), c.key);
        EXPECT_EQ (widget<PanelChoice> (*editor, "harmonyScaleSelector_").getIndex(), c.scale);
        for (const auto* name : { "harmonyKeySelector_", "harmonyScaleSelector_" })
            EXPECT_NEAR (editor->findWidget (name)->getAlpha(), c.alpha, 0.01f) << c.mode << " " << name; // kept in 8 bits
        EXPECT_FLOAT_EQ (editor->findWidget ("harmonyModeSwitch_")->getAlpha(), 1.0f);
    }
}

// Each choice widget draws one frame per choice from a strip. The snapshot at each index must
// differ from index 0 in at least one pixel; only every second pixel in each direction is
// compared, to keep the loop short.
TEST_F (HarmonyWidgets, StripsHoldAFrameForEveryChoiceAtTheWidgetsHeight)
{
    auto editor = openEditor();
    for (const auto* name : { "harmonyModeSwitch_", "harmonyKeySelector_", "harmonyScaleSelector_" })
    {
        auto& selector = widget<PanelChoice> (*editor, name);
        // Drawn frame by frame: every choice's frame must differ from the first.
        auto snapshotOf = [&selector] (int index) {
            selector.setIndex (index);
            return selector.createComponentSnapshot (selector.getLocalBounds());
        };
        const auto first = snapshotOf (0);
        for (int i = 1; i < selector.getChoiceNames().size(); ++i)
        {
            const auto other = snapshotOf (i);
            bool differs = false;
            for (int y = 0; y < first.getHeight() && ! differs; y += 2)
                for (int x = 0; x < first.getWidth() && ! differs; x += 2)
                    differs = first.getPixelAt (x, y) != other.getPixelAt (x, y);
            EXPECT_TRUE (differs) << name << " choice " << i;
        }
    }
    const auto live = juce::ImageFileFormat::loadFrom (BinaryData::semitoneLive_png, (size_t) BinaryData::semitoneLive_pngSize);
    const auto settings = juce::ImageFileFormat::loadFrom (BinaryData::semitone_png, (size_t) BinaryData::semitone_pngSize);
    // The live semitone strip must be exactly twice the height of the settings strip, 98/49.
    EXPECT_EQ (live.getHeight(), 98 * settings.getHeight() / 49); // -48 .. +48 and the idle frame
}

// Each case sets the voices to -12, +4, +7 and +12, sets the mode, and plays a D (62) before
// opening and refreshing the editor. A live frame of -1 means the window shows its setting;
// otherwise the frame is 48 plus the interval sung. In Scale mode +4 becomes +3, giving 51. In
// MIDI mode 57 − 62 = −5 gives 43 and 66 − 62 = +4 gives 52, while voices 3 and 4 with no key show
// frame 97.
TEST_F (HarmonyWidgets, SemitoneWindowsShowWhatTheVoicesSingOutsideFixedMode)
{
    struct Case
    {
        const char* what;
        int mode;
        std::initializer_list<int> keys;
        std::array<int, 4> frames; // -1: the setting
    };
    // Settings -12, +4, +7, +12 over a D (62) in C major; in MIDI mode the
    // keys A3 (57) and F#4 (66) go to voices 1 and 2, lowest first.
    const Case cases[] = {
        { "fixed", 0, {}, { -1, -1, -1, -1 } },
        { "scale: F and A over D", 1, {}, { 48 - 12, 48 + 3, 48 + 7, 48 + 12 } },
        { "midi: two keys", 2, { 57, 66 }, { 48 - 5, 48 + 4, 97, 97 } },
    };
    for (const auto& c : cases)
    {
        setVoices ({ -12, 4, 7, 12 });
        choice (modeRow) = c.mode;
        play (62, c.keys);
        // The editor opens after the tone has played, so its first refresh reads what the voices
        // sang.
        auto editor = openEditor();
        editor->timerCallback();
        for (int v = 0; v < 4; ++v)
        {
            const auto name = "pitch" + juce::String (v + 1) + "SemiToneKnob_";
            EXPECT_EQ (widget<TavrikPitchSemiTone49Knob> (*editor, name.toRawUTF8()).currentLiveFrame(), c.frames[(size_t) v])
                << c.what << ", voice " << v + 1;
        }
    }
}

// In Scale mode over a D, voice 2's window shows the sung +3 (frame 51). Its tooltip names both
// the setting and the sung interval, and the step button's tooltip says it moves the setting.
TEST_F (HarmonyWidgets, AStepShowsTheSettingAndTheTooltipsNameBoth)
{
    setVoices ({ -12, 4, 7, 12 });
    choice (modeRow) = 1;
    play (62);
    auto editor = openEditor();
    auto& knob = widget<TavrikPitchSemiTone49Knob> (*editor, "pitch2SemiToneKnob_");
    EXPECT_EQ (knob.currentLiveFrame(), 48 + 3);

    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    EXPECT_EQ (knob.getTooltip(), "Pitch 2 semitones: set +4, sings +3 now" + dash + "drag, or type the setting");
    EXPECT_EQ (widget<juce::Button> (*editor, "pitch2IncButton_").getTooltip(), "Pitch 2: its setting one semitone up" + dash + "click");

    // The step changes the setting, and the window shows where it went.
    click (widget<juce::Button> (*editor, "pitch2IncButton_"));
    // One step up from the +4 setting, index 28, gives index 29, +5.
    EXPECT_EQ (choice (9).getIndex(), 24 + 5);
    editor->timerCallback();
    // After the refresh the live frame is -1 and the knob shows setting frame 29.
    EXPECT_EQ (knob.currentLiveFrame(), -1);
    EXPECT_EQ (knob.currentFrame(), 24 + 5);

    // Back in Fixed mode the window and the tooltips are as they always were.
    auto& mode = widget<TavrikSegmentSwitch> (*editor, "harmonyModeSwitch_");
    // x = 10 lands on the first segment, FIXED.
    mode.mouseDown (mouseAt (mode, 10.0f));
    editor->timerCallback();
    EXPECT_EQ (choice (modeRow).getIndex(), 0);
    EXPECT_EQ (knob.getTooltip(), "Pitch 2 semitones: +5" + dash + "drag, or type a value");
    EXPECT_EQ (widget<juce::Button> (*editor, "pitch2IncButton_").getTooltip(), "Pitch 2: one semitone up" + dash + "click");
}

//==============================================================================
// Settings view, look and feel, lifetime

class EditorLifetime : public EditorFixture
{
};

// toggleSettingsView flips processor.editorView and the settings panel's visibility together. An
// editor reopened on the same processor starts with the panel as it was left, and a second toggle
// hides it again.
TEST_F (EditorLifetime, TheGearFlipsTheSettingsViewAndTheProcessorRemembersIt)
{
    {
        auto editor = openEditor();
        ASSERT_NE (editor->getSettingsPanel(), nullptr);
        EXPECT_FALSE (editor->getSettingsPanel()->isVisible());

        editor->toggleSettingsView();
        EXPECT_TRUE (processor.editorView);
        EXPECT_TRUE (editor->getSettingsPanel()->isVisible());
    }
    {
        auto reopened = openEditor();
        EXPECT_TRUE (reopened->getSettingsPanel()->isVisible());
        reopened->toggleSettingsView();
        EXPECT_FALSE (processor.editorView);
        EXPECT_FALSE (reopened->getSettingsPanel()->isVisible());
    }
}

// At 1300 pixels the top bar keeps its 650 × 30 bounds and covers 1300 × 60 of the window, so it
// is scaled by two like the panel. The settings panel starts at y = 29, one pixel above the bar's
// bottom edge.
TEST_F (EditorLifetime, TopBarAndPanelFollowTheScale)
{
    auto editor = openEditor();
    editor->setSize (1300, 1300);
    auto* topBar = editor->getTopBar();
    ASSERT_NE (topBar, nullptr);
    EXPECT_EQ (topBar->getBounds(), juce::Rectangle<int> (0, 0, 650, 30));
    EXPECT_EQ (editor->getLocalArea (topBar, topBar->getLocalBounds()), juce::Rectangle<int> (0, 0, 1300, 60));
    EXPECT_EQ (editor->getSettingsPanel()->getBounds(), juce::Rectangle<int> (0, 29, 650, 71));
    // The bar stays in front of the panel and the settings panel.
    EXPECT_GT (editor->getIndexOfChildComponent (topBar), editor->getIndexOfChildComponent (&editor->getEffectContainer()));
    EXPECT_GT (editor->getIndexOfChildComponent (topBar), editor->getIndexOfChildComponent (editor->getSettingsPanel()));
}

// While an editor is open the default look and feel is the editor's LNFTopPopup. Once the editor
// is destroyed, the default must no longer be of that type.
TEST_F (EditorLifetime, ItsLookAndFeelIsTheDefaultOnlyWhileItIsOpen)
{
    {
        auto editor = openEditor();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor->getLookAndFeel());
        EXPECT_NE (dynamic_cast<VexilorPolyvoxeterAudioProcessorEditor::LNFTopPopup*> (&editor->getLookAndFeel()), nullptr);
    }
    EXPECT_EQ (dynamic_cast<VexilorPolyvoxeterAudioProcessorEditor::LNFTopPopup*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// A component enters the modal state, as a menu would; setSize must leave no component modal.
TEST_F (EditorLifetime, ResizingEndsAnOpenMenu)
{
    auto editor = openEditor();
    juce::Component modal;
    modal.enterModalState (false);
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), &modal);
    editor->setSize (700, 700);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

} // namespace

//==============================================================================
// Room to press

class PressRoom : public EditorFixture
{
protected:
    // Everything a user presses or drags, wherever it lies in the window.
    static void collectControls (juce::Component& parent, std::vector<juce::Component*>& controls)
    {
        // Walks the tree depth first and skips hidden branches. A Button, Slider, ComboBox or
        // PanelChoice is taken as a control and its own children are not searched; every other
        // component is searched through.
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr
                || dynamic_cast<juce::ComboBox*> (child) != nullptr || dynamic_cast<PanelChoice*> (child) != nullptr)
                controls.push_back (child);
            else
                collectControls (*child, controls);
        }
    }

    // The control a press at this window point reaches.
    static juce::Component* pressed (Editor& editor, juce::Point<int> point)
    {
        // getComponentAt finds the frontmost component at the window point. A TouchArea answers
        // for its control. Otherwise the hit's nearest ancestor below the editor that is a control
        // is returned, and failing that the hit itself, which may be the editor or null.
        auto* hit = editor.getComponentAt (point);
        if (auto* area = dynamic_cast<TouchArea*> (hit))
            return &area->getControl();
        for (auto* c = hit; c != nullptr && c != &editor; c = c->getParentComponent())
            if (dynamic_cast<juce::Button*> (c) != nullptr || dynamic_cast<juce::Slider*> (c) != nullptr
                || dynamic_cast<juce::ComboBox*> (c) != nullptr || dynamic_cast<PanelChoice*> (c) != nullptr)
                return c;
        return hit;
    }

    // The largest square around the control's face, in window pixels, in
    // which every point presses it.
    static int largestSquare (Editor& editor, juce::Component& control)
    {
        // Sides grow from 1 to 24. For each side, every top-left corner from side pixels above and
        // left of the face to its bottom-right edge is tried, so a square may lie partly or wholly
        // outside the face as long as every point in it reaches the control. A square of side n
        // contains one of side n − 1, so the first failing side ends the search, and the result is
        // at most 24.
        const auto face = editor.getLocalArea (&control, control.getLocalBounds());
        int best = 0;
        for (int side = 1; side <= 24; ++side)
        {
            bool found = false;
            for (int y0 = face.getY() - side; y0 <= face.getBottom() && ! found; ++y0)
                for (int x0 = face.getX() - side; x0 <= face.getRight() && ! found; ++x0)
                {
                    bool all = true;
                    for (int y = y0; y < y0 + side && all; ++y)
                        for (int x = x0; x < x0 + side && all; ++x)
                            all = pressed (editor, { x, y }) == &control;
                    found = all;
                }
            if (! found)
                break;
            best = side;
        }
        return best;
    }
};

// For each size the editor opens with the settings view on, so the settings panel's controls are
// counted too, and more than 40 visible controls must be found. Each control's face centre must
// press that control. Somewhere around it there must be a square at least 16 window pixels wide in
// which every point presses it.
TEST_F (PressRoom, EveryControlHasASixteenPixelSquareToPressAtEverySize)
{
    // 460, 650 and 1300 are the minimum, base and maximum window sizes.
    for (const int size : { 460, 650, 1300 })
    {
        processor.editorView = true;
        auto editor = openEditor();
        editor->setSize (size, size);
        editor->setVisible (true); // as a host shows it: hidden components take no presses
        std::vector<juce::Component*> controls;
        collectControls (*editor, controls);
        ASSERT_GT (controls.size(), 40u);
        for (auto* control : controls)
        {
            // The wider places to press never take a press from another control's face.
            const auto face = editor->getLocalArea (control, control->getLocalBounds());
            EXPECT_EQ (pressed (*editor, face.getCentre()), control) << size << " px: " << control->getName() << " " << face.toString();
            EXPECT_GE (largestSquare (*editor, *control), 16)
                << size << " px: " << control->getName() << " " << face.toString();
        }
    }
}

// Each case resets every row to its default and the two semitone rows to 0.5, index 24. It then
// presses, drags and releases on the TouchArea that owns a margin point. Expected values: one step
// up is 25/48, one step down 23/48, a slide-off leaves 0.5, and MIDI is index 2 of 3, normalised
// to 2/2 = 1.0.
TEST_F (PressRoom, APressInTheMarginReachesTheControlItsAreaBelongsTo)
{
    auto editor = openEditor();
    auto& container = editor->getEffectContainer();
    // Finds the panel's TouchArea child whose control is the given one. It throws if there is
    // none, which fails the test.
    auto areaOf = [&container] (const juce::Component& control) -> TouchArea& {
        for (auto* child : container.getChildren())
            if (auto* area = dynamic_cast<TouchArea*> (child); area != nullptr && &area->getControl() == &control)
                return *area;
        throw std::runtime_error ("no touch area");
    };
    // Converts a panel point into the area's coordinates and builds an event there, with the area
    // as both event and origin component.
    auto at = [] (TouchArea& area, juce::Point<int> panelPoint, juce::ModifierKeys mods) {
        const auto position = area.getLocalPoint (area.getParentComponent(), panelPoint).toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &area, &area, now, position, now, 1, false);
    };

    struct Case
    {
        const char* control;
        juce::Point<int> press, release; // panel pixels, outside the control's own bounds
        int row;
        float expected; // the row's value afterwards, from 0
    };
    const Case cases[] = {
        // Below and right of voice 1's step-up button: one semitone up.
        { "pitch1IncButton_", { 360, 904 }, { 360, 904 }, 6, 25.0f / 48.0f },
        // Left of the step-down button, in the gap between the voices.
        { "pitch2DecButton_", { 380, 870 }, { 380, 870 }, 9, 23.0f / 48.0f },
        // Inside the upper switch's bounds but off its face: the middle
        // switch turns off (it is on by default), the upper one stays.
        { "detuneP1P2InButton_", { 725, 720 }, { 725, 720 }, 17, 0.0f },
        // A press that slides off the area before release does nothing.
        { "pitch1IncButton_", { 360, 904 }, { 360, 940 }, 6, 0.5f },
        // Below the mode switch's keys, under its third key: MIDI.
        { "harmonyModeSwitch_", { 470, 998 }, { 470, 998 }, 31, 1.0f },
    };
    for (const auto& c : cases)
    {
        // setValueNotifyingHost takes normalised values, so each row goes back to its
        // getDefaultValue. timerCallback then brings the widgets in line with the reset rows.
        for (int row = 0; row < processor.getParameters().size(); ++row)
            parameter (row).setValueNotifyingHost (parameter (row).getDefaultValue());
        for (const int semitoneRow : { 6, 9 })
            parameter (semitoneRow).setValueNotifyingHost (0.5f); // 0 semitones
        editor->timerCallback();
        auto& control = *editor->findWidget (c.control);
        ASSERT_FALSE (control.getBounds().contains (c.press)) << c.control;
        auto& area = areaOf (control);
        // Both asserts check the case itself: the press point must lie in the margin, and the
        // panel must give it to that control's area.
        ASSERT_EQ (container.getComponentAt (c.press), &area) << c.control;

        area.mouseDown (at (area, c.press, juce::ModifierKeys::leftButtonModifier));
        // The drag moves to the release point; in the slide-off case this point lies off the area,
        // so the release must change nothing.
        area.mouseDrag (at (area, c.release, juce::ModifierKeys::leftButtonModifier));
        area.mouseUp (at (area, c.release, juce::ModifierKeys()));
        // Pending messages are delivered before the check, so a result that arrives by message is
        // still counted.
        deliverPendingMessages();
        EXPECT_NEAR (parameter (c.row).getValue(), c.expected, 1.0e-6) << c.control;
    }

    // Drags and the wheel reach a SEMITONES window from the margin above the
    // step buttons.
    parameter (6).setValueNotifyingHost (0.5f);
    editor->timerCallback();
    auto& knob = widget<juce::Slider> (*editor, "pitch1SemiToneKnob_");
    auto& area = areaOf (knob);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    // One wheel notch on the margin above the step buttons moves row 6 one index, from 24 to 25.
    area.mouseWheelMove (at (area, { 300, 860 }, juce::ModifierKeys()), wheel);
    EXPECT_NEAR (parameter (6).getValue(), 25.0f / 48.0f, 1.0e-6);
    area.mouseDown (at (area, { 300, 860 }, juce::ModifierKeys::leftButtonModifier));
    area.mouseDrag (at (area, { 300, 860 - 60 }, juce::ModifierKeys::leftButtonModifier));
    area.mouseUp (at (area, { 300, 860 - 60 }, juce::ModifierKeys()));
    // A 60-pixel upward drag from the same point must raise row 6 past 25.5/48, that is, to index
    // 26 or above.
    EXPECT_GT (parameter (6).getValue(), 25.5f / 48.0f);
}
