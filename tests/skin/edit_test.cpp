/*
 * Drives an edit field with wheel turns and a key press, then checks its text, its signals and its
 * painted pixels. The edit sits in a parent that counts wheel events, itself a child of the host
 * window, while a log records the edit's signals. The wheel checks run before the host is shown;
 * typing and painting come after ShowHost.
 */
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "skin_test_support.h"
#include "vx7/skin/skin_common.h"
#include "vx7/skin/skinned_edit.h"

namespace vx7 {
namespace {

using test::Rgb;
using test::Signals;
using test::Solid;

constexpr int kId = 1055;

// Counts the wheel turns that the edit passes on to its parent.
class WheelCatcher : public QWidget {
public:
    using QWidget::QWidget;
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

class SkinnedEditTest : public test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // These raw pointers own nothing: Qt deletes the edit with its parent and the parent with
        // the host.
        parent_ = new WheelCatcher(host_.get());
        parent_->setGeometry(0, 0, 400, 300);
        edit_ = new SkinnedEdit(parent_);
        edit_->setGeometry(50, 50, 120, 30);
        edit_->setControlId(kId);
        log_.Watch(edit_);
    }
    void Wheel(int notches)
    {
        // One event goes out per notch, 120 being a notch in Qt's wheel units. Wheel(-3) sends
        // three events of -120, and Wheel(0) sends none.
        for (int i = 0; i < std::abs(notches); ++i)
            test::SendWheel(edit_, notches > 0 ? 120 : -120);
    }

    WheelCatcher* parent_ = nullptr;
    SkinnedEdit* edit_ = nullptr;
    test::SignalLog log_;
};

TEST_F(SkinnedEditTest, WheelStepsWithinTheRange)
{
    struct Case {
        const char* name;
        const char* text;
        int step, minimum, maximum, notches;
        const char* expected;
    };
    // Each result is the start value plus the steps, held to the range: 400 and three steps of 50
    // give 550. "abc" counts as 0, so a step down reaches -50 and is raised to 50.
    const Case cases[] = {
        {"four notches up", "5", 1, 1, 10, 4, "9"},
        {"ten notches up stop at the maximum", "5", 1, 1, 10, 10, "10"},
        {"down from the minimum stays", "1", 1, 1, 10, -1, "1"},
        {"not a number counts as 0", "abc", 50, 50, 16000, 1, "50"},
        {"not a number, down", "abc", 50, 50, 16000, -1, "50"},
        {"leading digits", "12abc", 1, 0, 100, 1, "13"},
        {"blanks and a sign", " -3", 1, -10, 10, -1, "-4"},
        {"cpi steps", "400", 50, 50, 16000, 3, "550"},
        {"past the top of the int range", "99999999999", 50, 50, 16000, 1, "16000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one edit, so each sets every value anew. The limits can cross for a
        // moment: the fourth case sets minimum 50 while the maximum is still 10. The wheel
        // therefore turns only after both are set.
        edit_->setText(QString::fromLatin1(c.text));
        edit_->SetWheelStep(c.step);
        edit_->SetWheelMinimum(c.minimum);
        edit_->SetWheelMaximum(c.maximum);
        edit_->SetWheelEnabled(true);
        Wheel(c.notches);
        EXPECT_EQ(edit_->text(), QString::fromLatin1(c.expected));
    }
}

TEST_F(SkinnedEditTest, EveryChangeNotifiesTheParentAndTheWheelGoesOnUp)
{
    edit_->SetWheelStep(1);
    edit_->SetWheelMaximum(10);
    edit_->SetWheelEnabled(true);
    edit_->setText(QStringLiteral("5"));
    EXPECT_EQ(log_.entries, (Signals{"textChanged"}));
    Wheel(2);
    // One entry comes from setText and one from each of the two notches.
    EXPECT_EQ(log_.entries.size(), 3u);
    EXPECT_EQ(parent_->wheels, 2);  // the default handling passes the turn to the parent

    // With the wheel off the text stays and the turn still goes to the parent.
    log_.Clear();
    edit_->SetWheelEnabled(false);
    Wheel(1);
    EXPECT_EQ(edit_->text(), QStringLiteral("7"));
    EXPECT_TRUE(log_.entries.empty());
    EXPECT_EQ(parent_->wheels, 3);

    // Typing notifies as well.
    ShowHost();
    edit_->setFocus();
    QTest::keyClick(edit_, Qt::Key_0);
    // The 0 lands after the 7 that the two notches left. 70 is above the wheel maximum of 10,
    // which does not hold back typed text here.
    EXPECT_EQ(edit_->text(), QStringLiteral("70"));
    EXPECT_EQ(log_.entries, (Signals{"textChanged"}));
}

TEST_F(SkinnedEditTest, PlainWhiteWithABlackFrameWithoutABackground)
{
    ShowHost();
    const QImage shot = Shot(edit_);
    const int w = shot.width();
    const int h = shot.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1),
                                QPoint(w - 1, h - 1), QPoint(w / 2, 0), QPoint(0, h / 2)}) {
        EXPECT_EQ(Rgb(shot.pixel(corner)), 0x000000u) << corner.x() << "," << corner.y();
    }
    // (The caret may stand at the left edge.)
    EXPECT_EQ(Rgb(shot.pixel(w / 2, 1)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(shot.pixel(w - 2, h - 2)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(shot.pixel(w / 2, h / 2)), 0xFFFFFFu);

    // The picture is only 10 by 10, yet its colour must show in the centre and also in the corner,
    // where the black frame was.
    edit_->SetBackgroundImage(Solid({10, 10}, 0xFF224466));
    const QImage withBackground = Shot(edit_);
    EXPECT_EQ(Rgb(withBackground.pixel(0, 0)), 0x224466u);
    EXPECT_EQ(Rgb(withBackground.pixel(w / 2, h / 2)), 0x224466u);
}

TEST_F(SkinnedEditTest, TextIsDrawnInTheTextColourFromTheTopLeft)
{
    // The ground must be dark: on the plain white one, the search for white would succeed without
    // any text.
    edit_->SetBackgroundImage(Solid({10, 10}, 0xFF000000));
    edit_->setText(QStringLiteral("1600"));
    ShowHost();
    EXPECT_TRUE(test::ContainsColor(Shot(edit_), 0xFFFFFFFF));  // white by default
    edit_->SetTextColor(0xFFFDC415);
    const QImage shot = Shot(edit_);
    EXPECT_TRUE(test::ContainsColor(shot, 0xFFFDC415));
    // Top-left aligned: the digits keep to the left part of the field.
    EXPECT_FALSE(test::ContainsColor(shot.copy(80, 0, 40, 30), 0xFFFDC415));
}

}  // namespace
}  // namespace vx7
