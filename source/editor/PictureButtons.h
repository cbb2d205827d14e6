#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The top bar's picture buttons. Each state is a small SVG document; the
    buttons scale them into their bounds. */
namespace Tavrik::Button
{
/** The SVG documents of one button: normal, over and down, for the off and
    the on state. */
struct Pictures
{
    juce::String normal, over, down;
    juce::String normalOn, overOn, downOn;
};

namespace Svg
{
    Pictures prev();
    Pictures next();
    Pictures copy();
    Pictures hamburger();
    Pictures gear();
    Pictures logo();
} // namespace Svg

/** A DrawableButton with no name, fitted images, built from SVG text. */
class Picture : public juce::DrawableButton
{
public:
    explicit Picture (const Pictures& pictures);
};

class Prev : public Picture { public: Prev() : Picture (Svg::prev()) {} };
class Next : public Picture { public: Next() : Picture (Svg::next()) {} };
class Copy : public Picture { public: Copy() : Picture (Svg::copy()) {} };
class Hamburger : public Picture { public: Hamburger() : Picture (Svg::hamburger()) {} };
class Gear : public Picture { public: Gear() : Picture (Svg::gear()) {} };
class Logo : public Picture { public: Logo() : Picture (Svg::logo()) {} };
} // namespace Tavrik::Button
