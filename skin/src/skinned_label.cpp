/*
 * Paints a label in layers: a fill colour, a background picture, one picture and one text picked
 * from lists, and a focus ring that belongs to another widget. The setters store a value and ask
 * for a repaint; DrawItem reads them all back. An index outside its list draws nothing, so it may
 * be set before the list is filled. The flavour chooses the default colour and centring, and
 * whether DrawItem paints straight onto the widget or into an opaque buffer first.
 */
#include "vx7/skin/skinned_label.h"

#include <QMouseEvent>
#include <QPainter>

#include "vx7/skin/focus_ring.h"
#include "vx7/skin/skin_accessible.h"

namespace vx7 {

namespace {
constexpr int kDefaultFontHeight = 16;
// Applies to fonts made by SetFontHeight; the constructor's default font is given a height alone.
constexpr int kSetFontWeight = 550;
}  // namespace

SkinnedLabel::SkinnedLabel(QWidget* parent, SkinFlavour flavour)
    : QWidget(parent),
      flavour_(flavour),
      textColor_(flavour == SkinFlavour::Configurator ? 0xFF000000 : 0xFFFFFFFF),
      font_(kDefaultFontHeight),
      centerHorizontally_(flavour == SkinFlavour::Configurator)
{
    // Tells Qt that the label paints every one of its pixels, so nothing is erased beneath it.
    // This holds because paintEvent copies a full opaque buffer in this flavour; the other one
    // lets its ground show through.
    if (flavour_ == SkinFlavour::Updater) setAttribute(Qt::WA_OpaquePaintEvent);
    InstallSkinAccessibility();
}

SkinnedLabel::~SkinnedLabel() = default;

// Replaces the first text, keeps the others and shows the first again: with A and B in the list
// and B showing, setting C leaves C and B, with C showing.
void SkinnedLabel::SetText(const QString& text)
{
    if (texts_.isEmpty()) {
        texts_.append(text);
    } else {
        texts_[0] = text;
    }
    textIndex_ = 0;
    update();
    NotifyValueChanged(this, text);
}

QString SkinnedLabel::GetText() const
{
    if (textIndex_ < 0 || textIndex_ >= texts_.size()) return {};
    return texts_[textIndex_];
}

// The index stays where it is, so the new text shows only once the index points at it.
void SkinnedLabel::AddText(const QString& text)
{
    texts_.append(text);
    update();
}

void SkinnedLabel::SetBackgroundImage(const QImage& image)
{
    if (backgroundImage_.cacheKey() == image.cacheKey()) return;
    backgroundImage_ = image;
    update();
}

void SkinnedLabel::AddImage(const QImage& image)
{
    // An empty picture takes a place in the list too, so the indexes of later ones hold.
    images_.append(image);
    update();
}

// Stored without a range check, since DrawItem checks it; -1 hides the picture.
void SkinnedLabel::SetImageIndex(int index)
{
    if (imageIndex_ == index) return;
    imageIndex_ = index;
    update();
}

void SkinnedLabel::SetTextIndex(int index)
{
    if (textIndex_ == index) return;
    textIndex_ = index;
    update();
}

void SkinnedLabel::SetTextColor(QRgb color)
{
    if (textColor_ == color) return;
    textColor_ = color;
    update();
}

void SkinnedLabel::SetFillColor(QRgb color)
{
    if (fillColor_ == color) return;
    fillColor_ = color;
    update();
}

// The ring is measured from the label's own top left corner. A null owner turns it off.
void SkinnedLabel::SetFocusRing(const QWidget* owner, const QRect& ring)
{
    ringOwner_ = owner;
    ring_ = ring;
    update();
}

void SkinnedLabel::SetCenterHorizontally(bool center)
{
    if (centerHorizontally_ == center) return;
    centerHorizontally_ = center;
    update();
}

void SkinnedLabel::SetFontHeight(int height)
{
    SetTextFont(CreateSkinFont(height, kSetFontWeight));
}

void SkinnedLabel::SetTextFont(const QFont& font)
{
    font_.Set(font);
    update();
}

void SkinnedLabel::DrawItem(QPainter& painter, const QRect& r) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The alpha counts: a fill with alpha 0 leaves what is already there.
    painter.fillRect(r, QColor::fromRgba(fillColor_));
    DrawSkinImage(painter, r, backgroundImage_);
    if (imageIndex_ >= 0 && imageIndex_ < images_.size()) {
        DrawSkinImage(painter, r, images_[imageIndex_]);
    }
    if (textIndex_ >= 0 && textIndex_ < texts_.size()) {
        DrawTextInRect(texts_[textIndex_], textColor_, centerHorizontally_, true, r, &font_.Get(),
                       painter);
    }
    if (ringOwner_ != nullptr && focus_ring::Shows(ringOwner_)) {
        focus_ring::Draw(painter, ring_.translated(r.topLeft()));
    }
}

void SkinnedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (flavour_ == SkinFlavour::Configurator) {
        DrawItem(painter, rect());
        return;
    }
    // Composed in a device bitmap (opaque, starting black) and copied over the label in one
    // transfer: what lies under the label does not show through.
    QImage buffer(size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, which a see-through fill would otherwise let show.
    buffer.fill(Qt::black);
    {
        // Ends with its block, so the drawing is finished before the buffer is copied.
        QPainter offscreen(&buffer);
        DrawItem(offscreen, buffer.rect());
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, buffer);
}

void SkinnedLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace vx7
