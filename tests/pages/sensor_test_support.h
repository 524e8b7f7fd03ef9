#pragma once
// What the sensor page's and colour popup's tests share: the rendered skin pictures and
// finding a control by its accessible name.

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <string_view>

#include "vx7/layout/geometry.h"
#include "vx7/pages/sensor_page.h"
#include "vx7/profiles/mouse_settings.h"
#include "vx7/skin/skin_images.h"

namespace vx7::sensor_test {

// The sheets the build renders; a failed cut fails the test instead of ending the program.
inline SkinImageSet& RenderedSkin()
{
    static SkinImageSet skin(QStringLiteral(VX7_BUILD_DIR "/opt/vx7/Resources"),
                             {[] { ADD_FAILURE() << "a skin sheet is missing"; }, [] {}});
    return skin;
}

// The record shown on the page, and the page taken back into a record, as the main window does
// both: the record's button bindings stay as they are.
inline void Load(SensorPage& page, const ProfileRecord& record)
{
    page.SetSettings(SettingsFromRecord(record));
}
inline void Store(SensorPage& page, ProfileRecord& record)
{
    page.ShowSnappedCpi();
    MouseSettings settings = page.Settings();
    settings.buttons = SettingsFromRecord(record).buttons;
    WriteSettingsToRecord(settings, record);
}

inline QString Name(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The one child with that accessible name, or null (and a failure) when there is none or more.
template <class T = QWidget>
T* Control(const QWidget& root, const QString& name)
{
    T* found = nullptr;
    int count = 0;
    for (QWidget* child : root.findChildren<QWidget*>()) {
        if (child->accessibleName() != name) continue;
        ++count;
        found = qobject_cast<T*>(child);
    }
    EXPECT_EQ(count, 1) << "control " << name.toStdString();
    return count == 1 ? found : nullptr;
}

inline QRect ToQRect(const layout::Rect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Number of pixels in which two pictures of one size differ by more than a rounding step.
inline int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2) {
                ++differing;
            }
        }
    }
    return differing;
}

}  // namespace vx7::sensor_test
