/*
 * Builds and shows the About box. Animation::Strip plays a vertical image strip frame by frame and
 * opens a link when clicked, and ScrollingString scrolls a list of lines on a timer. Content lays
 * out and paints the title, version, legal and format-credit lines from metrics scaled by the
 * editor's scale, and places those two animated children in the resulting areas. show() wraps a
 * Content in a borderless DialogWindow centred on the editor and makes it modal. A click on the
 * content, a click outside the window while it is modal, or Escape all end the modal state.
 */
#include "AboutDialog.h"

#include "Desktop.h"
#include "LookAndFeel.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <BinaryData.h>

namespace Tavrik
{
namespace Animation
{
    // frameHeight is kept at least 1 so the frame count never divides by zero. The count is
    // rounded down, so a partial frame at the bottom of the image is never shown. For example, a
    // 2400 px image with 240 px frames gives 10 frames.
    Strip::Strip (juce::Image strip, int height)
        : image (std::move (strip)),
          frameWidth (image.getWidth()),
          frameHeight (juce::jmax (1, height)),
          sequence (image.getHeight() / frameHeight)
    {
        // The click action is held in openUrl. By default it hands the address to the system
        // browser.
        openUrl = [] (const juce::URL& address) { address.launchInDefaultBrowser(); };
        startTimerHz (Vexilor::Layout::StripSequence::framesPerSecond);
    }

    void Strip::timerCallback()
    {
        // The sequence steps once per tick, and repaint() draws whichever frame it now points at.
        sequence.tick();
        repaint();
    }

    void Strip::paint (juce::Graphics& g)
    {
        if (! image.isValid())
            return;
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The source rectangle is the row of the current frame, stretched over the whole
        // component.
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, sequence.frame() * frameHeight, frameWidth, frameHeight);
    }

    void Strip::mouseDown (const juce::MouseEvent&)
    {
        // A click does nothing until a url has been set through setUrl().
        if (url.isNotEmpty() && openUrl)
            openUrl (juce::URL (url));
    }

    //==========================================================================
    ScrollingString::ScrollingString (const juce::StringArray& textLines) : lines (textLines)
    {
        startTimerHz (12);
    }

    void ScrollingString::setScale (float newScale)
    {
        scale = newScale;
        font.setHeight (16.0f * scale);
        // The scroll length is the line count times the font height, rounded. For example, 14
        // lines at scale 1.5 use a 24 px font, giving 336 px in total.
        position.setTotalHeight (juce::roundToInt ((float) lines.size() * font.getHeight()));
    }

    void ScrollingString::timerCallback()
    {
        // The visible height goes into each tick, so the scroll depends on the current bounds.
        position.tick (getHeight());
        repaint();
    }

    void ScrollingString::paint (juce::Graphics& g)
    {
        g.setFont (font);
        g.setColour (juce::Colours::white.darker (0.1f));
        auto y = position.offset();
        auto rest = position.getTotalHeight();
        for (const auto& line : lines)
        {
            // Each row is clipped to the part of the total height that remains. Together the rows
            // never cover more than the length that setScale() computed.
            const auto h = juce::jmin (rest, (int) font.getHeight());
            g.drawText (line, 0, y, getWidth(), h, juce::Justification::centred, true);
            y += h;
            rest -= h;
        }
    }
} // namespace Animation

//==============================================================================
namespace Vexilor::About
{
    // A function-local static: the list is built once, on the first call, and then shared.
    const juce::StringArray& Texts::creditNames()
    {
        static const juce::StringArray names { "Ilona Varkesz",  "Dorian Mbeki",   "Saskia Lindqvar", "Teodor Ruszkai",
                                               "Amaya Quiroste", "Henrik Valborg", "Nadia Ferracin",  "Oskar Tamminvel",
                                               "Lucia Brennholt", "Mateo Sandrovic", "Yara Okonkwel",  "Felix Arduenne",
                                               "Ines Kovalyeva", "Rune Haldorsk" };
        return names;
    }

    juce::StringArray Texts::formatCredits (bool showLibraryCredit)
    {
        // The library line is appended only when the caller asks for it, after the fixed format
        // lines.
        juce::StringArray credits { "VST by Steinberg Media Technologies, GmbH.", "AU by Apple Computer, Inc.",
                                    "AAX by Avid Technology, Inc." };
        if (showLibraryCredit)
            credits.add ("Real FFT by the Vexilor Polyvoxeter developers at Tavrik.");
        return credits;
    }

    Content::Content (float s, bool libraryCredit) : scale (s), showLibraryCredit (libraryCredit)
    {
        // The logo strip is cut into frames 240 px high.
        logo = std::make_unique<Animation::Strip> (juce::ImageCache::getFromMemory (BinaryData::aboutStrip_png, BinaryData::aboutStrip_pngSize), 240);
        logo->setUrl (Links::homePage);
        addAndMakeVisible (*logo);

        credits = std::make_unique<Animation::ScrollingString> (Texts::creditNames());
        credits->setFont (Fonts::font (Fonts::Face::regular, 16.0f));
        addAndMakeVisible (*credits);

        // setSize() below triggers resized(), which replaces these unscaled metrics and fills
        // areas before the first paint.
        metrics = baseMetrics;
        const auto size = Layout::aboutSize (scale);
        setSize (size.x, size.y);
    }

    Content::~Content() = default;

    void Content::resized()
    {
        // credits->setScale() runs after setBounds(), so the scroll length matches the font used
        // for this scale.
        metrics = baseMetrics.scaled (scale);
        areas = Layout::aboutAreas (getLocalBounds(), metrics);
        logo->setBounds (areas[Layout::logoArea]);
        credits->setBounds (areas[Layout::creditNamesArea]);
        credits->setScale (scale);
    }

    void Content::paint (juce::Graphics& g)
    {
        const juce::Colour orange (Palette::orange), grey (Palette::grey);
        const auto& m = metrics;

        const auto inset = m.frameInset;
        // The inset is capped at half of each side, so the frame rectangle never turns inside out
        // on a tiny component.
        const auto frame = getLocalBounds().toFloat().reduced (juce::jmin (inset, (float) getWidth() / 2.0f),
                                                               juce::jmin (inset, (float) getHeight() / 2.0f));
        g.setColour (orange);
        g.drawRect (frame, m.frameThickness);

        g.setFont (Fonts::font (Fonts::Face::bold, m.titleHeight));
        g.drawFittedText (juce::String ("Vexilor Polyvoxeter").toUpperCase(), areas[Layout::titleArea],
                          juce::Justification::centred, 1, 1.0f);

        // Version: the label, then the value in its box.
        auto version = areas[Layout::versionArea];
        // The version area is split from the top into a label row, a gap and the value box, each
        // capped at what is left.
        g.setFont (Fonts::font (Fonts::Face::regular, m.textHeight));
        g.setColour (grey);
        g.drawText ("Version :", version.removeFromTop (juce::jmin (version.getHeight(), (int) m.textHeight)),
                    juce::Justification::centredLeft, true);
        version.removeFromTop (juce::jmin (version.getHeight(), (int) m.gap));
        const auto box = version.removeFromTop (juce::jmin (version.getHeight(), (int) m.valueBoxHeight));
        g.setColour (juce::Colour (0x26a5a4a4));
        g.fillRoundedRectangle (box.toFloat(), m.valueBoxCorner);
        g.setFont (Fonts::font (Fonts::Face::semiBold, m.textHeight));
        g.setColour (juce::Colours::white);
        g.drawText (Texts::version, box, juce::Justification::centred, true);

        const auto smallRow = (int) m.smallTextHeight;
        auto legal = areas[Layout::legalArea];
        g.setFont (Fonts::font (Fonts::Face::regular, m.smallTextHeight));
        g.setColour (grey.darker (0.4f));
        g.drawText (juce::CharPointer_UTF8 (Texts::copyrightLine), legal.removeFromTop (smallRow), juce::Justification::centred, true);
        g.drawText (Texts::trademarkLine, legal.removeFromTop (smallRow), juce::Justification::centred, true);

        auto formats = areas[Layout::formatCreditArea];
        g.setColour (grey.brighter (0.2f));
        // Each format line takes its own small row from the top of the area.
        for (const auto& line : Texts::formatCredits (showLibraryCredit))
            g.drawText (line, formats.removeFromTop (smallRow), juce::Justification::centred, true);

        g.setFont (Fonts::font (Fonts::Face::regular, m.textHeight));
        g.setColour (grey);
        g.drawText ("Developed by :", areas[Layout::creditHeadingArea], juce::Justification::centred, true);
    }

    void Content::mouseDown (const juce::MouseEvent&)
    {
        // A click anywhere on the content dismisses the dialog.
        closeCurrentModal();
    }

    void closeCurrentModal()
    {
        // This ends whichever component is modal at the moment, and does nothing when none is.
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
    }

    //==========================================================================
    DialogWindow::DialogWindow (juce::DialogWindow::LaunchOptions& options)
        : juce::DialogWindow (options.dialogTitle, options.dialogBackgroundColour, options.escapeKeyTriggersCloseButton, true,
                              options.componentToCentreAround != nullptr
                                  ? juce::Component::getApproximateScaleFactorForComponent (options.componentToCentreAround)
                                  : 1.0f)
    {
        setUsingNativeTitleBar (options.useNativeTitleBar);
        // A zero height removes the title bar, leaving only the content.
        setTitleBarHeight (0);
        // Ownership follows the launch options: owned content is deleted together with the window.
        if (options.content.willDeleteObject())
            setContentOwned (options.content.release(), true);
        else
            setContentNonOwned (options.content.release(), true);
        centreAroundComponent (options.componentToCentreAround, getWidth(), getHeight());
        setResizable (options.resizable, options.useBottomRightCornerResizer);
    }

    void DialogWindow::closeButtonPressed()
    {
        // Escape: hiding a modal window ends its modal state, and it deletes itself.
        exitModalState (0);
        setVisible (false);
    }

    // Called when the user clicks outside the modal window, so such a click closes it as well.
    void DialogWindow::inputAttemptWhenModal()
    {
        closeCurrentModal();
    }

    void DialogWindow::show (VexilorPolyvoxeterAudioProcessorEditor& editor, bool showLibraryCredit)
    {
        // Falls back to scale 1 when the editor's processor is not of this type.
        auto* processor = dynamic_cast<VexilorPolyvoxeterAudioProcessor*> (editor.getAudioProcessor());
        const auto scale = processor != nullptr ? (float) processor->editorScale : 1.0f;

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = {};
        options.dialogBackgroundColour = juce::Colour (0xff000000);
        options.content.setOwned (new Content (scale, showLibraryCredit));
        options.componentToCentreAround = &editor;
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = false;
        options.resizable = false;
        options.useBottomRightCornerResizer = false;

        // No pointer is kept: enterModalState() is told to delete the window when its modal state
        // ends.
        auto* window = new DialogWindow (options);
        // Keeps the dialog above the editor window while it is open.
        window->setAlwaysOnTop (true);
        window->enterModalState (true, nullptr, true);
    }
} // namespace Vexilor::About
} // namespace Tavrik
