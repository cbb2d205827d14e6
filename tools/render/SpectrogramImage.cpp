/*
 * Draws the input and output spectrograms as two panels side by side, with a colour bar on the
 * right. Both panels share one logarithmic frequency axis, one time span and one colour scale.
 * drawPlot maps each pixel column to the nearest spectrogram column and each pixel row to a
 * frequency band. levelForRow turns that band into one level, and colourForLevel places the level
 * within a 90 dB range below the top value. drawPanel adds the title, tick labels, axis titles and
 * frame around each plot.
 */
#include "SpectrogramImage.h"

#include <cmath>

namespace
{
constexpr int plotWidth = spectrogramPlotWidth;
constexpr int plotHeight = 360;
constexpr int leftMargin = 78;     // frequency labels and the rotated axis title
constexpr int topMargin = 44;      // panel titles
constexpr int bottomMargin = 52;   // time labels and axis title
constexpr int panelGap = 86;       // the second panel's frequency labels
constexpr int colourBarSpace = 96;
constexpr double lowestFrequency = 30.0;
// Levels at or below topDecibels - 90 show black, and levels at or above topDecibels show the
// gradient's top colour.
constexpr float decibelSpan = 90.0f; // the dynamic range the colours show

const juce::Colour background { 0xff16161c };
const juce::Colour textColour { 0xffd8d8e0 };
const juce::Colour emptyPlot { 0xff050508 };

/** Black through blue, purple, red and yellow to white: loudness reads as brightness. */
juce::Colour colourForLevel (float fraction)
{
    // Built once on first use, then reused for every pixel.
    static const juce::ColourGradient gradient = []
    {
        juce::ColourGradient g (juce::Colour (0xff000000), 0.0f, 0.0f, juce::Colour (0xfffffbe6), 1.0f, 0.0f, false);
        g.addColour (0.20, juce::Colour (0xff1a0f5c));
        g.addColour (0.42, juce::Colour (0xff7a1d86));
        g.addColour (0.64, juce::Colour (0xffd9462e));
        g.addColour (0.84, juce::Colour (0xfff7c443));
        return g;
    }();
    return gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) fraction));
}

/** The frequency axis: logarithmic from lowestFrequency to the top of the band. */
struct FrequencyAxis
{
    double lowest, highest;

    double frequencyAt (double yFromTop) const
    {
        // Row 0 is the highest frequency and row plotHeight the lowest. From 30 Hz to 20 kHz, y =
        // 180 gives 30 * sqrt(666.7), about 775 Hz.
        return lowest * std::pow (highest / lowest, 1.0 - yFromTop / plotHeight);
    }

    double yFor (double frequency) const
    {
        // The inverse of frequencyAt; frequency must be positive for the logarithm.
        return (1.0 - std::log (frequency / lowest) / std::log (highest / lowest)) * plotHeight;
    }
};

/** The level a pixel row shows: interpolated where bins are wider than the
    row, the loudest bin where the row spans several. */
float levelForRow (const Spectrogram& spectrogram, int column, double lowBin, double highBin)
{
    const int lastBin = spectrogram.numBins() - 1;
    // For a band narrower than one bin, the centre's fractional bin index is interpolated between
    // its two neighbours. It is clamped so below + 1 never passes the last bin: bin 10.3 takes 0.7
    // of bin 10 and 0.3 of bin 11.
    if (highBin - lowBin < 1.0)
    {
        const double bin = juce::jlimit (0.0, (double) lastBin, 0.5 * (lowBin + highBin));
        const int below = juce::jmin ((int) bin, lastBin - 1);
        const float fraction = (float) (bin - below);
        return spectrogram.level (column, below) * (1.0f - fraction) + spectrogram.level (column, below + 1) * fraction;
    }

    // A band one bin or wider always holds a whole bin index, so -1000 remains only when the band
    // lies past the last bin.
    float loudest = -1000.0f;
    for (int bin = juce::jmax (0, (int) std::ceil (lowBin)); bin <= juce::jmin (lastBin, (int) highBin); ++bin)
        loudest = juce::jmax (loudest, spectrogram.level (column, bin));
    return loudest;
}

juce::Image drawPlot (const Spectrogram& spectrogram, const FrequencyAxis& axis, double spanSeconds, float topDecibels)
{
    juce::Image plot (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Image::BitmapData pixels (plot, juce::Image::BitmapData::writeOnly);
    const double binsPerHertz = spectrogram.fftSize / spectrogram.sampleRate;

    for (int x = 0; x < plotWidth; ++x)
    {
        // Each pixel column takes the time at its centre. When spanSeconds is longer than this
        // spectrogram, the later pixels have no column and get emptyPlot.
        const double seconds = (x + 0.5) / plotWidth * spanSeconds;
        const int column = (int) std::lround (seconds / spectrogram.secondsPerColumn());

        for (int y = 0; y < plotHeight; ++y)
        {
            if (column >= spectrogram.numColumns)
            {
                pixels.setPixelColour (x, y, emptyPlot);
                continue;
            }
            // The row's band runs from the frequency at its lower edge (y + 1) to that at its
            // upper edge (y), as fractional bin indices.
            const float level = levelForRow (spectrogram, column, axis.frequencyAt (y + 1) * binsPerHertz,
                                             axis.frequencyAt (y) * binsPerHertz);
            // With topDecibels 0, a level of -45 dB maps to (-45 + 90) / 90 = 0.5, the middle of
            // the gradient.
            pixels.setPixelColour (x, y, colourForLevel ((level - (topDecibels - decibelSpan)) / decibelSpan));
        }
    }
    return plot;
}

juce::String frequencyLabel (double hertz)
{
    // From 1 kHz up, the label is rounded to whole kilohertz: 2000 gives "2k".
    return hertz >= 1000.0 ? juce::String (hertz / 1000.0, 0) + "k" : juce::String ((int) hertz);
}

/** A round tick spacing that puts between 4 and 10 ticks on the span. */
double timeTickStep (double spanSeconds)
{
    // Returns the first step giving at most 10 ticks: a 7 s span skips 0.1, 0.2 and 0.5 (70, 35
    // and 14 ticks) and takes 1.0.
    for (double step : { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1200.0 })
        if (spanSeconds / step <= 10.0)
            return step;
    return 3600.0;
}

void drawRotatedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    juce::Graphics::ScopedSaveState state (g);
    const auto centre = area.getCentre().toFloat();
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
    // After the quarter turn, the text's box has width and height swapped, so the text lies along
    // the tall, narrow area.
    g.drawText (text, area.withSizeKeepingCentre (area.getHeight(), area.getWidth()), juce::Justification::centred);
}

void drawPanel (juce::Graphics& g, const SpectrogramPanel& panel, int left, const FrequencyAxis& axis,
                double spanSeconds, float topDecibels)
{
    const juce::Rectangle<int> plotArea (left, topMargin, plotWidth, plotHeight);
    g.setOpacity (1.0f); // images take the current colour's opacity
    g.drawImageAt (drawPlot (panel.spectrogram, axis, spanSeconds, topDecibels), plotArea.getX(), plotArea.getY());

    g.setColour (textColour);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText (panel.title, plotArea.getX(), 8, plotWidth, topMargin - 14, juce::Justification::centredLeft, 1);

    g.setFont (juce::Font (12.5f));
    // Frequency ticks with faint guide lines: a voice an octave up sits one guide further.
    for (double hertz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        if (hertz < axis.lowest || hertz > axis.highest)
            continue;
        const int y = plotArea.getY() + juce::roundToInt (axis.yFor (hertz));
        g.setColour (juce::Colours::white.withAlpha (0.13f));
        g.drawHorizontalLine (y, (float) plotArea.getX(), (float) plotArea.getRight());
        g.setColour (textColour);
        g.drawHorizontalLine (y, (float) plotArea.getX() - 5.0f, (float) plotArea.getX());
        g.drawText (frequencyLabel (hertz), plotArea.getX() - 46, y - 8, 38, 16, juce::Justification::centredRight);
    }

    const double step = timeTickStep (spanSeconds);
    // The tiny tolerance keeps the last tick when repeated addition lands just past the span.
    // Steps below one second get one decimal in their labels.
    for (double seconds = 0.0; seconds <= spanSeconds + 1.0e-9; seconds += step)
    {
        const int x = plotArea.getX() + juce::roundToInt (seconds / spanSeconds * plotWidth);
        g.drawVerticalLine (x, (float) plotArea.getBottom(), (float) plotArea.getBottom() + 5.0f);
        g.drawText (juce::String (seconds, step < 1.0 ? 1 : 0), x - 30, plotArea.getBottom() + 6, 60, 16,
                    juce::Justification::centred);
    }

    g.drawText ("Time (s)", plotArea.getX(), plotArea.getBottom() + 26, plotWidth, 18, juce::Justification::centred);
    drawRotatedText (g, "Frequency (Hz)", { plotArea.getX() - 76, plotArea.getY(), 22, plotHeight });

    g.setColour (textColour.withAlpha (0.5f));
    g.drawRect (plotArea.expanded (1));
}

void drawColourBar (juce::Graphics& g, int left, float topDecibels)
{
    const juce::Rectangle<int> bar (left, topMargin, 16, plotHeight);
    for (int y = 0; y < bar.getHeight(); ++y)
    {
        g.setColour (colourForLevel (1.0f - (float) y / (float) (bar.getHeight() - 1)));
        g.drawHorizontalLine (bar.getY() + y, (float) bar.getX(), (float) bar.getRight());
    }

    g.setColour (textColour);
    g.setFont (juce::Font (12.5f));
    // Labels every 15 dB from the top down to 90 dB below it, seven in all. The 0.01 keeps the
    // last one despite float rounding: with top 0, the labels run 0, -15 … -90.
    for (float decibels = topDecibels; decibels >= topDecibels - decibelSpan - 0.01f; decibels -= 15.0f)
    {
        // The top label sits on the bar's first row and the lowest on its last row, matching the
        // gradient drawn above.
        const int y = bar.getY() + juce::roundToInt ((topDecibels - decibels) / decibelSpan * (float) (plotHeight - 1));
        g.drawText (juce::String ((int) decibels), bar.getRight() + 4, y - 8, 40, 16, juce::Justification::centredLeft);
    }
    g.drawText ("dBFS", bar.getX() - 4, bar.getBottom() + 6, 48, 16, juce::Justification::centredLeft);
}
} // namespace

juce::Image drawSpectrogramComparison (const SpectrogramPanel& input, const SpectrogramPanel& output)
{
    const int width = leftMargin + plotWidth + panelGap + plotWidth + colourBarSpace;
    const int height = topMargin + plotHeight + bottomMargin;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    // The lower of the two sample rates sets the Nyquist limit, and the axis never goes above 20
    // kHz.
    const double nyquist = 0.5 * juce::jmin (input.spectrogram.sampleRate, output.spectrogram.sampleRate);
    const FrequencyAxis axis { lowestFrequency, juce::jmin (20000.0, nyquist) };
    // Both panels span the longer duration, so the shorter one ends in emptyPlot. The 0.001 floor
    // keeps the time mappings from dividing by zero.
    const double spanSeconds = juce::jmax (input.spectrogram.durationSeconds(), output.spectrogram.durationSeconds(), 0.001);

    // The colour scale follows the louder picture, in whole 10 dB steps.
    const float loudest = juce::jmax (input.spectrogram.loudestLevel(), output.spectrogram.loudestLevel());
    // A loudest level of -3.2 dB gives a top of 0, and 5 dB gives 10. A silent pair (-200) is held
    // at -60.
    const float topDecibels = juce::jlimit (-60.0f, 20.0f, 10.0f * std::ceil (loudest / 10.0f));

    drawPanel (g, input, leftMargin, axis, spanSeconds, topDecibels);
    drawPanel (g, output, leftMargin + plotWidth + panelGap, axis, spanSeconds, topDecibels);
    // The bar sits 22 pixels into the space after the second panel.
    drawColourBar (g, leftMargin + 2 * plotWidth + panelGap + 22, topDecibels);
    return image;
}
