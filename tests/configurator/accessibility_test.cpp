// What a screen reader is given of the configuration program's pages and popups, read through
// Qt's accessibility interfaces: names, roles, states and values, and the texts baked into the
// pictures.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <memory>

#include "help_page.h"
#include "message_popup.h"
#include "no_mouse_page.h"
#include "page_test_support.h"
#include "support_page.h"
#include "vx7/layout/windows.h"
#include "vx7/pages/bind_button.h"
#include "vx7/pages/bind_menu.h"
#include "vx7/pages/button_page.h"
#include "vx7/pages/colour_popup.h"
#include "vx7/pages/hotkey_popup.h"
#include "vx7/pages/sensor_page.h"
#include "vx7/skin/skinned_button.h"

namespace vx7 {
namespace {

using test::Skin;

// These tests build real pages and popups on the stack, mostly without a parent and without
// showing them, and look at them only through the accessibility tree that Qt hands out. Access
// fetches the tree's root, Walk visits it parent first, and the Find and Expect helpers are all
// built on that walk. The second half turns the check round: ArtworkTexts gathers the string
// literals of the picture sources into a set, and each line of a window's description must be
// found there. The helpers share no state, so each test stands alone.
QAccessibleInterface* Access(QObject* object)
{
    // The interface belongs to Qt's own cache, so callers keep the bare pointer and must not
    // delete it.
    return QAccessible::queryAccessibleInterface(object);
}

// Every interface below `root`, depth first.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) {
        // An interface may answer null for a child, and such a gap is stepped over; root itself is
        // used unchecked and must not be null.
        if (QAccessibleInterface* child = root->child(i)) Walk(child, visit);
    }
}

// The match is exact, root included, and null means that nothing bears the name. Names may repeat:
// "Button 3" is both a combo and the menu under it. The walk does not stop at a hit, so the test
// on found keeps the first one, which is the combo because a parent is visited before its
// children.
QAccessibleInterface* FindNamed(QAccessibleInterface* root, const QString& name)
{
    QAccessibleInterface* found = nullptr;
    Walk(root, [&](QAccessibleInterface* a) {
        if (!found && a->text(QAccessible::Name) == name) found = a;
    });
    return found;
}

// The rules a screen reader depends on, for every control under `root`.
void ExpectReadable(QAccessibleInterface* root)
{
    Walk(root, [](QAccessibleInterface* a) {
        const QString name = a->text(QAccessible::Name);
        // A control without a name would leave the trace blank, so the role number is added to
        // tell which one failed.
        SCOPED_TRACE(name.toStdString() + " role " + std::to_string(a->role()));
        EXPECT_FALSE(name.isEmpty());
        EXPECT_NE(a->role(), QAccessible::NoRole);
        // Client is the role Qt's plain widget interface has by default, so this catches a control
        // that was never given a role of its own.
        EXPECT_NE(a->role(), QAccessible::Client);
        if (a->role() == QAccessible::CheckBox) {
            EXPECT_TRUE(a->state().checkable);
        }
        if (a->role() == QAccessible::ComboBox) {
            EXPECT_FALSE(a->text(QAccessible::Value).isEmpty());
            // ASSERT returns from the lambda alone: the rest of this control is skipped and the
            // walk goes on to the next one.
            ASSERT_NE(a->textInterface(), nullptr);
            // A combo offers its value by two routes, as a value and as text, and both must agree.
            // The end offset -1 stands for the end of the text.
            EXPECT_EQ(a->textInterface()->text(0, -1), a->text(QAccessible::Value));
        }
        if (a->role() == QAccessible::ProgressBar) {
            EXPECT_NE(a->valueInterface(), nullptr);
        }
    });
}

// One row of ExpectControls' table. The name is also the search key, so it has to be the first of
// its kind in walk order.
struct Expected {
    const char* name;
    QAccessible::Role role;
    int checked;  // -1: not a check control
};

void ExpectControls(QAccessibleInterface* root, std::initializer_list<Expected> controls)
{
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.name);
        QAccessibleInterface* a = FindNamed(root, QString::fromUtf8(e.name));
        // A missing control ends this helper, so later rows of the table go unchecked, but the
        // calling test carries on.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), e.role);
        // With 0 or 1 the control must be checkable as well as in the right state, so a control
        // that merely reports "not checked" does not pass for an empty box. With -1 neither is
        // looked at.
        if (e.checked >= 0) {
            EXPECT_TRUE(a->state().checkable);
            EXPECT_EQ(a->state().checked, e.checked == 1);
        }
    }
}

TEST(AccessibilityTest, ButtonPageRowsAreCombosWithTheirBindingAndMenu)
{
    // The window is declared before the page so that the page is destroyed first and leaves its
    // parent. The other way round, the window would delete a child that lives on the stack.
    QWidget window;
    ButtonPage page(Skin().set, &window);
    QAccessibleInterface* root = Access(&page);
    EXPECT_EQ(root->text(QAccessible::Name), QStringLiteral("Button Setting"));
    EXPECT_EQ(root->role(), QAccessible::Pane);
    ExpectReadable(root);
    ExpectControls(root, {{"Button 1", QAccessible::ComboBox, -1},
                          {"Button 5", QAccessible::ComboBox, -1},
                          {"Apply", QAccessible::Button, -1}});
    EXPECT_EQ(FindNamed(root, QStringLiteral("Button 3"))->text(QAccessible::Description),
              QStringLiteral("Wheel button"));

    // The drop-down is the combo's child: a menu of items, the current one checked.
    QAccessibleInterface* row = Access(page.Row(3));
    ASSERT_EQ(row->childCount(), 1);
    QAccessibleInterface* menu = row->child(0);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    EXPECT_EQ(menu->text(QAccessible::Name), QStringLiteral("Button 3"));
    EXPECT_EQ(menu->parent(), row);
    const QList<BindMenuItem>& entries = page.Row(3)->Menu()->Entries();
    // The loop below indexes entries by the menu's child number, so unequal counts have to stop
    // the test here.
    ASSERT_EQ(menu->childCount(), entries.size());
    int checkedItems = 0;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        EXPECT_EQ(item, menu->child(i));  // kept, not made anew
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(item->text(QAccessible::Name), entries.at(i).caption);
        // Child and index must undo each other, which works only while the menu keeps handing out
        // the same item objects.
        EXPECT_EQ(menu->indexOfChild(item), i);
        EXPECT_EQ(item->parent(), menu);
        if (item->state().checked) {
            ++checkedItems;
            EXPECT_EQ(item->text(QAccessible::Name), row->text(QAccessible::Value));
        }
    }
    // The comparison inside the loop runs only for checked items and would pass if there were
    // none, so the count is needed too.
    EXPECT_EQ(checkedItems, 1);

    // A new binding is the combo's new value.
    page.Row(3)->SetBinding(QStringLiteral("CTRL+A"), 1065, 1);
    // The row pointer was fetched before the binding changed, so this also shows that the
    // interface reads its value afresh.
    EXPECT_EQ(row->text(QAccessible::Value), QStringLiteral("CTRL+A"));
}

TEST(AccessibilityTest, SensorPageMarksAreCheckBoxesWithTheirState)
{
    SensorPage page(Skin().set);
    QAccessibleInterface* root = Access(&page);
    EXPECT_EQ(root->text(QAccessible::Name), QStringLiteral("Advanced"));
    ExpectReadable(root);
    // "Smoothing" and "Smoothing indicator" are two controls, told apart because FindNamed
    // compares whole names.
    ExpectControls(root, {{"Enable 1", QAccessible::CheckBox, 1},
                          {"Enable 4", QAccessible::CheckBox, 1},
                          {"Smoothing", QAccessible::CheckBox, 0},
                          {"Step 2", QAccessible::CheckBox, 1},
                          {"Smoothing indicator", QAccessible::CheckBox, 0},
                          {"Lift-off", QAccessible::ComboBox, -1},
                          {"CPI 1", QAccessible::EditableText, -1},
                          {"Up 1", QAccessible::Button, -1},
                          {"Frame 1 top", QAccessible::StaticText, -1},
                          {"Apply", QAccessible::Button, -1}});
    EXPECT_EQ(FindNamed(root, QStringLiteral("Lift-off"))->text(QAccessible::Value),
              QStringLiteral("2mm [default]"));

    // The state follows the page: a click clears Enable 2 and its step; Smoothing turns on.
    MouseSettings settings = page.Settings();
    settings.smoothing = 1;
    // The steps array counts from 0 while the names count from 1, so steps[1] is what "Enable 2"
    // and "Step 2" show. The one flag drives both boxes. Only the copy changes here; the page
    // follows at SetSettings.
    settings.steps[1].enabled = false;
    page.SetSettings(settings);
    ExpectControls(root, {{"Enable 2", QAccessible::CheckBox, 0},
                          {"Step 2", QAccessible::CheckBox, 0},
                          {"Smoothing", QAccessible::CheckBox, 1},
                          {"Smoothing indicator", QAccessible::CheckBox, 1}});

    // A frame's value is the colour it shows.
    page.SetStepColour(1, 0x0000FF);
    // SetStepColour counts steps from 1, unlike the steps array, so step 1 is Frame 1. Red sits in
    // the lowest byte of the colour, which is why 0x0000FF reads as "Red" and not as blue.
    EXPECT_EQ(FindNamed(root, QStringLiteral("Frame 1 top"))->text(QAccessible::Value),
              QStringLiteral("Red"));
}

TEST(AccessibilityTest, PopupsAreNamedAndSwatchesSayTheirColour)
{
    HotkeyPopup hotkey(Skin().set);
    QAccessibleInterface* hotkeyRoot = Access(&hotkey);
    EXPECT_EQ(hotkeyRoot->text(QAccessible::Name), QStringLiteral("CUSTOM HOTKEY"));
    EXPECT_EQ(hotkeyRoot->role(), QAccessible::Dialog);
    ExpectReadable(hotkeyRoot);
    ExpectControls(hotkeyRoot, {{"Ctrl", QAccessible::CheckBox, 0},
                                {"Shift", QAccessible::CheckBox, 0},
                                {"Alt", QAccessible::CheckBox, 0},
                                {"Win", QAccessible::CheckBox, 0},
                                {"Key", QAccessible::StaticText, -1},
                                {"Save", QAccessible::Button, -1}});
    // A screen reader ticks a box as a click does.
    QAccessibleInterface* ctrl = FindNamed(hotkeyRoot, QStringLiteral("Ctrl"));
    ASSERT_NE(ctrl->actionInterface(), nullptr);
    ctrl->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // The state is asked again through the same interface, so the toggle must have reached the box
    // itself.
    EXPECT_TRUE(ctrl->state().checked);

    // The popup is given a pointer to this page, so the page is declared first and outlives it.
    SensorPage page(Skin().set);
    ColourPopup colour(1, &page, Skin().set);
    QAccessibleInterface* colourRoot = Access(&colour);
    EXPECT_EQ(colourRoot->text(QAccessible::Name), QStringLiteral("CPI LED COLOUR"));
    ExpectReadable(colourRoot);
    ExpectControls(colourRoot, {{"Red", QAccessible::CheckBox, 0},
                                {"Green", QAccessible::CheckBox, 0},
                                {"Blue", QAccessible::CheckBox, 0},
                                {"Yellow", QAccessible::CheckBox, 0},
                                {"Orange", QAccessible::CheckBox, 0},
                                {"Purple", QAccessible::CheckBox, 0},
                                {"Cyan", QAccessible::CheckBox, 0},
                                {"White", QAccessible::CheckBox, 0}});
    colour.ColourButton(1)->click();
    EXPECT_TRUE(FindNamed(colourRoot, QStringLiteral("Red"))->state().checked);
}

TEST(AccessibilityTest, SupportHelpAndMessagePagesAreReadable)
{
    SupportPage support(Skin().set, QStringLiteral("www.quorvex.com"), QString());
    HelpPage help(Skin().set, QStringLiteral("www.quorvex.com"));
    NoMousePage noMouse(Skin().set);
    // The list's type is spelled out because the three pages have different classes and no common
    // type would be deduced.
    for (QWidget* page : std::initializer_list<QWidget*>{&support, &help, &noMouse}) {
        SCOPED_TRACE(page->accessibleName().toStdString());
        ExpectReadable(Access(page));
        EXPECT_FALSE(page->accessibleDescription().isEmpty());
    }
    QAccessibleInterface* version = FindNamed(Access(&support), QStringLiteral("Software Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->role(), QAccessible::StaticText);
    EXPECT_FALSE(version->text(QAccessible::Value).isEmpty());
    ASSERT_NE(version->textInterface(), nullptr);
    EXPECT_EQ(version->textInterface()->text(0, -1), version->text(QAccessible::Value));

    for (const int number : {kSysMsgResetConfirm, kSysMsgDefaultConfirm, kSysMsgNoMouse}) {
        MessagePopup popup(number, Skin().set, nullptr);
        SCOPED_TRACE(number);
        ExpectReadable(Access(&popup));
        EXPECT_FALSE(popup.accessibleDescription().isEmpty());
    }
}

// ---------------------------------------------------------------------------------------------
// Every text a picture shows is somewhere a screen reader reads it: each line of the names and
// descriptions given to the windows is, word for word, a text the artwork draws.

// The string literals of the artwork's sources, adjacent literals joined as the compiler
// joins them, escapes read.
QSet<QString> ArtworkTexts()
{
    QSet<QString> texts;
    const QStringList files{QStringLiteral("button_page"),   QStringLiteral("sensor_page"),
                            QStringLiteral("colour_popup"),  QStringLiteral("hotkey_popup"),
                            QStringLiteral("support_page"),  QStringLiteral("help_page"),
                            QStringLiteral("no_mouse_page"), QStringLiteral("main_window"),
                            QStringLiteral("message_popup")};
    // A backslash is matched together with the character after it, so an escaped quote does not
    // end the literal. The white space after the closing quote belongs to the match, so its end
    // falls on the next literal's opening quote when only space lies between. The raw string needs
    // its own delimiter because the pattern itself contains a bracket followed by a quote.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)"(\s*))re"));
    for (const QString& file : files) {
        QFile source(QStringLiteral(VX7_SOURCE_DIR "/artwork/%1_pictures.cpp").arg(file));
        // EXPECT is used because ASSERT cannot return from a function that yields a value. A file
        // that does not open adds no texts.
        EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString code = QString::fromUtf8(source.readAll());
        QString joined;
        qsizetype end = -1;
        for (auto it = literal.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A literal that starts where the last match ended continues the same text. In "A" "B"
            // the first match covers offsets 0 to 3 and ends at 4, where the second starts, so
            // "AB" is stored. With a comma between them the starts differ, and "A" is stored
            // before "B" is begun.
            if (m.capturedStart() != end && !joined.isEmpty()) {
                texts.insert(joined);
                joined.clear();
            }
            QString piece = m.captured(1);
            // The file holds the escape as six plain characters, while the widgets' texts hold the
            // real dash. Only this escape and the line break are translated; others stay as
            // written.
            piece.replace(QStringLiteral("\\u2013"), QStringLiteral("\u2013"));
            piece.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            joined += piece;
            end = m.capturedEnd();
        }
        // A text is stored when the next one begins, so the last of each file has to be stored
        // here.
        if (!joined.isEmpty()) texts.insert(joined);
    }
    return texts;
}

bool Drawn(const QSet<QString>& drawn, const QString& text)
{
    if (drawn.contains(text)) return true;
    // "STEP %1" and the support page's card numbers are drawn from a number.
    static const QRegularExpression numbered(QStringLiteral(R"(^(.*?)(\d+)$)"));
    // The first group is lazy so that the second takes all the closing digits. "STEP 12" splits
    // into "STEP " and "12", and "STEP %1" is looked up; a greedy group would leave "STEP 1" and
    // miss it.
    const QRegularExpressionMatch m = numbered.match(text);
    // A text of digits alone is accepted without a lookup.
    return m.hasMatch() && (m.captured(1).isEmpty() || drawn.contains(m.captured(1) + "%1"));
}

void ExpectDrawnWordForWord(const QSet<QString>& drawn, QWidget& window)
{
    QList<QWidget*> all = window.findChildren<QWidget*>();
    // findChildren returns descendants at every depth but not the window itself.
    all.prepend(&window);
    for (QWidget* w : all) {
        const QStringList lines = w->accessibleDescription().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Splitting an empty description still gives one empty line, so widgets without a
            // description pass through here.
            if (lines[i].isEmpty()) continue;
            // Said in words, not drawn: how a keyboard user leaves the hotkey popup's key field.
            if (lines[i] == QLatin1String(HotkeyPopup::kHowToLeave)) continue;
            SCOPED_TRACE(w->accessibleName().toStdString() + ": " + lines[i].toStdString());
            // A drawn text may itself hold a line break.
            if (i + 1 < lines.size() && drawn.contains(lines[i] + "\n" + lines[i + 1])) {
                // This step passes over the second half, and the loop's own step then moves on to
                // the next text.
                ++i;
                continue;
            }
            EXPECT_TRUE(Drawn(drawn, lines[i]));
        }
    }
}

TEST(AccessibilityTest, DescriptionsAreThePicturesTextsWordForWord)
{
    const QSet<QString> drawn = ArtworkTexts();
    // If the sources yield almost nothing, the test stops here instead of failing on line after
    // line below.
    ASSERT_GT(drawn.size(), 50);
    ButtonPage buttons(Skin().set);
    SensorPage sensor(Skin().set);
    HotkeyPopup hotkey(Skin().set);
    ColourPopup colour(1, &sensor, Skin().set);
    SupportPage support(Skin().set, QStringLiteral("www.quorvex.com"), QString());
    HelpPage help(Skin().set, QStringLiteral("www.quorvex.com"));
    NoMousePage noMouse(Skin().set);
    for (QWidget* w : std::initializer_list<QWidget*>{&buttons, &sensor, &hotkey, &colour, &support,
                                                      &help, &noMouse}) {
        ExpectDrawnWordForWord(drawn, *w);
    }
    EXPECT_TRUE(drawn.contains(hotkey.accessibleName()));
    EXPECT_TRUE(drawn.contains(colour.accessibleName()));
    for (const int number : {kSysMsgResetConfirm, kSysMsgDefaultConfirm, kSysMsgNoMouse}) {
        MessagePopup popup(number, Skin().set, nullptr);
        // The title must be drawn exactly as it stands, so the set is asked directly, without
        // Drawn's allowance for numbers.
        EXPECT_TRUE(drawn.contains(popup.accessibleName())) << number;
        ExpectDrawnWordForWord(drawn, popup);
        // Its buttons are called what their pictures say (OK, CANCEL, RESET), not by the
        // answer they give; the close box draws no word.
        for (const SkinnedButton* button :
             popup.findChildren<SkinnedButton*>(Qt::FindDirectChildrenOnly)) {
            // The popup is never shown, so isVisible would be false for every button. isHidden is
            // true only for those the popup itself has hidden.
            if (button->isHidden() || button->accessibleName() == QLatin1String("Close")) continue;
            EXPECT_TRUE(drawn.contains(button->accessibleName()))
                << number << ": " << button->accessibleName().toStdString();
        }
    }
}

}  // namespace
}  // namespace vx7
