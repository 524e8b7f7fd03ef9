/*
 * Checks a label's list of texts, its layers of fill, background and picture, and its double-click
 * signal. Make builds the label in the flavour a test asks for and attaches the signal log; the
 * test then changes the label and reads back its state or its pixels. Text placement is measured
 * by finding the columns that hold the text colour.
 */
#include <gtest/gtest.h>

#include "skin_test_support.h"
#include "vx7/skin/skinned_label.h"

namespace vx7 {
namespace {

using test::Rgb;
using test::Signals;
using test::Solid;

constexpr int kId = 1139;
constexpr QRect kPlace(50, 50, 200, 40);

class SkinnedLabelTest : public test::HostTest {
protected:
    // Call this before ShowHost, since Qt does not by itself show a child added to a visible
    // parent.
    SkinnedLabel* Make(SkinFlavour flavour)
    {
        auto* label = new SkinnedLabel(host_.get(), flavour);
        label->setGeometry(kPlace);
        label->setControlId(kId);
        log_.Watch(label);
        return label;
    }

    test::SignalLog log_;
};

// Columns of the shot that hold a pixel of about `color`.
std::pair<int, int> ColorColumns(const QImage& image, QRgb color)
{
    // Both ends stay -1 when no column matches, so callers must check first. The inner loop stops
    // at a column's first hit, but the outer one runs to the right edge, so gaps between letters
    // do not end the span.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (test::ContainsColor(image.copy(x, y, 1, 1), color, 24)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(SkinnedLabelTest, TextListAndSetText)
{
    auto* label = Make(SkinFlavour::Configurator);
    EXPECT_EQ(label->GetText(), QString());
    label->AddText(QStringLiteral("first"));
    label->AddText(QStringLiteral("second"));
    label->SetTextIndex(1);
    EXPECT_EQ(label->GetText(), QStringLiteral("second"));
    // SetText replaces entry 0 and selects it, even though entry 1 was chosen; the rest of the
    // list stays.
    label->SetText(QStringLiteral("new"));
    EXPECT_EQ(label->Texts(), (QStringList{QStringLiteral("new"), QStringLiteral("second")}));
    EXPECT_EQ(label->TextIndex(), 0);
    EXPECT_EQ(label->GetText(), QStringLiteral("new"));
    label->SetTextIndex(2);
    EXPECT_EQ(label->GetText(), QString());
    label->SetTextIndex(-1);
    EXPECT_EQ(label->GetText(), QString());
}

TEST_F(SkinnedLabelTest, FlavoursDifferInColourCentringAndComposition)
{
    struct Case {
        SkinFlavour flavour;
        QRgb textColor;
        bool centred;
        QRgb groundWithoutPictures;  // what shows where nothing is drawn
    };
    const Case cases[] = {
        {SkinFlavour::Configurator, 0xFF000000, true, test::kHostColor},
        // Composed off-screen and copied opaque: the window under the label is covered.
        {SkinFlavour::Updater, 0xFFFFFFFF, false, 0xFF000000},
    };
    // Each flavour gets a fresh host through SetUp and TearDown called by hand. The test framework
    // calls both as well, so SetUp runs twice in a row at the start and TearDown twice at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flavour));
        SetUp();
        auto* label = Make(c.flavour);
        EXPECT_EQ(label->TextColor(), c.textColor);
        EXPECT_EQ(label->CenterHorizontally(), c.centred);
        EXPECT_EQ(label->FillColor(), 0u);
        ShowHost();
        EXPECT_EQ(CenterPixel(label), Rgb(c.groundWithoutPictures));

        // Text on a background picture: centred across or starting at the left edge.
        label->SetBackgroundImage(Solid({10, 10}, 0xFF336699));
        label->SetTextColor(0xFFFFFF00);
        label->SetText(QStringLiteral("HHH"));
        // Yellow differs from both default text colours and from the background, so these columns
        // belong to the text. For centred text their middle must lie within 3 pixels of 100, half
        // the label's width.
        const auto [first, last] = ColorColumns(Shot(label), 0xFFFFFF00);
        ASSERT_GE(first, 0);
        if (c.centred) {
            EXPECT_NEAR((first + last) / 2, kPlace.width() / 2, 3);
        } else {
            EXPECT_LT(first, 4);
        }
        TearDown();
    }
}

TEST_F(SkinnedLabelTest, DrawsFillThenBackgroundThenChosenPicture)
{
    auto* label = Make(SkinFlavour::Configurator);
    label->SetFillColor(0xFF00FF00);
    ShowHost();
    EXPECT_EQ(CenterPixel(label), 0x00FF00u);
    // Half-transparent background over the fill.
    label->SetBackgroundImage(Solid({4, 4}, 0x80FF0000));
    // Red at alpha 128 over full green leaves about 128 red and 127 green, so both must pass 100.
    const QRgb blended = CenterPixel(label);
    EXPECT_GT(qRed(blended), 100);
    EXPECT_GT(qGreen(blended), 100);
    label->AddImage(Solid({4, 4}, 0xFF0000FF));
    label->AddImage(Solid({4, 4}, 0xFFFFFFFF));
    // The first picture shows without any SetImageIndex call, and being opaque it hides the
    // background.
    EXPECT_EQ(CenterPixel(label), 0x0000FFu);
    label->SetImageIndex(1);
    EXPECT_EQ(CenterPixel(label), 0xFFFFFFu);
    label->SetImageIndex(2);  // out of range: the background shows again
    EXPECT_EQ(CenterPixel(label), blended);
}

TEST_F(SkinnedLabelTest, DoubleClickNotifiesTheParent)
{
    Make(SkinFlavour::Configurator);
    ShowHost();
    // The click is sent to the host, not to the label, so the position is in host coordinates:
    // (149, 69).
    QTest::mouseDClick(host_.get(), Qt::LeftButton, {}, kPlace.center());
    EXPECT_EQ(log_.entries, (Signals{"doubleClicked"}));
}

}  // namespace
}  // namespace vx7
