/*
 * Computes rectangles for the top bar, the preset list, the page buttons, the bar's wider touch
 * strips and the About window, and keeps two tick-driven counters for the About logo and credits.
 * barTouch calls presetListLayout on the bar's list, so the touch strips follow the arrows as they
 * are drawn. aboutAreas expects metrics that have already been through AboutMetrics::scaled.
 * StripSequence and ScrollPosition keep their state between calls and move one step each tick.
 */
#include "TopBarLayout.h"

#include <cmath>

namespace Tavrik::Vexilor::Layout
{
Bar barLayout (int width, int height)
{
    Bar bar;
    bar.logo = { 0, 0, Bar::buttonWidth, height };
    const juce::Rectangle<int> menuSlot (Bar::menuSlotX, 0, Bar::buttonWidth, height);
    // Inset 4 px on every side: at height 30 the menu is {104, 4, 22, 22}.
    bar.menu = menuSlot.reduced (Bar::menuInset);
    bar.gear = { width - Bar::buttonWidth, 0, Bar::buttonWidth, height };
    // The page's right part lies empty under the gear.
    bar.page = { width - Bar::pageWidth, 0, Bar::pageWidth, height };
    const auto listX = menuSlot.getRight();
    // Width runs toward the page and is held between 0 and the room right of the slot; at 650 × 30
    // the page starts at 523 and the menu ends at 126, so the list is 397 wide from x 130.
    const auto listWidth = juce::jlimit (0, juce::jmax (0, width - listX), bar.page.getX() - bar.menu.getRight());
    bar.list = { listX, 0, listWidth, height };
    return bar;
}

PresetList presetListLayout (juce::Rectangle<int> bounds)
{
    PresetList list;
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth();
    // 3 px off the top and bottom, never negative.
    const auto h = juce::jmax (0, bounds.getHeight() - 6);
    list.comboBox = { x, y + 3, w, h };
    constexpr int arrowWidth = 12, arrowsWidth = 30;
    // Below 30 px the arrows stay empty rectangles, which barTouch reads as no arrows.
    if (w >= arrowsWidth)
    {
        list.previous = { x + w - arrowsWidth, y + 3, arrowWidth, h };
        // The previous arrow ends where next begins, 18 px from the right end, and next leaves 6
        // px: at width 397 they start at 367 and 379.
        list.next = { x + w - 18, y + 3, arrowWidth, h };
    }
    return list;
}

Page pageLayout (int height)
{
    // In the page's own space: A 30 wide, copy 12, B 30, side by side from x 0.
    return { { 0, 0, 30, height }, { 30, 0, 12, height }, { 42, 0, 30, height } };
}

BarTouch barTouch (const Bar& bar)
{
    BarTouch touch;
    constexpr auto side = BarTouch::touchWidth;
    // A 24 px square centred on the menu.
    touch.menu = bar.menu.withSizeKeepingCentre (side + 1, side + 1);
    // Laid out at the origin, so the arrow x values are relative to the list.
    const auto arrows = presetListLayout ({ 0, 0, bar.list.getWidth(), bar.list.getHeight() });
    if (arrows.next.isEmpty())
        return touch;

    // The next arrow's strip begins 3 px left of it: that puts the previous
    // arrow's glyph in the strip before and B's letter in the last one.
    const auto first = bar.list.getX() + arrows.next.getX() - 3 - side;
    const juce::Rectangle<int> strip (first, 0, side, bar.list.getHeight());
    int i = 0;
    for (auto* target : { &touch.previous, &touch.next, &touch.a, &touch.copy, &touch.b })
        *target = strip.translated (side * i++, 0);
    return touch;
}

// At 650 × 1.4142 the product 919.23 gives 919.
int resizedDimension (int base, double factor)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return (int) std::nearbyint ((double) base * factor);
}

//==============================================================================
AboutMetrics AboutMetrics::scaled (float scale) const
{
    // Copies all ten fields, then multiplies each one; the object it is called on stays unscaled.
    AboutMetrics m = *this;
    for (auto* value : { &m.frameThickness, &m.frameInset, &m.margin, &m.logoMargin, &m.titleHeight, &m.textHeight,
                         &m.smallTextHeight, &m.gap, &m.valueBoxHeight, &m.valueBoxCorner })
        *value *= scale;
    return m;
}

juce::Point<int> aboutSize (float scale)
{
    return { (int) ((float) aboutWidth * scale), (int) ((float) aboutHeight * scale) };
}

std::array<juce::Rectangle<int>, numAboutAreas> aboutAreas (juce::Rectangle<int> bounds, const AboutMetrics& m)
{
    // Worked at 460 × 350 with unscaled metrics: the inner area is 412 × 302, each half is 151
    // tall, and the logo's left column is 182 wide.
    std::array<juce::Rectangle<int>, numAboutAreas> areas;
    const auto margin = (int) m.margin;
    const auto ax = bounds.getX() + margin, ay = bounds.getY() + margin;
    const auto aw = juce::jmax (0, bounds.getWidth() - 2 * margin);
    const auto ah = juce::jmax (0, bounds.getHeight() - 2 * margin);

    // The bottom band takes any odd pixel.
    const auto topH = ah / 2, bottomH = ah - topH;
    const auto leftW = juce::jmin (aw, (int) ((float) aw * 0.444f));
    const auto rx = ax + leftW, rw = aw - leftW;

    const auto side = juce::jmax (0, topH - 2 * (int) m.logoMargin);
    // A square 20 px smaller than the top half, centred in the left column: 131 px at (49, 34) in
    // the unscaled example.
    areas[logoArea] = { ax + (leftW - side) / 2, ay + (topH - side) / 2, side, side };

    auto y = ay;
    auto rest = topH;
    const auto titleH = juce::jmin (rest, (int) m.titleHeight);
    areas[titleArea] = { rx, y, rw, titleH };
    y += titleH;
    rest -= titleH;
    // A blank line between the title and the version.
    const auto emptyLine = juce::jmin (rest, (int) m.textHeight);
    y += emptyLine;
    rest -= emptyLine;
    const auto versionH = juce::jmin (rest, (int) (m.gap + m.textHeight + m.valueBoxHeight));
    areas[versionArea] = { rx, y, rw, versionH };

    const auto by = ay + topH;
    auto bandRest = bottomH;
    // The bottom band fills upward from its foot: legal lines, a gap, then the format credit, with
    // the heading taken from the top. Every height is cut to what the band still has.
    const auto legalH = juce::jmin (bandRest, (int) (2.0f * m.smallTextHeight));
    areas[legalArea] = { ax, by + bandRest - legalH, aw, legalH };
    bandRest -= legalH;
    bandRest -= juce::jmin (bandRest, (int) m.gap);
    const auto formatH = juce::jmin (bandRest, (int) (4.0f * m.smallTextHeight));
    areas[formatCreditArea] = { ax, by + bandRest - formatH, aw, formatH };
    bandRest -= formatH;

    const auto headingH = juce::jmin (bandRest, (int) m.textHeight);
    areas[creditHeadingArea] = { ax, by, aw, headingH };
    const auto gap = (int) m.gap;
    // Names sit two gaps below the heading and end two gaps above the format credit: 201 to 239 in
    // the example, against 249.
    areas[creditNamesArea] = { ax, by + headingH + 2 * gap, aw, juce::jmax (0, bandRest - headingH - 4 * gap) };
    return areas;
}

//==============================================================================
void StripSequence::tick()
{
    // Strips of fewer than three frames never move.
    if (numFrames < 3)
        return;

    if (! holding)
    {
        ++currentFrame;
        holdCounter = 0;
        // A forward run stops at the last frame and switches to holding.
        if (currentFrame >= numFrames - 1)
        {
            currentFrame = numFrames - 1;
            holding = true;
        }
        return;
    }

    // The counter stops at holdTicks, so once 216 ticks have passed, each further tick steps back
    // one frame.
    holdCounter = juce::jmin (holdCounter + 1, holdTicks);
    if (holdCounter < holdTicks)
        return;

    // Back at frame 1, forward play resumes with no hold.
    if (--currentFrame <= 1)
    {
        currentFrame = 1;
        holding = false;
    }
}

void ScrollPosition::tick (int viewHeight)
{
    // Moves up one pixel a tick until the text, totalHeight tall, is wholly above the view, then
    // restarts at viewHeight; with totalHeight 0 the first tick jumps straight to viewHeight.
    if (currentOffset > -totalHeight)
        --currentOffset;
    else
        currentOffset = viewHeight;
}
} // namespace Tavrik::Vexilor::Layout
