/*
 * Builds one tall picture from the artwork files on disk, with labels and headings. The work runs
 * in three passes: GatherGroups reads the pictures into titled groups, LayOut gives each label and
 * picture a position, and MakeContactSheet paints them. Layout has to come before painting because
 * the image's height is known only afterwards. The placed items point into the groups, so the
 * groups must stay alive and unchanged until painting ends. A picture that cannot be read stays in
 * its group as a null image, while the shared error string keeps the first failure.
 */
#include "contact_sheet.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "kit.h"
#include "pictures.h"
#include "vx7/layout/windows.h"

namespace vx7::artwork {

namespace {

constexpr int kMargin = 40;
constexpr int kGap = 28;
constexpr int kLabelHeight = 24;
// 3 * 1068 + 2 * 28 + 2 * 40 = 3340, which is room for three pictures of 1068 side by side with
// their gaps and both margins.
constexpr int kMaxWidth = 3 * 1068 + 2 * kGap + 2 * kMargin;

// The title is also what AddSkinSheets compares to decide where a group ends, so families that
// follow each other in the sheet table need different titles.
QString FamilyName(layout::Family family)
{
    switch (family) {
        case layout::Family::MainWindow:
            return QStringLiteral("Main window");
        case layout::Family::SensorPage:
            return QStringLiteral("Sensor settings page (Advanced)");
        case layout::Family::NoMouseMessage:
            return QStringLiteral("Message popup: no mouse");
        case layout::Family::ButtonPage:
            return QStringLiteral("Button assignment page");
        case layout::Family::SupportPage:
            return QStringLiteral("Support and update page");
        case layout::Family::MessagePopup:
            return QStringLiteral("Message popup: restore defaults");
        case layout::Family::ColourPopup:
            return QStringLiteral("CPI LED colour popup");
        case layout::Family::HelpPage:
            return QStringLiteral("Help page");
        case layout::Family::ErrorMessage:
            return QStringLiteral("Error message");
        case layout::Family::NoMousePage:
            return QStringLiteral("No-mouse page");
        case layout::Family::HotkeyPopup:
            return QStringLiteral("Custom hotkey popup");
        case layout::Family::ResetMessage:
            return QStringLiteral("Message popup: reset to default");
    }
    // Reached just for a value that none of the cases names; the title is then empty.
    return {};
}

QString StateName(layout::SheetState state)
{
    switch (state) {
        case layout::SheetState::Background:
            return QStringLiteral("background");
        case layout::SheetState::Normal:
            return QStringLiteral("normal");
        case layout::SheetState::Hover:
            return QStringLiteral("hover");
        case layout::SheetState::Pressed:
            return QStringLiteral("pressed");
        case layout::SheetState::Disabled:
            return QStringLiteral("disabled");
    }
    return {};
}

// A null image is a valid value here and means the file could not be read. LayOut and DrawCell
// both test for it.
struct Item {
    QString label;
    QImage image;
};

struct Group {
    QString title;
    std::vector<Item> items;
};

// Returns a null image on failure and leaves it to the caller to go on or stop. The message is
// written only while the error string is still empty, so the caller has to start with an empty
// one; a null pointer means no message is wanted.
QImage ReadBack(const QString& path, QString* error)
{
    QImageReader reader(path);
    // The format is taken from the file's bytes, so a name whose ending does not fit the content
    // can still be read.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull() && error != nullptr && error->isEmpty()) {
        *error = QStringLiteral("cannot read back %1: %2").arg(path, reader.errorString());
    }
    return image;
}

// The main window as the program puts it together: its background, the selected tab's
// pressed picture and one page in the page area.
QImage Compose(const QImage& background, const QImage& selectedSheet,
               const layout::Control* selectedTab, const QImage& page, const layout::Rect& area)
{
    // The conversion gives a separate image in a format QPainter can blend on, and leaves the
    // caller's background as it was for the next page.
    QImage window = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&window);
    // Without a selected tab the background's own tabs stay as they are, as in the view with no
    // mouse connected.
    if (selectedTab != nullptr) {
        const layout::Rect& tab = selectedTab->rect;
        // The pressed sheet uses the same coordinates as the window, so one rectangle serves both
        // for cutting the tab out and for placing it.
        p.drawImage(QPoint(tab.left, tab.top),
                    selectedSheet.copy(tab.left, tab.top, tab.Width(), tab.Height()));
    }
    p.drawImage(QPoint(area.left, area.top), page);
    // Painting has to end before the image is handed out.
    p.end();
    return window;
}

// A string view need not end in a zero byte, so the length is passed along with the data.
QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QImage ReadSheet(const QString& resourcesFolder, layout::SheetId sheetId, QString* error)
{
    return ReadBack(resourcesFolder + QLatin1Char('/') + FromView(layout::Sheet(sheetId).file),
                    error);
}

// How the windows put the pictures together: the main window with each page in place.
// Without the background or the pressed tabs there is nothing to put together.
void AddComposedWindows(std::vector<Group>& groups, const QString& resourcesFolder, QString* error)
{
    namespace main_window = layout::main_window;
    const QImage background = ReadSheet(resourcesFolder, layout::SheetId::MainBk, error);
    const QImage pressed = ReadSheet(resourcesFolder, layout::SheetId::MainDown, error);
    if (background.isNull() || pressed.isNull()) return;

    Group group{QStringLiteral("Put together: the main window with each page"), {}};
    // The tab names and the sheet names do not run in parallel: the Support tab shows UpdateNormal
    // and the Help tab shows SupportNormal. A null tab leaves no tab pressed, and shortPage
    // chooses which of the two page areas the picture goes into.
    const struct {
        const char* label;
        const layout::Control* tab;
        layout::SheetId page;
        bool shortPage;
    } views[] = {
        {"Button Setting selected", &main_window::kButtonSetting, layout::SheetId::ButtonsNormal,
         false},
        {"Advanced selected", &main_window::kAdvanced, layout::SheetId::MSensorNormal, false},
        {"Support selected", &main_window::kSupport, layout::SheetId::UpdateNormal, false},
        {"Help selected", &main_window::kHelp, layout::SheetId::SupportNormal, true},
        {"no mouse connected", nullptr, layout::SheetId::NoDeviceNormal, true},
    };
    for (const auto& view : views) {
        QImage page = ReadSheet(resourcesFolder, view.page, error);
        // A missing page drops just this view. ReadSheet has already recorded the error.
        if (page.isNull()) continue;
        // The sensor sheet has see-through frames, so it is replaced by its preview before it goes
        // into the window.
        if (view.page == layout::SheetId::MSensorNormal) page = SensorPreview(page);
        const layout::Rect& area =
            view.shortPage ? main_window::kShortPageArea : main_window::kPageArea;
        group.items.push_back(
            {QString::fromLatin1(view.label), Compose(background, pressed, view.tab, page, area)});
    }
    groups.push_back(std::move(group));
}

// Every skin sheet, grouped by the window it belongs to (the sheet table keeps a window's
// sheets together).
void AddSkinSheets(std::vector<Group>& groups, const QString& resourcesFolder, QString* error)
{
    for (const layout::SheetInfo& sheet : layout::kSheets) {
        const QString title = FamilyName(sheet.family);
        // A new group starts when the title differs from that of the last group. A family split up
        // in the table would therefore appear twice under the same heading.
        if (groups.empty() || groups.back().title != title) groups.push_back({title, {}});
        const QString file = FromView(sheet.file);
        QImage image = ReadBack(resourcesFolder + QLatin1Char('/') + file, error);
        QString label = file + QStringLiteral("  \u2014  ") + StateName(sheet.state);
        if (!sheet.used) label += QStringLiteral("  (no window uses it)");
        // An unreadable sheet is not passed to the preview and stays null, so it is still drawn as
        // missing.
        if (sheet.id == layout::SheetId::MSensorNormal && !image.isNull()) {
            image = SensorPreview(image);
            label += QStringLiteral("  (frames see-through, shown over the first step colours)");
        }
        groups.back().items.push_back({label, image});
    }
}

// The update program's pictures, one group per screen.
void AddUpdaterScreens(std::vector<Group>& groups, const QString& updaterFolder, QString* error)
{
    for (const layout::updater_window::Screen& screen : layout::updater_window::kScreens) {
        Group group{QStringLiteral("Firmware update program: %1 screen").arg(FromView(screen.name)),
                    {}};
        // The picture number is also the file name, so picture 12 would be read from 12.png in the
        // updater folder.
        const std::pair<int, const char*> pictures[] = {{screen.normalPicture, "normal"},
                                                        {screen.hoverPicture, "hover"},
                                                        {screen.pressedPicture, "pressed"}};
        for (const auto& [pictureId, state] : pictures) {
            const QString path = updaterFolder + QStringLiteral("/%1.png").arg(pictureId);
            group.items.push_back(
                {QStringLiteral("picture %1  \u2014  %2").arg(pictureId).arg(QLatin1String(state)),
                 ReadBack(path, error)});
        }
        groups.push_back(std::move(group));
    }
}

// The order of the groups is the order of the sheet; the first unreadable picture is the one
// reported.
std::vector<Group> GatherGroups(const QString& resourcesFolder, const QString& updaterFolder,
                                QString* error)
{
    // The calls also fix the order of reading, and with it which failure counts as the first.
    std::vector<Group> groups;
    AddComposedWindows(groups, resourcesFolder, error);
    AddSkinSheets(groups, resourcesFolder, error);
    AddUpdaterScreens(groups, updaterFolder, error);
    return groups;
}

// Holds a pointer, not a copy, so it is valid only as long as the groups it was laid out from.
struct PlacedItem {
    QPoint topLeft;  // of the label; the picture sits below it
    const Item* item;
};

struct Heading {
    int top;
    QString title;
};

struct SheetLayout {
    std::vector<PlacedItem> items;
    std::vector<Heading> headings;
    int height = 0;
};

// Each group starts a new row under its heading and flows to the right, wrapping at the
// sheet's width. The placed items point into groups.
SheetLayout LayOut(const std::vector<Group>& groups)
{
    SheetLayout arrangement;
    // The 70 below the margin holds the two title lines: they end at y 104 and the first heading
    // starts at 110.
    int top = kMargin + 70;
    for (const Group& group : groups) {
        arrangement.headings.push_back({top, group.title});
        top += 36;
        int left = kMargin;
        int rowHeight = 0;
        for (const Item& item : group.items) {
            // The 200 by 100 stands for an unreadable picture and must match the box that DrawCell
            // paints.
            const int width = item.image.isNull() ? 200 : item.image.width();
            const int height = (item.image.isNull() ? 100 : item.image.height()) + kLabelHeight;
            // The first picture of a row is placed without the test, so one wider than the sheet
            // does not leave an empty row above it. With pictures of 1068 the row starts at 40,
            // 1136 and 2232; the third ends at 3300, exactly the limit, and the fourth wraps.
            if (left > kMargin && left + width > kMaxWidth - kMargin) {
                left = kMargin;
                top += rowHeight + kGap;
                rowHeight = 0;
            }
            arrangement.items.push_back({QPoint(left, top), &item});
            left += width + kGap;
            rowHeight = std::max(rowHeight, height);
        }
        // The last row has not been added by the wrap above, so its height is counted here. An
        // empty group adds no row height and keeps just its heading and spacing.
        top += rowHeight + kGap + 12;
    }
    arrangement.height = top + kMargin;
    return arrangement;
}

void DrawTitle(QPainter& p)
{
    Text(p, QRectF(kMargin, kMargin, 2000, 40), QStringLiteral("VX7 artwork \u2014 contact sheet"),
         Font(30, QFont::Bold), colour::kAccent);
    Text(p, QRectF(kMargin, kMargin + 40, 2400, 24),
         QStringLiteral("The %1 skin sheets of the configuration program and the %2 pictures of "
                        "the firmware update program, read back from the build tree, at full "
                        "size.")
             .arg(layout::kSheetCount)
             .arg(layout::updater_window::kPictureIds.size()),
         Font(16), colour::kTextDim);
}

// One picture with its label above it and a thin frame; a red "MISSING" box in place of a
// picture that could not be read.
void DrawCell(QPainter& p, const PlacedItem& cell)
{
    Text(p, QRectF(cell.topLeft.x(), cell.topLeft.y(), 1400, kLabelHeight - 4), cell.item->label,
         Font(14), colour::kTextDim);
    // The picture starts below the label by the same kLabelHeight that LayOut added to the cell's
    // height.
    const QPoint imageAt(cell.topLeft.x(), cell.topLeft.y() + kLabelHeight);
    const QImage& image = cell.item->image;
    if (image.isNull()) {
        p.fillRect(QRect(imageAt, QSize(200, 100)), QColor(120, 0, 0));
        Text(p, QRectF(imageAt, QSizeF(200, 100)), QStringLiteral("MISSING"), Font(20, QFont::Bold),
             colour::kText, Qt::AlignCenter);
        return;
    }
    p.drawImage(imageAt, image);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::NoBrush);
    // The offsets put the one-pixel line just outside the picture, so the frame hides none of its
    // pixels.
    p.drawRect(QRectF(imageAt, image.size()).adjusted(-1.5, -1.5, 0.5, 0.5));
}

}  // namespace

QImage MakeContactSheet(const QString& resourcesFolder, const QString& updaterFolder,
                        QString* error)
{
    // Must outlive the painting loop below, since the arrangement points to its items.
    const std::vector<Group> groups = GatherGroups(resourcesFolder, updaterFolder, error);
    const SheetLayout arrangement = LayOut(groups);

    QImage sheet(kMaxWidth, arrangement.height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and this format has no transparency, so the dark fill
    // is also what shows through see-through pictures.
    sheet.fill(QColor(12, 12, 12));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawTitle(p);
    for (const Heading& heading : arrangement.headings) {
        Text(p, QRectF(kMargin, heading.top, 2000, 30), heading.title, Font(20, QFont::Bold),
             colour::kText);
    }
    for (const PlacedItem& cell : arrangement.items) DrawCell(p, cell);
    p.end();
    return sheet;
}

}  // namespace vx7::artwork
