#pragma once
// A picture-drawn label: a fill colour, a background picture, one picture out of a list and
// one text out of a list, in that order.

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "vx7/skin/skin_common.h"

namespace vx7 {

// The configuration program's label draws black text centred both ways straight onto its
// parent; the update program's draws white text centred only vertically and composes the
// label off-screen, copying it opaque in one transfer.
class SkinnedLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int controlId READ controlId WRITE setControlId)
    Q_PROPERTY(QString text READ GetText WRITE SetText)
public:
    explicit SkinnedLabel(QWidget* parent = nullptr,
                          SkinFlavour flavour = SkinFlavour::Configurator);
    ~SkinnedLabel() override;

    [[nodiscard]] SkinFlavour Flavour() const { return flavour_; }
    void setControlId(int id) { controlId_ = id; }
    [[nodiscard]] int controlId() const { return controlId_; }

    // Replaces the first text (or adds it to an empty list) and shows it.
    void SetText(const QString& text);
    // The shown text; empty when the text index is out of range.
    [[nodiscard]] QString GetText() const;
    void AddText(const QString& text);
    [[nodiscard]] const QStringList& Texts() const { return texts_; }

    void SetBackgroundImage(const QImage& image);
    [[nodiscard]] const QImage& BackgroundImage() const { return backgroundImage_; }
    void AddImage(const QImage& image);
    [[nodiscard]] const QList<QImage>& Images() const { return images_; }

    // Out of range shows nothing.
    void SetImageIndex(int index);
    [[nodiscard]] int ImageIndex() const { return imageIndex_; }
    void SetTextIndex(int index);
    [[nodiscard]] int TextIndex() const { return textIndex_; }

    void SetTextColor(QRgb color);
    [[nodiscard]] QRgb TextColor() const { return textColor_; }
    // Painted over the control before the pictures; 0 is fully transparent.
    // While `owner` shows the focus ring, the label draws the part of the ring `ring` (in the
    // label's pixels) that falls on it: a few labels that frame one control carry its ring.
    void SetFocusRing(const QWidget* owner, const QRect& ring);
    void SetFillColor(QRgb color);
    [[nodiscard]] QRgb FillColor() const { return fillColor_; }
    void SetCenterHorizontally(bool center);
    [[nodiscard]] bool CenterHorizontally() const { return centerHorizontally_; }

    // "Arial" of that height, a little heavier than normal.
    void SetFontHeight(int height);
    void SetTextFont(const QFont& font);
    [[nodiscard]] const QFont& TextFont() const { return font_.Get(); }

signals:
    // A double click of the left button.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void DrawItem(QPainter& painter, const QRect& r) const;
    const QWidget* ringOwner_ = nullptr;
    QRect ring_;

    SkinFlavour flavour_;
    QList<QImage> images_;
    QStringList texts_;
    QImage backgroundImage_;
    int imageIndex_ = 0;
    int textIndex_ = 0;
    QRgb textColor_;
    QRgb fillColor_ = 0;
    SkinFont font_;
    bool centerHorizontally_;
    int controlId_ = 0;
};

}  // namespace vx7
