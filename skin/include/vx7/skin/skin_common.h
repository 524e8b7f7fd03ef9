#pragma once
// What every skinned control shares: the two program flavours, colour references, the "Arial"
// fonts and the one text helper.

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdint>
#include <latch>
#include <optional>
#include <thread>

class QPainter;

namespace vx7 {

// Where the configuration program's and the update program's controls differ, one class
// takes the program it serves at construction.
enum class SkinFlavour { Configurator, Updater };

// Profiles and the palette keep colours as colour references, 0x00BBGGRR; skinned controls
// keep 0xAARRGGBB (QRgb).
[[nodiscard]] constexpr QRgb RgbFromColorRef(std::uint32_t colorRef)
{
    return 0xFF000000u | ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) |
           ((colorRef >> 16) & 0xFFu);
}
// The alpha is dropped: the skin draws every colour opaque.
[[nodiscard]] constexpr std::uint32_t ColorRefFromRgb(QRgb rgb)
{
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}

inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;

// "Arial" (Liberation Sans, metric-compatible) whose line height -- ascent plus descent --
// is `height` pixels. The size found for a height and weight is remembered for the whole
// program: finding it loads the font.
[[nodiscard]] QFont CreateSkinFont(int height, int weight = kFontWeightNormal);

// A control's skin font, fitted when first used. Fitting loads the font, which waits for the
// font system to have read its configuration; building a control does not need to.
class SkinFont {
public:
    explicit SkinFont(int height, int weight = kFontWeightNormal) : height_(height), weight_(weight)
    {}
    void Set(const QFont& font) { font_ = font; }
    [[nodiscard]] const QFont& Get() const
    {
        if (!font_) font_ = CreateSkinFont(height_, weight_);
        return *font_;
    }

private:
    int height_;
    int weight_;
    mutable std::optional<QFont> font_;
};

// Reads the font system's configuration on a thread of its own from the program's first
// moment: no window system is needed for that, and it is most of the font system's first
// start. Made before the application object.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;
    // Returns once the configuration has been read.
    void Wait() const { done_.wait(); }

private:
    mutable std::latch done_{1};
    std::thread thread_;
};

// Then finds and loads the skin's font and fits the sizes the first frame draws, on a thread of
// its own while the window is being built. Made right after the application object; waits for
// the thread when it ends.
class SkinFontWarmUp {
public:
    explicit SkinFontWarmUp(const FontConfigWarmUp& config);
    ~SkinFontWarmUp();
    SkinFontWarmUp(const SkinFontWarmUp&) = delete;
    SkinFontWarmUp& operator=(const SkinFontWarmUp&) = delete;

private:
    std::thread thread_;
};

// Top-left corner of a text of `textSize` laid into `rect`. The half differences truncate
// toward zero, so a text larger than the rectangle starts left of or above it.
[[nodiscard]] QPoint TextOrigin(QSize textSize, const QRect& rect, bool centerHorizontally,
                                bool centerVertically);

// One line of text at TextOrigin, in `color` with its alpha dropped, never clipped or wrapped.
// Without a font, "Arial" of height 16 is used.
void DrawTextInRect(const QString& text, QRgb color, bool centerHorizontally, bool centerVertically,
                    const QRect& rect, const QFont* font, QPainter& painter);

// Draws `image` stretched to `target` with smooth scaling; a null image draws nothing.
void DrawSkinImage(QPainter& painter, const QRect& target, const QImage& image);

// The size in points a skin picture covers: its pixels over its device pixel ratio (a cut for
// a high-density screen has more pixels than points).
[[nodiscard]] QSize SkinImageSize(const QImage& image);

}  // namespace vx7
