/*
 * Shows the support page as one sheet picture with two version labels and three buttons laid over
 * it at their layout rectangles. Download and Default are handled by the page's own slots, while
 * Update is passed on as a signal. The owner then checks for the mouse and calls
 * LaunchFirmwareTool with the answer, so nothing here talks to the mouse itself. The skin is
 * shared by reference with the popups and the background painter, and must outlive the page.
 */
#include "support_page.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <utility>

#include "desktop_links.h"
#include "message_popup.h"
#include "vx7/base/version_text.h"
#include "vx7/device/mouse_commands.h"
#include "vx7/layout/windows.h"
#include "vx7/profiles/program_paths.h"
#include "vx7/skin/layout_controls.h"
#include "vx7/skin/skin_images.h"
#include "vx7/skin/skinned_button.h"
#include "vx7/skin/skinned_label.h"
#include "vx7/version.h"

namespace vx7 {

namespace {

namespace support_page = layout::support_page;
using layout::SheetId;

constexpr int kVersionFontHeight = 16;
// QRgb is laid out as 0xAARRGGBB, so this is opaque white.
constexpr QRgb kVersionTextColor = 0xFFFFFFFF;

SkinnedLabel* MakeVersionText(QWidget* parent, SkinImageSet& skin, const layout::Control& control,
                              const QString& text)
{
    auto* label = new SkinnedLabel(parent);
    PlaceControl(label, control);
    // The label carries the piece of the page's own sheet that lies under its rectangle, so its
    // text appears to stand directly on the page's picture.
    label->SetBackgroundImage(skin.CutSkinImage(SheetId::UpdateNormal, control.rect));
    label->SetFontHeight(kVersionFontHeight);
    label->SetTextColor(kVersionTextColor);
    label->SetText(text);
    return label;
}

// The sheets go in as normal, hover and pressed; the normal one is also the page's background, so
// a button at rest blends into it.
SkinnedButton* MakeButton(QWidget* parent, SkinImageSet& skin, const layout::Control& control)
{
    return BuildButton<SkinnedButton>(
        parent, skin, control, {SheetId::UpdateNormal, SheetId::UpdateOver, SheetId::UpdateDown});
}

}  // namespace

SupportPage::SupportPage(SkinImageSet& skin, QString supportHost, QString programFolder,
                         QWidget* parent)
    : SkinnedPanel(parent, Qt::Widget),
      skin_(skin),
      supportHost_(std::move(supportHost)),
      programFolder_(std::move(programFolder))
{
    setAccessibleName(QStringLiteral("Support"));
    skin_.Require(SheetId::UpdateNormal);
    // The capture binds to the skin object itself rather than to the page, so the painter relies
    // on the skin's lifetime and not on this.
    SetBackgroundSource(
        QSize(layout::support_page::kSize.width, layout::support_page::kSize.height),
        [&skin = skin_](QPainter& painter, const QRegion& area) {
            skin.PaintSheet(painter, SheetId::UpdateNormal, area);
        });
    // The labels and buttons get the page as their parent, so Qt deletes them with it and the raw
    // pointers need no cleanup.
    softwareVersion_ = MakeVersionText(this, skin_, support_page::kSoftwareVersion,
                                       QString::fromLatin1(kShownSoftwareVersion));
    // Until the owner calls SetFirmwareVersion, the label reads as it does when no mouse is there.
    firmwareVersion_ = MakeVersionText(this, skin_, support_page::kFirmwareVersion,
                                       QString::fromLatin1(kNoVersionText));
    download_ = MakeButton(this, skin_, support_page::kDownload);
    update_ = MakeButton(this, skin_, support_page::kUpdate);
    default_ = MakeButton(this, skin_, support_page::kDefault);

    connect(download_, &SkinnedButton::clicked, this, &SupportPage::OpenDownloads);
    // One signal is wired straight to another: the press starts nothing here, and the tool runs
    // only when the owner calls LaunchFirmwareTool.
    connect(update_, &SkinnedButton::clicked, this, &SupportPage::updateRequested);
    connect(default_, &SkinnedButton::clicked, this, &SupportPage::RestoreDefaultProfile);

    // What the page's picture says, word for word, for screen readers.
    const auto lines = [](std::initializer_list<QString> texts) {
        return QStringList(texts).join(QLatin1Char('\n'));
    };
    setAccessibleDescription(
        lines({QStringLiteral("SUPPORT & UPDATE"), QStringLiteral("HOW TO UPDATE THE FIRMWARE"),
               QStringLiteral("1"), QStringLiteral("Keep the mouse connected"),
               QStringLiteral("Plug the VX7 straight into a USB port of this computer."),
               QStringLiteral("2"), QStringLiteral("Press UPDATE"),
               QStringLiteral("The firmware update tool opens and finds the mouse by itself."),
               QStringLiteral("3"), QStringLiteral("Wait for the result"),
               QStringLiteral("Do not unplug the mouse until the tool reports that it is done.")}));
    firmwareVersion_->setAccessibleDescription(lines(
        {QStringLiteral("FIRMWARE VERSION"), QStringLiteral("The program inside your mouse")}));
    softwareVersion_->setAccessibleDescription(
        lines({QStringLiteral("SOFTWARE VERSION"), QStringLiteral("This configuration program")}));
    update_->setAccessibleDescription(QStringLiteral("UPDATE"));
    download_->setAccessibleDescription(
        lines({QStringLiteral("DOWNLOAD"),
               QStringLiteral("DOWNLOAD opens the downloads page of our support site with the "
                              "newest software and firmware.")}));
    default_->setAccessibleDescription(
        lines({QStringLiteral("DEFAULT"), QStringLiteral("RESTORE DEFAULTS"),
               QStringLiteral("Sets the buttons, CPI steps and sensor options of the active "
                              "profile back to their defaults and writes them to the mouse.")}));
}

SupportPage::~SupportPage() = default;

void SupportPage::SetFirmwareVersion(int versionNumber)
{
    // The sign is tested before the cast, because -1 as a 16-bit unsigned number would be 65535
    // and show up as a version. Other values must fit in 16 bits.
    const QString text = versionNumber < 0 ? QString::fromLatin1(kNoVersionText)
                                           : QString::fromStdString(LabelledVersionText(
                                                 static_cast<std::uint16_t>(versionNumber)));
    // Kept while the page is hidden; shown as it is the next time the page comes up.
    firmwareVersion_->SetText(text);
}

QString SupportPage::FirmwareVersionText() const
{
    // The label is the only place the text is kept, so this returns what the page shows.
    return firmwareVersion_->GetText();
}

QString SupportPage::FirmwareToolPath() const
{
    // Both conversions use UTF-8, so a folder name with non-ASCII letters is not garbled by them.
    return QString::fromStdString(FirmwareUpdateProgramPath(programFolder_.toStdString()));
}

void SupportPage::OpenDownloads()
{
    // Only the path is fixed here; the host is the one given to the constructor.
    OpenUrl(SupportSiteUrl(supportHost_, QStringLiteral("/downloads")), this);
}

// The mouse is checked before the program file, so with both absent the user hears only about the
// mouse. Each failure is shown to the user before its result is returned, so the caller need not
// report it again.
FirmwareToolLaunch SupportPage::LaunchFirmwareTool(bool mousePresent)
{
    if (!mousePresent) {
        MessagePopup popup(kSysMsgNoMouse, skin_, this);
        popup.exec();
        return FirmwareToolLaunch::NoMouse;
    }

    const QString path = FirmwareToolPath();
    const QFileInfo file(path);
    // A folder of that name, or a file without execute permission, also counts as missing and gets
    // the advice to reinstall.
    if (!file.isFile() || !file.isExecutable()) {
        ShowProgramMessage(this, QStringLiteral("The firmware update program was not found:\n%1\n\n"
                                                "Reinstall VX7 Configuration Software to get it "
                                                "back.")
                                     .arg(path));
        return FirmwareToolLaunch::Missing;
    }
    // Detached, in this program's folder and environment (a chosen emulator reaches it too);
    // the two programs share nothing else, and nothing comes back.
    QProcess process;
    // Program and arguments are set separately and no shell is involved, so spaces in the path
    // need no quoting.
    process.setProgram(path);
    process.setArguments({QStringLiteral("0")});
    // A detached program is not tied to this local object, which can go out of scope while the
    // tool keeps running.
    if (!process.startDetached()) {
        // Both values go into one arg call, so a "%2" inside the path is not taken for the place
        // of the error text.
        ShowProgramMessage(this, QStringLiteral("The firmware update program could not be "
                                                "started:\n%1\n\n%2")
                                     .arg(path, process.errorString()));
        return FirmwareToolLaunch::StartFailed;
    }
    // This says only that the program was launched, not that an update succeeded.
    return FirmwareToolLaunch::Started;
}

void SupportPage::RestoreDefaultProfile()
{
    MessagePopup popup(kSysMsgDefaultConfirm, skin_, this);
    // Any result other than Yes leaves the profile alone; the restoring itself is up to whoever
    // receives the signal.
    if (popup.exec() != kSysMsgYes) return;
    emit restoreDefaultRequested();
}

void SupportPage::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handler ignores a press, which hands it to the parent widget; accepting it
    // without calling the base class stops that.
    event->accept();
}

}  // namespace vx7
