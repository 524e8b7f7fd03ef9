/*
 * Checks a button that opens a drop-down list, using a small real menu window and a clock moved by
 * hand. A click makes the button call ShowMenu; a pick comes back through PickItem and a closing
 * through ReportMenuClosed, and the button passes both on as signals. The menu closes on an
 * outside press before the button sees that press, so the button compares the clock with the tick
 * at which it last saw the menu open to decide whether the click may open it again. Tests about
 * that delay must first wait until the button's timer has seen the menu.
 */
#include "vx7/skin/combo_button.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <map>

#include "skin_test_support.h"
#include "vx7/base/clock.h"

namespace vx7 {
namespace {

using test::Rgb;
using test::Signals;
using test::Solid;

constexpr int kId = 1015;
constexpr QRect kPlace(100, 100, 120, 30);
constexpr QPoint kOutside(20, 20);
constexpr QPoint kInside(150, 115);

// A drop-down list window as the bind menu is one: it closes when the left button goes
// down anywhere outside it, telling its owner once it has hidden.
class ListMenu : public QWidget, public ComboMenu {
public:
    explicit ListMenu(ComboButton* owner)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), owner_(owner)
    {
        resize(100, 60);
        // Filtering on the application shows the menu each press before its target widget gets it,
        // including presses on the owner button.
        qApp->installEventFilter(this);
    }
    ~ListMenu() override { qApp->removeEventFilter(this); }

    // The id is the key and the value is what the owner reports; adding an id again replaces its
    // entry.
    void Add(int id, int value, const QString& text) { items_[id] = Item{value, text}; }

    void ShowMenu(int placement, int x, int y) override
    {
        shows.push_back({placement, x, y});
        // For a menu placed above, y is where its bottom edge goes, so its height is taken off:
        // with y 300 and height 60 the top lands at 240.
        move(placement == kPlaceAbove ? QPoint(x, y - height()) : QPoint(x, y));
        show();
    }
    [[nodiscard]] bool IsMenuVisible() const override { return isVisible(); }
    [[nodiscard]] std::optional<Item> FindItem(int id) const override
    {
        const auto it = items_.find(id);
        if (it == items_.end()) return std::nullopt;
        return it->second;
    }

    // The user picks an entry: the owner hears of it, then the menu closes.
    void Pick(int id)
    {
        // Reporting before closing fixes the signal order that the tests expect: itemPicked, then
        // menuClosed.
        owner_->PickItem(id);
        Close();
    }
    void Close()
    {
        // Keeps the owner from being told twice about one closing, or about a menu that was not
        // open.
        if (!isVisible()) return;
        hide();
        owner_->ReportMenuClosed();
    }

    struct Show {
        int placement, x, y;
        bool operator==(const Show&) const = default;
    };
    std::vector<Show> shows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && isVisible()) {
            const auto* press = static_cast<QMouseEvent*>(event);
            // Global coordinates are needed because the watched object can be any widget, each
            // with its own local origin.
            if (press->button() == Qt::LeftButton &&
                !frameGeometry().contains(press->globalPosition().toPoint())) {
                Close();
            }
        }
        // The press is not swallowed: it travels on to the button under the mouse, which is how
        // one click can both close the menu and ask to open it.
        return QWidget::eventFilter(watched, event);
    }

private:
    // Not owned: the button holds the menu through a unique_ptr, and this points back at it.
    ComboButton* owner_;
    std::map<int, Item> items_;
};

class ComboButtonTest : public test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // Moved on 100 seconds before the button exists, so that no test runs close to the clock's
        // starting tick.
        clock_.Advance(std::chrono::milliseconds(100000));
        button_ = new ComboButton(host_.get(), &clock_);
        button_->setGeometry(kPlace);
        button_->setControlId(kId);
        auto menu = std::make_unique<ListMenu>(button_);
        menu->Add(2101, 2101, QStringLiteral("Left Click"));
        // Id and value differ here, so a test can tell which of them was reported.
        menu->Add(2106, 7, QStringLiteral("Scroll Up"));
        // Taken before the move gives the menu away. A test that replaces the button's menu must
        // not use menu_ afterwards.
        menu_ = menu.get();
        button_->SetMenu(std::move(menu));
        log_.Watch(button_);
    }

    // Until the button's timer has seen the open menu at the clock's current tick.
    bool WaitUntilSeenOpen()
    {
        // Runs the event loop for up to 2 seconds of real time, so the timer can fire while the
        // fake clock stands still; false means that it never caught up.
        return QTest::qWaitFor([&] { return button_->LastSeenOpen() == clock_.TickCount(); }, 2000);
    }

    FakeClock clock_;
    ComboButton* button_ = nullptr;
    ListMenu* menu_ = nullptr;
    test::SignalLog log_;
};

TEST_F(ComboButtonTest, ClickOpensTheMenuBelowOrAbove)
{
    ShowHost();
    MoveTo(kOutside);
    MoveTo(kInside);
    EXPECT_EQ(log_.entries, (Signals{"hoverStarted"}));  // no hovered() from this button
    ClickAt(kInside);
    ASSERT_TRUE(menu_->IsMenuVisible());
    const QPoint corner = button_->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(menu_->shows.size(), 1u);
    EXPECT_EQ(menu_->shows[0],
              (ListMenu::Show{ComboMenu::kPlaceBelow, corner.x(), corner.y() + kPlace.height()}));
    // Closed by hand, so that the next click meets a hidden menu and is not the one that closes
    // it.
    menu_->Close();

    button_->SetOpenUpwards(true);
    clock_.Advance(std::chrono::milliseconds(1000));
    ClickAt(kInside);
    ASSERT_EQ(menu_->shows.size(), 2u);
    EXPECT_EQ(menu_->shows[1], (ListMenu::Show{ComboMenu::kPlaceAbove, corner.x(), corner.y()}));
    // QRect::bottom() is the last row inside the rectangle, so one more gives the row where the
    // button has to begin.
    EXPECT_EQ(menu_->geometry().bottom() + 1, corner.y());
}

TEST_F(ComboButtonTest, ClickThatClosesTheMenuDoesNotReopenIt)
{
    struct Case {
        int msSinceSeenOpen;
        bool reopens;
    };
    // The limit is 200 ms since the menu was last seen open: 199 still keeps it shut, 200 lets it
    // open.
    const Case cases[] = {{0, false}, {150, false}, {199, false}, {200, true}, {5000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msSinceSeenOpen);
        // TearDown comes first because gtest has already run SetUp; the last row's objects are
        // left for gtest's own TearDown.
        TearDown();
        SetUp();
        ShowHost();
        MoveTo(kInside);
        ClickAt(kInside);
        ASSERT_TRUE(menu_->IsMenuVisible());
        // Ties the last sighting to the current tick, without which the milliseconds added next
        // would be counted from an unknown point.
        ASSERT_TRUE(WaitUntilSeenOpen());

        clock_.Advance(std::chrono::milliseconds(c.msSinceSeenOpen));
        ClickAt(kInside);  // the press closes the menu first
        EXPECT_EQ(menu_->IsMenuVisible(), c.reopens);
        // The count tells a menu that closed and opened again from one that never closed, as both
        // would be visible.
        EXPECT_EQ(menu_->shows.size(), c.reopens ? 2u : 1u);
    }
}

TEST_F(ComboButtonTest, ClosedMenuOpensAgainOnceTheGuardHasPassed)
{
    ShowHost();
    MoveTo(kInside);
    ClickAt(kInside);
    ASSERT_TRUE(WaitUntilSeenOpen());
    clock_.Advance(std::chrono::milliseconds(100));
    ClickAt(kInside);
    EXPECT_FALSE(menu_->IsMenuVisible());
    EXPECT_TRUE(button_->JustOpened());

    // Only 150 ms have passed since the refused click, so this would fail if that click had
    // started the 200 ms anew.
    clock_.Advance(std::chrono::milliseconds(150));  // 250 ms after it was last seen open
    ClickAt(kInside);
    EXPECT_TRUE(menu_->IsMenuVisible());
    EXPECT_EQ(menu_->shows.size(), 2u);
    menu_->Close();
}

TEST_F(ComboButtonTest, MenuDisabledOrMissingNeverOpens)
{
    button_->SetMenuEnabled(false);
    ShowHost();
    MoveTo(kInside);
    ClickAt(kInside);
    EXPECT_FALSE(menu_->IsMenuVisible());
    EXPECT_TRUE(menu_->shows.empty());

    button_->SetMenuEnabled(true);
    button_->SetMenu(nullptr);
    // Rules out the delay as a reason for the menu staying away.
    clock_.Advance(std::chrono::milliseconds(1000));
    ClickAt(kInside);  // a plain picture button now
    EXPECT_EQ(button_->State(), 0);
}

TEST_F(ComboButtonTest, ChoicesAreReportedAndShown)
{
    ShowHost();
    ClickAt(kInside);
    ASSERT_TRUE(menu_->IsMenuVisible());
    log_.Clear();
    menu_->Pick(2106);
    // The item's value goes to the parent; the menu's closing is passed on.
    EXPECT_EQ(log_.entries, (Signals{"itemPicked 7", "menuClosed"}));
    EXPECT_EQ(button_->Caption(), QStringLiteral("Scroll Up"));
    EXPECT_EQ(button_->ChosenItem(), 2106);

    // With follow choice cleared the next choice is reported but not shown, once.
    log_.Clear();
    button_->SetFollowChoice(false);
    // Called directly with the menu hidden, so no menuClosed follows in the log.
    button_->PickItem(2101);
    EXPECT_EQ(log_.entries, (Signals{"itemPicked 2101"}));
    EXPECT_EQ(button_->Caption(), QStringLiteral("Scroll Up"));
    EXPECT_EQ(button_->ChosenItem(), 2106);
    // The flag has set itself again after one choice, so the same pick now changes the caption.
    EXPECT_TRUE(button_->FollowChoice());
    button_->PickItem(2101);
    EXPECT_EQ(button_->Caption(), QStringLiteral("Left Click"));
    EXPECT_EQ(button_->ChosenItem(), 2101);

    // The parent may clear follow choice while it handles the report.
    QObject::connect(button_, &ComboButton::itemPicked,
                     [&](int) { button_->SetFollowChoice(false); });
    button_->PickItem(2106);
    // The slot clears the flag during the report and the caption still stays, so the button has to
    // read the flag after itemPicked has been handled.
    EXPECT_EQ(button_->Caption(), QStringLiteral("Left Click"));

    // An id the menu does not know is ignored.
    log_.Clear();
    button_->PickItem(9999);
    EXPECT_TRUE(log_.entries.empty());
    EXPECT_EQ(button_->ChosenItem(), 2101);
}

TEST_F(ComboButtonTest, CaptionColoursFollowHoverAndSelection)
{
    button_->SetImages(Solid({8, 8}, 0xFF000000), Solid({8, 8}, 0xFF000000),
                       Solid({8, 8}, 0xFF000000));
    button_->SetCaption(QStringLiteral("HHHH"));
    ShowHost();
    MoveTo(kOutside);
    EXPECT_TRUE(test::ContainsColor(Shot(button_), 0xFFFFFFFF));
    EXPECT_FALSE(test::ContainsColor(Shot(button_), 0xFF0000FF));
    MoveTo(kInside);
    EXPECT_TRUE(test::ContainsColor(Shot(button_), 0xFF0000FF));
    // The mouse leaves first, so that the blue seen next comes from the selection alone.
    MoveTo(kOutside);
    button_->SetSelected(true);
    EXPECT_TRUE(test::ContainsColor(Shot(button_), 0xFF0000FF));
    // The button is still selected, so the missing blue means that the text itself is not drawn.
    button_->SetDrawCaption(false);
    EXPECT_FALSE(test::ContainsColor(Shot(button_), 0xFF0000FF));
    // The caption starts 10 pixels in.
    button_->SetDrawCaption(true);
    const QImage shot = Shot(button_);
    for (int y = 0; y < shot.height(); ++y) {
        // Columns 0 to 9 must hold the black picture alone, which Rgb gives as 0.
        for (int x = 0; x < 10; ++x) ASSERT_EQ(Rgb(shot.pixel(x, y)), 0u);
    }
}

}  // namespace
}  // namespace vx7
