#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The arithmetic behind the top bar, the settings panel and the About
    window, kept apart from the components so it can be checked without one. */
namespace Tavrik::Vexilor::Layout
{
//==============================================================================
// Top bar, in the bar's own 650 × 30 space (the editor scales the whole bar).
struct Bar
{
    static constexpr int buttonWidth = 30;
    static constexpr int menuSlotX = 100;
    static constexpr int menuInset = 4;
    static constexpr int pageWidth = 127;

    juce::Rectangle<int> logo, menu, list, page, gear;
};
Bar barLayout (int width, int height);

struct PresetList
{
    juce::Rectangle<int> comboBox, previous, next;
};
/** The combo box with the two arrows drawn over its right end. */
PresetList presetListLayout (juce::Rectangle<int> bounds);

struct Page
{
    juce::Rectangle<int> a, copy, b;
};
Page pageLayout (int height);

/** Where a press finds the bar's narrow buttons, in the bar's space. The
    arrows and the copy button are 12 px wide, so at the smallest window
    (0.708 of the bar) they would be 8 pixels wide. Side by side and full
    height, touchWidth wide each (16 pixels there), these strips give
    previous, next, A, copy and B room to press while each still holds its
    own button's glyph. The menu gets a square of the same side round it.
    Empty while the list is too narrow to show the arrows. */
struct BarTouch
{
    static constexpr int touchWidth = 23;
    juce::Rectangle<int> menu, previous, next, a, copy, b;
};
BarTouch barTouch (const Bar&);

/** Editor size for the size menu's entries: the base size times 0.7071, 1,
    1.4142 or 2, to the nearest pixel with ties to even. */
int resizedDimension (int base, double factor);

//==============================================================================
// About window.
struct AboutMetrics
{
    float frameThickness = 4.0f;
    float frameInset = 10.0f;
    float margin = 24.0f;
    float logoMargin = 10.0f;
    float titleHeight = 24.0f;
    float textHeight = 16.0f;
    float smallTextHeight = 12.0f;
    float gap = 5.0f;
    float valueBoxHeight = 20.0f;
    float valueBoxCorner = 1.5f;

    AboutMetrics scaled (float scale) const;
};

enum AboutArea
{
    logoArea,
    titleArea,
    versionArea,
    legalArea,
    formatCreditArea,
    creditHeadingArea,
    creditNamesArea,
    numAboutAreas
};

constexpr int aboutWidth = 460, aboutHeight = 350;
/** The window's size at a scale, each product truncated. */
juce::Point<int> aboutSize (float scale);
std::array<juce::Rectangle<int>, numAboutAreas> aboutAreas (juce::Rectangle<int> bounds, const AboutMetrics& scaled);

//==============================================================================
/** The About logo's frames: forward from frame 1 to the last frame, a hold,
    back to frame 1, again. Frame 0 of the strip is never shown. */
class StripSequence
{
public:
    static constexpr int framesPerSecond = 24;
    static constexpr int holdSeconds = 9;
    static constexpr int holdTicks = holdSeconds * framesPerSecond;

    explicit StripSequence (int frameCount) : numFrames (frameCount) {}

    void tick();
    int frame() const { return numFrames > 1 ? currentFrame : 0; }
    bool isHolding() const { return holding; }

private:
    int numFrames;
    int currentFrame = 1;
    int holdCounter = 0;
    bool holding = false;
};

/** The credit names' vertical offset: up one pixel a tick, and in again from
    below once the text has left the top. */
class ScrollPosition
{
public:
    void setTotalHeight (int height) { totalHeight = height; }
    int getTotalHeight() const { return totalHeight; }
    void tick (int viewHeight);
    int offset() const { return currentOffset; }

private:
    int currentOffset = 0;
    int totalHeight = 0;
};
} // namespace Tavrik::Vexilor::Layout
