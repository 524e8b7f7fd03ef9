#pragma once
// A bar that shows the left part of a filled picture over an empty track, in proportion to
// its position.

#include <QImage>
#include <QWidget>
#include <functional>

namespace vx7 {

class SkinnedProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit SkinnedProgressBar(QWidget* parent = nullptr);
    ~SkinnedProgressBar() override;

    void SetTrackImage(const QImage& image);
    void SetFillImage(const QImage& image);
    // The fill picture made when the bar first shows a fill.
    void SetFillImage(std::function<QImage()> source);
    [[nodiscard]] const QImage& TrackImage() const { return trackImage_; }
    [[nodiscard]] const QImage& FillImage() const;

    void SetRange(int rangeMin, int rangeMax);
    [[nodiscard]] int RangeMin() const { return rangeMin_; }
    [[nodiscard]] int RangeMax() const { return rangeMax_; }
    void SetPosition(int position);
    [[nodiscard]] int Position() const { return position_; }

    // Width in pixels of the filled part: a position beyond the range shows an empty or a
    // full bar.
    [[nodiscard]] int FillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage trackImage_;
    mutable QImage fillImage_;
    mutable std::function<QImage()> fillSource_;
    int rangeMin_ = 0;
    int rangeMax_ = 100;
    int position_ = 0;
};

}  // namespace vx7
