#pragma once
// The sensor page's lift-off choice: a combo button whose menu lists the distances by id.
// Its interface is the bind combo button's (AddMenuItem, SelectMenuItem, current id), so the
// page does not care which of the two it holds.

#include <QString>
#include <QWidget>
#include <vector>

#include "vx7/skin/wdx_combo_button.h"

namespace vx7 {

class LiftOffCombo : public CWdxComboButton {
    Q_OBJECT
public:
    explicit LiftOffCombo(QWidget* parent = nullptr);
    ~LiftOffCombo() override;

    // Appends an entry; an id that is already present changes nothing.
    void AddMenuItem(int id, const QString& caption);
    // Shows the entry's caption and makes it current; an unknown id changes nothing.
    void SelectMenuItem(int id);
    // Id of the current choice, -1 before the first.
    [[nodiscard]] int CurrentId() const { return currentId_; }
    // The menu's window, for tests and for placing it.
    [[nodiscard]] QWidget* MenuWindow() const;

private:
    class Menu;

    Menu* menu_ = nullptr;  // owned by the base button
    int currentId_ = -1;
};

}  // namespace vx7
