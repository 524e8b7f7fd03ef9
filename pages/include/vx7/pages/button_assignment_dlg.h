#pragma once
// The button assignment page: one bind combo button per mouse button and Apply.

#include <QString>

#include "vx7/profiles/profile_record.h"
#include "vx7/skin/skn_image_dialog.h"

namespace vx7 {

class SkinImageSet;

class CButtonAssignmentDlg : public CSknImageDialog {
    Q_OBJECT
public:
    // A child page; the owner places it in its page area.
    explicit CButtonAssignmentDlg(SkinImageSet& skin, QWidget* parent = nullptr);
    ~CButtonAssignmentDlg() override;

    // Shows the record's bindings of buttons 0 to 4.
    void LoadBindings(const ProfileRecord& record);
    // Writes rows 1 to 5 into the record's button entries 0 to 4.
    void StoreBindings(ProfileRecord& record) const;
    // The data folder in effect when the owner created the page; kept, never read here.
    void SetDataFolderText(const QString& text) { dataFolderText_ = text; }

signals:
    void applyRequested();
    // 1 just before a bind menu hides, 0 just after.
    void menuClosing(int value);

private:
    SkinImageSet& skin_;
    QString dataFolderText_;
};

}  // namespace vx7
