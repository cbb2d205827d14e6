#pragma once

#include "TopBarLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VexilorPolyvoxeterAudioProcessorEditor;

namespace Tavrik
{
namespace Animation
{
    /** A filmstrip played forward, held on its last frame, played back. */
    class Strip : public juce::Component, private juce::Timer
    {
    public:
        Strip (juce::Image image, int frameHeight);

        void setUrl (const juce::String& address) { url = address; }
        const juce::String& getUrl() const { return url; }
        /** Opens the link; the browser by default, replaced by tests. */
        std::function<void (const juce::URL&)> openUrl;

        int getCurrentFrame() const { return sequence.frame(); }
        void advance() { timerCallback(); }

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        void timerCallback() override;

        juce::Image image;
        int frameWidth, frameHeight;
        Vexilor::Layout::StripSequence sequence;
        juce::String url;
    };

    /** Lines of text scrolling up and wrapping round. */
    class ScrollingString : public juce::Component, private juce::Timer
    {
    public:
        explicit ScrollingString (const juce::StringArray& lines);

        void setFont (const juce::Font& newFont) { font = newFont; }
        void setScale (float scale);

        int getOffset() const { return position.offset(); }
        int getTotalHeight() const { return position.getTotalHeight(); }
        void advance() { timerCallback(); }

        void paint (juce::Graphics&) override;
        // Takes clicks without acting on them, so that they do not close the window.
        void mouseDown (const juce::MouseEvent&) override {}

    private:
        void timerCallback() override;

        const juce::StringArray& lines;
        juce::Font font;
        float scale = 1.0f;
        Vexilor::Layout::ScrollPosition position;
    };
} // namespace Animation

namespace Vexilor::About
{
    /** The product's own texts. */
    struct Texts
    {
        static const juce::StringArray& creditNames();
        static juce::StringArray formatCredits (bool showLibraryCredit);
        static constexpr const char* version = "1.0.1";
        static constexpr const char* copyrightLine = "\xc2\xa9 2026 Tavrik. Free software under the GNU GPL, version 3 or later.";
        static constexpr const char* trademarkLine = "Vexilor Polyvoxeter and the Tavrik mark are trademarks of Tavrik.";
    };

    class Content : public juce::Component
    {
    public:
        Content (float scale, bool showLibraryCredit);
        ~Content() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        /** A click on the background (or, through the window, outside it) closes. */
        void mouseDown (const juce::MouseEvent&) override;

        const std::array<juce::Rectangle<int>, Layout::numAboutAreas>& getAreas() const { return areas; }
        const Layout::AboutMetrics& getMetrics() const { return metrics; }
        Animation::Strip& getLogo() { return *logo; }
        Animation::ScrollingString& getCredits() { return *credits; }

    private:
        float scale;
        bool showLibraryCredit;
        Layout::AboutMetrics baseMetrics, metrics;
        std::array<juce::Rectangle<int>, Layout::numAboutAreas> areas;
        std::unique_ptr<Animation::Strip> logo;
        std::unique_ptr<Animation::ScrollingString> credits;
    };

    /** The modal window around the content. */
    class DialogWindow : public juce::DialogWindow
    {
    public:
        explicit DialogWindow (juce::DialogWindow::LaunchOptions& options);

        /** Opens the About window over the editor, modal, and returns at once. */
        static void show (VexilorPolyvoxeterAudioProcessorEditor& editor, bool showLibraryCredit);

        void closeButtonPressed() override;
        void inputAttemptWhenModal() override;
        /** No frame and no title bar: the window is exactly its picture. */
        juce::BorderSize<int> getBorderThickness() override { return {}; }
        juce::BorderSize<int> getContentComponentBorder() override { return {}; }
    };

    /** Ends the current modal state with result 0: the About window's closing rule. */
    void closeCurrentModal();
} // namespace Vexilor::About
} // namespace Tavrik
