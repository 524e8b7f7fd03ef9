#include "contact_sheet.h"

#include <QImageReader>
#include <QPainter>
#include <vector>

#include "kit.h"
#include "pictures.h"
#include "vx7/layout/windows.h"

namespace vx7::artwork {

namespace {

constexpr int kMargin = 40;
constexpr int kGap = 28;
constexpr int kLabelHeight = 24;
constexpr int kMaxWidth = 3 * 1068 + 2 * kGap + 2 * kMargin;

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

struct Item {
    QString label;
    QImage image;
};

struct Group {
    QString title;
    std::vector<Item> items;
};

QImage ReadBack(const QString& path, QString* error)
{
    QImageReader reader(path);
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
    QImage window = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&window);
    if (selectedTab != nullptr) {
        const layout::Rect& r = selectedTab->rect;
        p.drawImage(QPoint(r.left, r.top),
                    selectedSheet.copy(r.left, r.top, r.Width(), r.Height()));
    }
    p.drawImage(QPoint(area.left, area.top), page);
    p.end();
    return window;
}

}  // namespace

QImage MakeContactSheet(const QString& resourcesFolder, const QString& updaterFolder,
                        QString* error)
{
    std::vector<Group> groups;
    // How the windows put the pictures together.
    {
        auto sheet = [&](layout::SheetId id) {
            const std::string_view file = layout::Sheet(id).file;
            return ReadBack(resourcesFolder + QLatin1Char('/') +
                                QString::fromUtf8(file.data(), static_cast<int>(file.size())),
                            error);
        };
        const QImage background = sheet(layout::SheetId::MainBk);
        const QImage pressed = sheet(layout::SheetId::MainDown);
        namespace main_window = layout::main_window;
        if (!background.isNull() && !pressed.isNull()) {
            Group group{QStringLiteral("Put together: the main window with each page"), {}};
            const struct {
                const char* label;
                const layout::Control* tab;
                layout::SheetId page;
                bool shortPage;
            } views[] = {
                {"Button Setting selected", &main_window::kButtonSetting,
                 layout::SheetId::ButtonsNormal, false},
                {"Advanced selected", &main_window::kAdvanced, layout::SheetId::MSensorNormal,
                 false},
                {"Support selected", &main_window::kSupport, layout::SheetId::UpdateNormal, false},
                {"Help selected", &main_window::kHelp, layout::SheetId::SupportNormal, true},
                {"no mouse connected", nullptr, layout::SheetId::NoDeviceNormal, true},
            };
            for (const auto& view : views) {
                QImage page = sheet(view.page);
                if (page.isNull()) continue;
                if (view.page == layout::SheetId::MSensorNormal) page = SensorPreview(page);
                group.items.push_back({QString::fromLatin1(view.label),
                                       Compose(background, pressed, view.tab, page,
                                               view.shortPage ? main_window::kShortPageArea
                                                              : main_window::kPageArea)});
            }
            groups.push_back(std::move(group));
        }
    }

    for (const layout::SheetInfo& sheet : layout::kSheets) {
        const QString title = FamilyName(sheet.family);
        if (groups.empty() || groups.back().title != title) groups.push_back({title, {}});
        const QString file =
            QString::fromUtf8(sheet.file.data(), static_cast<int>(sheet.file.size()));
        QImage image = ReadBack(resourcesFolder + QLatin1Char('/') + file, error);
        QString label = file + QStringLiteral("  \u2014  ") + StateName(sheet.state);
        if (!sheet.used) label += QStringLiteral("  (no window uses it)");
        if (sheet.id == layout::SheetId::MSensorNormal && !image.isNull()) {
            image = SensorPreview(image);
            label += QStringLiteral("  (frames see-through, shown over the first step colours)");
        }
        groups.back().items.push_back({label, image});
    }
    for (const layout::updater_window::Screen& screen : layout::updater_window::kScreens) {
        Group group{
            QStringLiteral("Firmware update program: %1 screen")
                .arg(QString::fromUtf8(screen.name.data(), static_cast<int>(screen.name.size()))),
            {}};
        const std::pair<int, const char*> pictures[] = {{screen.normalPicture, "normal"},
                                                        {screen.hoverPicture, "hover"},
                                                        {screen.pressedPicture, "pressed"}};
        for (const auto& [id, state] : pictures) {
            const QString path = updaterFolder + QStringLiteral("/%1.png").arg(id);
            group.items.push_back(
                {QStringLiteral("picture %1  \u2014  %2").arg(id).arg(QLatin1String(state)),
                 ReadBack(path, error)});
        }
        groups.push_back(std::move(group));
    }

    // Lay out: each group starts a new row and flows to the right.
    struct Placed {
        QPoint at;
        const Item* item;
    };
    struct Heading {
        int y;
        QString title;
    };
    std::vector<Placed> placed;
    std::vector<Heading> headings;
    int y = kMargin + 70;
    for (const Group& group : groups) {
        headings.push_back({y, group.title});
        y += 36;
        int x = kMargin;
        int rowHeight = 0;
        for (const Item& item : group.items) {
            const int w = item.image.isNull() ? 200 : item.image.width();
            const int h = (item.image.isNull() ? 100 : item.image.height()) + kLabelHeight;
            if (x > kMargin && x + w > kMaxWidth - kMargin) {
                x = kMargin;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            placed.push_back({QPoint(x, y), &item});
            x += w + kGap;
            rowHeight = std::max(rowHeight, h);
        }
        y += rowHeight + kGap + 12;
    }

    QImage sheet(kMaxWidth, y + kMargin, QImage::Format_RGB32);
    sheet.fill(QColor(12, 12, 12));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Text(p, QRectF(kMargin, kMargin, 2000, 40), QStringLiteral("VX7 artwork \u2014 contact sheet"),
         Font(30, QFont::Bold), colour::kAccent);
    Text(p, QRectF(kMargin, kMargin + 40, 2400, 24),
         QStringLiteral("The %1 skin sheets of the configuration program and the %2 pictures of "
                        "the firmware update program, read back from the build tree, at full "
                        "size.")
             .arg(layout::kSheetCount)
             .arg(layout::updater_window::kPictureIds.size()),
         Font(16), colour::kTextDim);
    for (const Heading& heading : headings) {
        Text(p, QRectF(kMargin, heading.y, 2000, 30), heading.title, Font(20, QFont::Bold),
             colour::kText);
    }
    for (const Placed& at : placed) {
        Text(p, QRectF(at.at.x(), at.at.y(), 1400, kLabelHeight - 4), at.item->label, Font(14),
             colour::kTextDim);
        const QPoint imageAt(at.at.x(), at.at.y() + kLabelHeight);
        if (at.item->image.isNull()) {
            p.fillRect(QRect(imageAt, QSize(200, 100)), QColor(120, 0, 0));
            Text(p, QRectF(imageAt, QSizeF(200, 100)), QStringLiteral("MISSING"),
                 Font(20, QFont::Bold), colour::kText, Qt::AlignCenter);
            continue;
        }
        p.drawImage(imageAt, at.item->image);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(imageAt, at.item->image.size()).adjusted(-1.5, -1.5, 0.5, 0.5));
    }
    p.end();
    return sheet;
}

}  // namespace vx7::artwork
