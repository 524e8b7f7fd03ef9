#pragma once
// The bind combo button: a picture button that shows the caption of its current binding and
// drops down a bind menu of the bindings its row allows.

#include <QString>

#include "vx7/skin/combo_button.h"

namespace vx7 {

class BindMenu;

// Signals: itemPicked(entry id) for a pick, before the button adopts it (the receiver may clear
// adopt pick meanwhile); menuClosed() once the menu has hidden; hoverStarted() on hover start.
class BindButton : public ComboButton {
    Q_OBJECT
    Q_PROPERTY(int currentId READ CurrentId)
public:
    static constexpr QRgb kTextColor = 0xFFFFFFFF;
    static constexpr QRgb kHoverTextColor = 0xFFFDC415;
    static constexpr int kCaptionIndent = 7;

    explicit BindButton(QWidget* parent = nullptr, Clock* clock = nullptr);
    ~BindButton() override;

    // The first call creates the menu, as wide as the button less 2 pixels. An id already
    // present is ignored.
    void AddMenuItem(int id, const QString& caption);
    // Shows the entry's caption and takes its id; an id the menu does not hold changes nothing.
    void SelectMenuItem(int id);
    // A keyboard binding: caption, id and modifier bits set directly, without a report.
    void SetBinding(const QString& caption, int id, int modifiers);

    [[nodiscard]] BindMenu* Menu() const { return bindMenu_; }
    [[nodiscard]] int CurrentId() const { return ChosenItem(); }
    [[nodiscard]] int Modifiers() const { return modifiers_; }

    // 0: the next pick leaves caption and id alone, once.
    void SetAdoptPick(bool adopt) { SetFollowChoice(adopt); }
    [[nodiscard]] bool AdoptPick() const { return FollowChoice(); }
    void SetOpenUpward(bool up) { SetOpenUpwards(up); }

protected:
    void AfterPress() override;

private:
    BindMenu* bindMenu_ = nullptr;
    int modifiers_ = -1;
};

}  // namespace vx7
