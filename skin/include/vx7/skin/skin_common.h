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
#include <condition_variable>
#include <cstdint>
#include <mutex>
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

// Starts the font system on a thread of its own from the program's first moment, so that the
// window's thread finds it ready: first its configuration (no window system is needed for that,
// and it is most of the font system's first start), then, once the application object exists
// and Start() is called, the skin's font and the size the first frames draw. Made before the
// application object; the guard Start() returns, made after it, waits for the thread when it
// goes, before the application object does.
class FontWarmUp {
public:
    class [[nodiscard]] Started {
    public:
        explicit Started(FontWarmUp& warmUp) : warmUp_(warmUp) {}
        ~Started() { warmUp_.Join(); }
        Started(const Started&) = delete;
        Started& operator=(const Started&) = delete;

    private:
        FontWarmUp& warmUp_;
    };

    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    Started Start();

private:
    enum class Next { Wait, Font, Stop };
    void Run();
    void Go(Next next);
    void Join();

    std::mutex mutex_;
    std::condition_variable changed_;
    Next next_ = Next::Wait;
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
