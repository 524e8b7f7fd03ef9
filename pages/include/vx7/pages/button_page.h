#pragma once
// The button assignment page: one bind combo button per mouse button and Apply.

#include <QString>
#include <array>
#include <functional>

#include "vx7/profiles/mouse_settings.h"
#include "vx7/skin/skinned_panel.h"

namespace vx7 {

class Clock;
class HotkeyPopup;
class SkinnedButton;
class BindButton;
class SkinImageSet;

class ButtonPage : public SkinnedPanel {
    Q_OBJECT
public:
    static constexpr int kRowCount = 5;

    // A child page; the owner places it in its page area. The rows' reopen guard reads `clock`
    // (the system clock when none is given); it must outlive the page.
    explicit ButtonPage(SkinImageSet& skin, QWidget* parent = nullptr, Clock* clock = nullptr);
    ~ButtonPage() override;

    // Shows the bindings of buttons 0 to 4 and keeps the settings for Settings().
    void SetSettings(const MouseSettings& settings);
    // The settings last given, with the bindings rows 1 to 5 show as buttons 0 to 4.
    [[nodiscard]] MouseSettings Settings() const;
    // The data folder in effect when the owner created the page; kept, never read here.
    void SetDataFolderText(const QString& text) { dataFolderText_ = text; }
    [[nodiscard]] const QString& DataFolderText() const { return dataFolderText_; }

    // Row 1 to 5.
    [[nodiscard]] BindButton* Row(int row) const { return rows_.at(row - 1); }
    [[nodiscard]] SkinnedButton* ApplyButton() const { return apply_; }

    // The tooltip text of a row showing action id `id`.
    [[nodiscard]] static QString BindingTooltip(int id);
    static const QString kApplyTooltip;

signals:
    void applyRequested();
    // The hotkey popup of a row is about to run modally (tests and the owner may watch it).
    void hotkeyPopupOpened(HotkeyPopup* popup);

public slots:
    // Enter and Escape never close the page.
    void accept() override {}
    void reject() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeRowPick(int row, int entry);
    void RunHotkeyPopup(int row);
    void RefreshTooltip(int row);
    // Names and describes the page and its controls for screen readers.
    void DescribeForScreenReaders();

    SkinImageSet& skin_;
    MouseSettings settings_;
    QString dataFolderText_;
    std::array<BindButton*, kRowCount> rows_{};
    SkinnedButton* apply_ = nullptr;
};

}  // namespace vx7
