#pragma once
// The button assignment page: one bind combo button per mouse button and Apply.

#include <QString>
#include <array>
#include <functional>

#include "vx7/profiles/profile_record.h"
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
    explicit ButtonPage(SkinImageSet& skin, QWidget* parent = nullptr,
                                  Clock* clock = nullptr);
    ~ButtonPage() override;

    // Shows the record's bindings of buttons 0 to 4.
    void LoadBindings(const ProfileRecord& record);
    // Writes rows 1 to 5 into the record's button entries 0 to 4.
    void StoreBindings(ProfileRecord& record) const;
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
    // 1 just before a bind menu hides, 0 just after.
    void menuClosing(int value);
    // The hotkey popup of a row is about to run modally (tests and the owner may watch it).
    void hotkeyPopupOpened(HotkeyPopup* popup);

public slots:
    // Enter and Escape never close the page.
    void accept() override {}
    void reject() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnRowNotice(int row, int code, int value);
    void RunHotkeyPopup(int row);
    void RefreshTooltip(int row);

    SkinImageSet& skin_;
    QString dataFolderText_;
    std::array<BindButton*, kRowCount> rows_{};
    SkinnedButton* apply_ = nullptr;
};

}  // namespace vx7
