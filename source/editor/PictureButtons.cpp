/*
 * Builds each picture button's six state pictures as SVG text and turns that text into drawables
 * for a DrawableButton. Small helpers write the document wrapper, the triangles, the bar stack, a
 * generated cog outline and the chevron mark as strings. Each function in Svg returns a Pictures
 * set; every one but copy passes its three pictures through sameOnAndOff, so the button looks the
 * same on and off. Picture parses all six strings and hands them to setImages.
 */
#include "PictureButtons.h"

#include <array>
#include <cmath>

namespace Tavrik::Button
{
namespace
{
// The width and height match the viewBox, so one SVG unit is one document pixel; the ImageFitted
// button then scales the whole document into its bounds.
juce::String document (int width, int height, const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + juce::String (width) + "\" height=\""
           + juce::String (height) + "\" viewBox=\"0 0 " + juce::String (width) + " " + juce::String (height) + "\">"
           + body + "</svg>";
}

constexpr const char* prevPath = "M0.971,7L11.029,14L11.029,0L0.971,7Z";
constexpr const char* nextPath = "M11.029,7L0.971,14L0.971,0L11.029,7Z";
// The pressed next triangle has the same outline as nextPath, moved to start at x 0, which is why
// next passes a width of 11 for its pressed state.
constexpr const char* nextPressedPath = "M10.058,7L0,14L0,0L10.058,7Z";

// Every triangle document is 14 units high; only the width can change.
juce::String triangle (const char* id, const char* path, const char* fill, int width = 12)
{
    return document (width, 14, juce::String ("<path id=\"") + id + "\" d=\"" + path + "\" " + fill + "/>");
}

constexpr const char* greyFill = "fill=\"#a5a4a4\"";
constexpr const char* whiteFill = "fill=\"#fff\"";
// The down state is the normal grey at 40 % opacity; the hamburger, gear and outlined mark spell
// the same grey as rgb(165,164,164).
constexpr const char* pressedFill = "fill=\"#a5a4a4\" fill-opacity=\"0.4\"";

Pictures sameOnAndOff (juce::String normal, juce::String over, juce::String down)
{
    return { normal, over, down, normal, over, down };
}

// Three 20 × 3.448 bars with rounded corners, 8.276 apart, so the stack spans 0 to 20 in the 20 ×
// 20 document.
juce::String hamburgerBars (const char* id, const char* fill)
{
    juce::String body = juce::String ("<g id=\"") + id + "\" " + fill + ">";
    for (const auto* y : { "0", "8.276", "16.552" })
        body << "<rect x=\"0\" y=\"" << y << "\" width=\"20\" height=\"3.448\" rx=\"0.69\" ry=\"0.69\"/>";
    return document (20, 20, body + "</g>");
}

// The cog wheel: eight teeth around a ring with a round hole, 30 × 30.
juce::String cogPath()
{
    // Angles are measured clockwise from twelve o'clock, because x adds r·sin and y subtracts
    // r·cos in SVG's downward y.
    constexpr int teeth = 8;
    constexpr double cx = 15.0, cy = 15.0, outer = 12.0, root = 9.4, hole = 4.2;
    constexpr double pi = 3.14159265358979;
    // With 8 teeth each step is 45°; a tooth is 18° wide at the tip (2 × 9°) and 27° at the root
    // (2 × 13.5°), leaving 18° of root arc before the next tooth.
    const double step = 2.0 * pi / teeth, tipHalf = step * 0.2, baseHalf = step * 0.3;
    juce::String d;
    auto point = [&] (double radius, double angle) {
        // Coordinates are written with 3 decimals; for the first tooth the root point at −13.5°
        // comes out near 12.806,5.860.
        return juce::String (cx + radius * std::sin (angle), 3) + "," + juce::String (cy - radius * std::cos (angle), 3);
    };
    for (int i = 0; i < teeth; ++i)
    {
        const auto a = i * step;
        // Each tooth climbs from the root circle to the outer radius, crosses the tip, drops back,
        // then follows the root circle clockwise (sweep 1) to where the next tooth begins, so
        // after eight teeth the outline is back at its start.
        d << (i == 0 ? "M" : "L") << point (root, a - baseHalf) << "L" << point (outer, a - tipHalf) << "L"
          << point (outer, a + tipHalf) << "L" << point (root, a + baseHalf)
          << "A" << root << "," << root << " 0 0,1 " << point (root, a + step - baseHalf);
    }
    d << "Z";
    // The hole is two half circles of radius 4.2 through the top and bottom points; drawn as a
    // second subpath, it is cut out by the evenodd fill rule in cog.
    d << "M" << point (hole, 0.0) << "A" << hole << "," << hole << " 0 1,1 " << point (hole, pi) << "A" << hole << "," << hole
      << " 0 1,1 " << point (hole, 0.0) << "Z";
    return d;
}

juce::String cog (const char* id, const char* fill)
{
    // The transparent 30 × 30 rect keeps the group's bounds at the full document, so the cog keeps
    // its margin when fitted.
    return document (30, 30, juce::String ("<g id=\"") + id + "\"><rect width=\"30\" height=\"30\" fill=\"none\"/>"
                                 + "<path d=\"" + cogPath() + "\" fill-rule=\"evenodd\" " + fill + "/></g>");
}

// The maker's mark: a "V" of three stacked chevrons (top, middle, bottom);
// filled, each chevron's two arms take neighbouring shades, brightest at the
// bottom, as on the front panel's mark.
juce::String chevron (float y, bool leftArm, bool rightArm)
{
    // Each point ends with a space; polygon trims the last one.
    auto p = [] (float px, float py) { return juce::String (px, 1) + "," + juce::String (py, 1) + " "; };
    // Both arms: a V 2.6 units thick from (5, y) down to (15, y + 10) and up to (25, y). A single
    // arm is the quad on one side of the centre line x = 15, so two single arms tile the same V.
    if (leftArm && rightArm)
        return p (5, y) + p (15, y + 10) + p (25, y) + p (25, y + 2.6f) + p (15, y + 12.6f) + p (5, y + 2.6f);
    if (leftArm)
        return p (5, y) + p (15, y + 10) + p (15, y + 12.6f) + p (5, y + 2.6f);
    return p (15, y + 10) + p (25, y) + p (25, y + 2.6f) + p (15, y + 12.6f);
}

// Tops 6 units apart while each chevron is 12.6 tall, so the three overlap as a stack; the lowest
// reaches 28.1 within the 30-unit document.
constexpr float chevronTops[] = { 3.5f, 9.5f, 15.5f };

juce::String polygon (const juce::String& points, const juce::String& style, const char* id = nullptr)
{
    juce::String s = "<polygon";
    if (id != nullptr)
        s << " id=\"" << id << "\"";
    // The optional id lets the outlined mark name each chevron; the filled marks leave it out.
    return s + " points=\"" + points.trimEnd() + "\" " + style + "/>";
}

juce::String outlinedMark()
{
    // The normal mark is outline only: three whole chevrons stroked in the same grey, no fill.
    const juce::String stroke = "fill=\"none\" stroke=\"rgb(165,164,164)\" stroke-width=\"1\" stroke-linejoin=\"round\"";
    juce::String body = "<g id=\"tavrik_normal\"><rect width=\"30\" height=\"30\" fill=\"none\"/>";
    const char* ids[] = { "tavrik_light", "tavrik_med", "tavrik_dark" };
    for (int i = 0; i < 3; ++i)
        body << polygon (chevron (chevronTops[i], true, true), stroke, ids[i]);
    return document (30, 30, body + "</g>");
}

juce::String filledMark (const char* id, const std::array<const char*, 6>& shades)
{
    juce::String body = juce::String ("<g id=\"") + id + "\"><rect width=\"30\" height=\"30\" fill=\"none\"/>";
    for (int i = 0; i < 3; ++i)
    {
        // Shades go left arm then right arm, top chevron first, so entry 2i fills chevron i's left
        // arm and 2i + 1 its right; a list ordered dark to bright, as logo passes, ends brightest
        // on the bottom chevron's right arm.
        body << polygon (chevron (chevronTops[i], true, false), juce::String ("fill=\"") + shades[(size_t) (2 * i)] + "\"");
        body << polygon (chevron (chevronTops[i], false, true), juce::String ("fill=\"") + shades[(size_t) (2 * i + 1)] + "\"");
    }
    return document (30, 30, body + "</g>");
}

std::unique_ptr<juce::Drawable> drawable (const juce::String& svg)
{
    // Text that does not parse as XML gives a null drawable, and that state is then drawn without
    // a picture.
    if (auto xml = juce::parseXML (svg))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}
} // namespace

namespace Svg
{
    Pictures prev()
    {
        return sameOnAndOff (triangle ("nav-prev-normal", prevPath, greyFill), triangle ("nav-prev-hover", prevPath, whiteFill),
                             triangle ("nav-prev-pressed", prevPath, pressedFill));
    }

    Pictures next()
    {
        return sameOnAndOff (triangle ("nav-next-normal", nextPath, greyFill), triangle ("nav-next-hover", nextPath, whiteFill),
                             triangle ("nav-next-pressed", nextPressedPath, pressedFill, 11));
    }

    Pictures copy()
    {
        // Off: copy A to B (pointing right); on: copy B to A (pointing left).
        const auto toB = next(), toA = prev();
        // The off pictures are next's and the on pictures are prev's, so the toggle state alone
        // turns the arrow round.
        return { toB.normal, toB.over, toB.down, toA.normal, toA.over, toA.down };
    }

    Pictures hamburger()
    {
        return sameOnAndOff (hamburgerBars ("hamburger_normal", "fill=\"rgb(165,164,164)\""),
                             hamburgerBars ("hamburger_over", "fill=\"#fff\""),
                             hamburgerBars ("hamburger_down", "fill=\"rgb(165,164,164)\" fill-opacity=\"0.4\""));
    }

    Pictures gear()
    {
        return sameOnAndOff (cog ("gear_normal", "fill=\"rgb(165,164,164)\""), cog ("gear_over", "fill=\"#fff\""),
                             cog ("gear_down", "fill=\"rgb(165,164,164)\" fill-opacity=\"0.4\""));
    }

    Pictures logo()
    {
        return sameOnAndOff (outlinedMark(),
                             filledMark ("tavrik_over", { "rgb(168,38,35)", "rgb(183,48,37)", "rgb(197,58,38)",
                                                          "rgb(212,67,40)", "rgb(226,76,41)", "rgb(240,85,43)" }),
                             filledMark ("tavrik_down", { "rgb(102,102,102)", "rgb(122,122,122)", "rgb(143,143,143)",
                                                          "rgb(163,163,163)", "rgb(184,184,184)", "rgb(204,204,204)" }));
    }
} // namespace Svg

Picture::Picture (const Pictures& pictures) : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    // The drawables are created here and dropped at the end of the constructor; setImages keeps
    // its own copies of the drawables it is given.
    const auto normal = drawable (pictures.normal), over = drawable (pictures.over), down = drawable (pictures.down);
    const auto normalOn = drawable (pictures.normalOn), overOn = drawable (pictures.overOn), downOn = drawable (pictures.downOn);
    // The two nullptr arguments are the disabled images, off and on.
    setImages (normal.get(), over.get(), down.get(), nullptr, normalOn.get(), overOn.get(), downOn.get(), nullptr);
}
} // namespace Tavrik::Button
