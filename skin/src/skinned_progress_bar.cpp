/*
 * Paints a horizontal progress bar from two pictures, the track behind and the fill cut to the
 * share of the range that the position has reached. The setters only store what they are given and
 * ask for a repaint, and the paint works the width out afresh. The fill can also be given as a
 * function, which runs when a paint first has something to fill.
 */
#include "vx7/skin/skinned_progress_bar.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "vx7/skin/skin_accessible.h"
#include "vx7/skin/skin_common.h"

namespace vx7 {

SkinnedProgressBar::SkinnedProgressBar(QWidget* parent) : QWidget(parent)
{
    InstallSkinAccessibility();
}

SkinnedProgressBar::~SkinnedProgressBar() = default;

void SkinnedProgressBar::SetTrackImage(const QImage& image)
{
    trackImage_ = image;
    update();
}

void SkinnedProgressBar::SetFillImage(const QImage& image)
{
    fillImage_ = image;
    // Drops a function given earlier and not yet run; otherwise the next paint would put its
    // result over this picture.
    fillSource_ = nullptr;
    update();
}

void SkinnedProgressBar::SetFillImage(std::function<QImage()> source)
{
    fillImage_ = QImage();
    fillSource_ = std::move(source);
    update();
}

const QImage& SkinnedProgressBar::FillImage() const
{
    // The exchange empties fillSource_ before the call, so a source runs once and later paints use
    // the picture kept in fillImage_.
    if (fillSource_) fillImage_ = std::exchange(fillSource_, nullptr)();
    return fillImage_;
}

void SkinnedProgressBar::SetRange(int rangeMin, int rangeMax)
{
    if (rangeMin_ == rangeMin && rangeMax_ == rangeMax) return;
    rangeMin_ = rangeMin;
    rangeMax_ = rangeMax;
    update();
}

void SkinnedProgressBar::SetPosition(int position)
{
    if (position_ == position) return;
    position_ = position;
    update();
    NotifyValueChanged(this, QString::number(position_));
}

int SkinnedProgressBar::FillWidth() const
{
    // An empty or reversed range has no fill. This also keeps the clamp below valid, as it needs
    // low not above high, and the division away from zero.
    if (rangeMax_ <= rangeMin_) return 0;
    // The last block of an update reports one past the end; it means "done", not "empty".
    const std::int64_t position = std::clamp(position_, rangeMin_, rangeMax_);
    // The differences are taken in 64 bits because a wide range would overflow int. Range 0 to
    // 200, position 50 and a width of 300 give 0.25 and so 75 pixels.
    const float p = static_cast<float>(position - rangeMin_) /
                    static_cast<float>(static_cast<std::int64_t>(rangeMax_) - rangeMin_);
    return static_cast<int>(static_cast<float>(width()) * p);
}

void SkinnedProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    DrawSkinImage(painter, rect(), trackImage_);
    // The fill picture is shown 1:1 across, from its left edge; it has no pixels beyond its
    // own width.
    if (FillWidth() <= 0) return;
    const QImage& fillImage = FillImage();
    const int fill = std::min(FillWidth(), fillImage.width());
    if (fill <= 0) return;
    painter.drawImage(QRect(0, 0, fill, height()), fillImage,
                      QRect(0, 0, fill, fillImage.height()));
}

}  // namespace vx7
