/*
 * Checks each image and font embedded in BinaryData against what the widgets rely on. Every image
 * must decode at its listed width, with a height equal to frame height times frame count, and with
 * an alpha channel where the table asks for one. Pixel samples then check that each about-strip
 * frame has a transparent top-left corner and that the background is opaque. The four embedded
 * fonts must load as a single family with four different styles.
 */
#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
// size is the byte count of the embedded data. A strip's total height is frameHeight times frames:
// largeKnob, for example, must be 84 × 101 = 8484 pixels tall.
struct ImageFacts
{
    const char* name;
    const char* data;
    int size;
    int width, frameHeight, frames;
    bool needsAlpha;
};

// Each widget draws frame k from (0, k * frameHeight): a strip of the wrong
// height shifts every frame after the first.
const ImageFacts images[] = {
    { "background", BinaryData::background_png, BinaryData::background_pngSize, 1300, 1300, 1, false },
    { "onSwitch", BinaryData::onSwitch_png, BinaryData::onSwitch_pngSize, 118, 179, 4, false },
    { "inputSwitch", BinaryData::inputSwitch_png, BinaryData::inputSwitch_pngSize, 33, 34, 4, false },
    { "largeKnob", BinaryData::largeKnob_png, BinaryData::largeKnob_pngSize, 74, 84, 101, false },
    { "semitone", BinaryData::semitone_png, BinaryData::semitone_pngSize, 42, 32, 49, false },
    { "decrement", BinaryData::decrement_png, BinaryData::decrement_pngSize, 32, 32, 2, false },
    { "increment", BinaryData::increment_png, BinaryData::increment_pngSize, 32, 32, 2, false },
    { "sliderThumb", BinaryData::sliderThumb_png, BinaryData::sliderThumb_pngSize, 78, 58, 1, false },
    { "aboutStrip", BinaryData::aboutStrip_png, BinaryData::aboutStrip_pngSize, 240, 240, 37, true },
};

TEST (Assets, EveryImageDecodesAtItsSizeAndFrameCount)
{
    for (const auto& facts : images)
    {
        SCOPED_TRACE (facts.name);
        const auto image = juce::ImageFileFormat::loadFrom (facts.data, (size_t) facts.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), facts.width);
        EXPECT_EQ (image.getHeight(), facts.frameHeight * facts.frames);
        EXPECT_EQ (image.getHeight() % facts.frameHeight, 0);
        // Only aboutStrip requires an alpha channel; the other images are not checked for it
        // either way.
        if (facts.needsAlpha)
            EXPECT_TRUE (image.hasAlphaChannel());
    }
}

// The about strip's logo sits on the dialog's black: its corners are clear.
TEST (Assets, AboutStripFramesHaveClearCorners)
{
    const auto strip = juce::ImageFileFormat::loadFrom (BinaryData::aboutStrip_png, BinaryData::aboutStrip_pngSize);
    ASSERT_TRUE (strip.isValid());
    // The 37 frames of 240 pixels match the aboutStrip row of the table. Each sample is the
    // top-left pixel of one frame.
    for (int frame = 0; frame < 37; ++frame)
        EXPECT_EQ (strip.getPixelAt (0, frame * 240).getAlpha(), 0) << "frame " << frame;
}

// The background is drawn opaque behind every widget.
TEST (Assets, BackgroundIsOpaque)
{
    const auto background = juce::ImageFileFormat::loadFrom (BinaryData::background_png, BinaryData::background_pngSize);
    ASSERT_TRUE (background.isValid());
    // On the 1300 × 1300 background, a 50-pixel step samples 26 × 26 = 676 points, and ASSERT
    // stops at the first point that is not opaque.
    for (int y = 0; y < background.getHeight(); y += 50)
        for (int x = 0; x < background.getWidth(); x += 50)
            ASSERT_EQ (background.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
}

TEST (Assets, EmbeddedFontsAreTheFourOpenSansFaces)
{
    struct FontFacts
    {
        const char* data;
        int size;
        const char* style;
    };
    const FontFacts fonts[] = {
        { BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize, "Regular" },
        { BinaryData::OpenSansMedium_ttf, BinaryData::OpenSansMedium_ttfSize, "Medium" },
        { BinaryData::OpenSansSemiBold_ttf, BinaryData::OpenSansSemiBold_ttfSize, "SemiBold" },
        { BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize, "Bold" },
    };
    for (const auto& facts : fonts)
    {
        SCOPED_TRACE (facts.style);
        // The typeface is built straight from the embedded bytes, and a null result means the data
        // did not load as a font.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (facts.data, (size_t) facts.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_EQ (typeface->getStyle(), facts.style);
    }
}
} // namespace
