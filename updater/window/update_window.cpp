#include "vx7/updater_window/update_window.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStringList>
#include <cstdio>
#include <future>
#include <optional>
#include <vector>

#include "vx7/layout/windows.h"
#include "vx7/profiles/text.h"
#include "vx7/skin/image_file.h"
#include "vx7/updater_window/updater_pictures.h"

namespace vx7 {

namespace {

namespace updater_window = layout::updater_window;

constexpr QRgb kLabelWhite = 0xFFFFFFFF;

// Empty: the pictures built into the program.
std::function<QImage(int)>& PictureLoader()
{
    static std::function<QImage(int)> loader;
    return loader;
}

constexpr std::size_t kPictureCount = updater_window::kPictureIds.size();

struct PictureSet {
    std::array<bool, kPictureCount> loaded{};
    std::array<QImage, kPictureCount> images;
    std::array<QString, kPictureCount> problems;  // empty when loaded
};

struct PictureCache : PictureSet {
    // The first screen's pictures being read on another thread.
    std::optional<std::future<PictureSet>> pending;
};

std::size_t PictureIndex(int id)
{
    for (std::size_t i = 0; i < kPictureCount; ++i)
        if (updater_window::kPictureIds[i] == id) return i;
    return kPictureCount;
}

void TakePending(PictureCache& cache)
{
    if (!cache.pending) return;
    PictureSet read = cache.pending->get();
    cache.pending.reset();
    for (std::size_t i = 0; i < kPictureCount; ++i) {
        if (!read.loaded[i] || cache.loaded[i]) continue;
        cache.loaded[i] = true;
        cache.images[i] = std::move(read.images[i]);
        cache.problems[i] = std::move(read.problems[i]);
    }
}

PictureCache& Cache()
{
    static PictureCache cache;
    return cache;
}

}  // namespace

QImage CropImage(const QImage& image, const layout::Rect& rect)
{
    if (image.isNull()) return {};
    if (!rect.LiesInside(layout::Size{image.width(), image.height()})) return {};
    // The whole picture (a screen's background) is shared, not copied.
    if (rect.left == 0 && rect.top == 0 && rect.Width() == image.width() &&
        rect.Height() == image.height()) {
        return image;
    }
    return image.copy(rect.left, rect.top, rect.Width(), rect.Height());
}

const QImage& UpdateWindow::Picture(int id)
{
    // Each picture on its first use, kept for the run: the first screen needs three of the
    // nine. The first use is on the user-interface thread, as every later one.
    PictureCache& cache = Cache();
    TakePending(cache);
    for (std::size_t i = 0; i < updater_window::kPictureIds.size(); ++i) {
        if (updater_window::kPictureIds[i] != id) continue;
        if (!cache.loaded[i]) {
            cache.loaded[i] = true;
            if (PictureLoader()) {
                cache.images[i] = PictureLoader()(id);
                if (cache.images[i].isNull()) cache.problems[i] = QStringLiteral("cannot be read");
            } else {
                cache.images[i] =
                    ReadImageFile(artwork::UpdaterPicturePath(id), &cache.problems[i]);
            }
        }
        return cache.images[i];
    }
    static const QImage none;
    return none;
}

QString UpdateWindow::PictureFailures()
{
    // Every picture, so the message names all that fail.
    for (const int id : updater_window::kPictureIds) (void)Picture(id);
    const PictureCache& cache = Cache();
    QStringList lines;
    for (std::size_t i = 0; i < updater_window::kPictureIds.size(); ++i) {
        if (cache.problems[i].isEmpty()) continue;
        lines << QStringLiteral("picture %1 (%2): %3")
                     .arg(updater_window::kPictureIds[i])
                     .arg(artwork::UpdaterPicturePath(updater_window::kPictureIds[i]),
                          cache.problems[i]);
    }
    return lines.join(QLatin1Char('\n'));
}

void UpdateWindow::SetPictureLoader(std::function<QImage(int)> loader)
{
    TakePending(Cache());
    PictureLoader() = std::move(loader);
    Cache() = PictureCache{};
}

void UpdateWindow::PrepareFirstPictures()
{
    PictureCache& cache = Cache();
    if (PictureLoader() || cache.pending) return;
    // Decoded while Qt starts: the first frame need not wait for it. The first frame shows
    // only the ready screen's normal picture; the others follow it.
    const std::array ids{updater_window::kReady.normalPicture};
    cache.pending = std::async(std::launch::async, [ids] {
        PictureSet read;
        for (const int id : ids) {
            const std::size_t i = PictureIndex(id);
            if (i == kPictureCount || read.loaded[i]) continue;
            read.loaded[i] = true;
            read.images[i] = ReadImageFile(artwork::UpdaterPicturePath(id), &read.problems[i]);
        }
        return read;
    });
}

UpdateWindow::UpdateWindow(HidChannel& channel, updater::ReleaseSource source, QWidget* parent)
    : SkinnedPanel(parent, Qt::Dialog | Qt::FramelessWindowHint),
      close_(this, SkinFlavour::Updater),
      progress_(this),
      currentVersion_(this, SkinFlavour::Updater),
      update_(this, SkinFlavour::Updater),
      cancel_(this, SkinFlavour::Updater),
      latestVersion_(this, SkinFlavour::Updater),
      updater_(channel, bridge_, std::move(source))
{
    setWindowTitle(QString::fromLatin1(kUpdaterProgramName));
    // The program's icon as the package installs it into the icon theme; looked up once the
    // window is on screen, as the theme's folders take a while to search.
    RunAfterFirstFrame(
        [this] { setWindowIcon(QIcon::fromTheme(QStringLiteral("vx7-firmware-update"))); });
    setFixedSize(updater_window::kSize.width, updater_window::kSize.height);

    // Nothing can be pressed before the first screen says so.
    update_.setEnabled(false);
    cancel_.setEnabled(false);
    close_.setControlId(kCloseButtonId);
    update_.setControlId(kUpdateButtonId);
    cancel_.setControlId(kCancelButtonId);
    currentVersion_.setControlId(kCurrentVersionLabelId);
    latestVersion_.setControlId(kLatestVersionLabelId);
    // The pictures carry every caption; the names are for screen readers and tests.
    close_.setAccessibleName(QStringLiteral("Close"));
    update_.setAccessibleName(QStringLiteral("Update"));
    cancel_.setAccessibleName(QStringLiteral("Cancel"));
    progress_.setAccessibleName(QStringLiteral("Progress"));
    currentVersion_.setAccessibleName(QStringLiteral("Current version"));
    latestVersion_.setAccessibleName(QStringLiteral("Latest version"));
    currentVersion_.setAccessibleDescription(QStringLiteral("Current firmware version:"));
    latestVersion_.setAccessibleDescription(QStringLiteral("Latest firmware version:"));

    // The window itself holds the keyboard at first, where Enter and Escape answer the screen;
    // Tab reaches the buttons.
    setFocus(Qt::OtherFocusReason);

    connect(&close_, &QAbstractButton::clicked, this, &QWidget::close);
    connect(&cancel_, &QAbstractButton::clicked, this, &QWidget::close);
    connect(&update_, &QAbstractButton::clicked, this, &UpdateWindow::StartUpdate);

    // Queued, never blocking: the workers report while they hold the mouse.
    const auto queued = Qt::QueuedConnection;
    connect(&bridge_, &UpdaterBridge::updateEnabled, &update_, &QWidget::setEnabled, queued);
    connect(&bridge_, &UpdaterBridge::cancelEnabled, &cancel_, &QWidget::setEnabled, queued);
    connect(&bridge_, &UpdaterBridge::currentVersionText, &currentVersion_, &SkinnedLabel::SetText,
            queued);
    connect(&bridge_, &UpdaterBridge::latestVersionText, &latestVersion_, &SkinnedLabel::SetText,
            queued);
    connect(&bridge_, &UpdaterBridge::progress, &progress_, &SkinnedProgressBar::SetPosition,
            queued);
    connect(&bridge_, &UpdaterBridge::readyScreen, this, &UpdateWindow::ShowReadyScreen, queued);
    connect(&bridge_, &UpdaterBridge::successScreen, this, &UpdateWindow::ShowSuccessScreen,
            queued);
    connect(&bridge_, &UpdaterBridge::failureScreen, this, &UpdateWindow::ShowFailureScreen,
            queued);
    connect(&bridge_, &UpdaterBridge::message, this, &UpdateWindow::ShowMessageBox, queued);
    connect(&bridge_, &UpdaterBridge::updateOffered, &update_, &QWidget::setVisible, queued);
    connect(&bridge_, &UpdaterBridge::unconfirmed, this, &UpdateWindow::ShowUnconfirmed, queued);
}

UpdateWindow::~UpdateWindow()
{
    updater_.RequestStop();
}

void UpdateWindow::Open()
{
    // The ready screen with nothing to press while the worker looks for the mouse; that look may
    // take seconds, and the window answers the user meanwhile.
    ShowReadyScreen();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    updater_.Start();
}

QImage UpdateWindow::Cut(int picture, const layout::Rect& rect)
{
    return CropImage(CheckedPicture(picture), rect);
}

const QImage& UpdateWindow::CheckedPicture(int picture)
{
    const QImage& image = Picture(picture);
    if (image.isNull() && !uiLoadFailed_) {
        uiLoadFailed_ = true;
        // Which pictures and why, on stderr at once and under the box's text.
        const QString details = PictureFailures();
        std::fprintf(stderr, "vx7-firmware-update: %s\n%s\n", kUiLoadFailed, qPrintable(details));
        // The screen is set up to its end; the program ends once the box is closed.
        QMetaObject::invokeMethod(
            this,
            [this, details] {
                QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kUpdaterProgramName),
                                QString::fromLatin1(kUiLoadFailed), QMessageBox::Ok, this);
                box.setInformativeText(details);
                box.exec();
                updater_.RequestStop();
                QCoreApplication::exit(1);
            },
            Qt::QueuedConnection);
    }
    return image;
}

void UpdateWindow::Place(QWidget& control, const layout::Rect& rect)
{
    control.setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

void UpdateWindow::SetButtonImages(SkinnedButton& button, int normal, int over, int down,
                                   const layout::Rect& rect)
{
    Place(button, rect);
    // The hover and pressed pictures when first shown: the first frame needs neither.
    button.SetImages(
        Cut(normal, rect), [this, over, rect] { return Cut(over, rect); },
        [this, down, rect] { return Cut(down, rect); });
    CheckPicturesSoon({over, down});
}

void UpdateWindow::CheckPicturesSoon(std::initializer_list<int> pictures)
{
    // A picture that cannot be had is told once the screen is out, not first when the user
    // points at its button.
    RunAfterFirstFrame([this, ids = std::vector<int>(pictures)] {
        for (const int id : ids) (void)CheckedPicture(id);
    });
}

void UpdateWindow::ShowReadyScreen()
{
    const updater_window::Screen& s = updater_window::kReady;
    screen_ = Screen::Ready;
    SetBackgroundImage(Cut(s.normalPicture, layout::Rect{0, 0, updater_window::kSize.width,
                                                         updater_window::kSize.height}));
    close_.hide();

    const layout::Rect bar = updater_window::kReadyProgress.rect;
    Place(progress_, bar);
    progress_.SetTrackImage(Cut(s.normalPicture, bar));
    progress_.SetFillImage([this, picture = s.pressedPicture, bar] { return Cut(picture, bar); });
    progress_.SetRange(0, 100);
    progress_.SetPosition(0);
    progress_.show();

    SetButtonImages(update_, s.normalPicture, s.hoverPicture, s.pressedPicture,
                    updater_window::kReadyUpdate.rect);
    update_.setEnabled(false);
    update_.show();
    SetButtonImages(cancel_, s.normalPicture, s.hoverPicture, s.pressedPicture,
                    updater_window::kReadyCancel.rect);
    cancel_.setEnabled(false);
    cancel_.show();
    DescribeScreen(updater_window::kReadyCancel,
                   {QStringLiteral("FIRMWARE UPDATE"),
                    QStringLiteral("Keep the mouse connected until the update is done.")});

    const layout::Rect current = updater_window::kReadyCurrentVersion.rect;
    Place(currentVersion_, current);
    currentVersion_.SetBackgroundImage(Cut(s.normalPicture, current));
    currentVersion_.SetText(QString::fromLatin1(vx7::kNoVersionText));
    currentVersion_.SetCenterHorizontally(true);
    currentVersion_.SetTextColor(kLabelWhite);
    currentVersion_.show();

    const layout::Rect latest = updater_window::kReadyLatestVersion.rect;
    Place(latestVersion_, latest);
    latestVersion_.SetBackgroundImage(Cut(s.normalPicture, latest));
    latestVersion_.SetCenterHorizontally(true);
    latestVersion_.SetTextColor(kLabelWhite);
    latestVersion_.show();
}

void UpdateWindow::ShowSuccessScreen()
{
    const updater_window::Screen& s = updater_window::kSuccess;
    screen_ = Screen::Success;
    updating_ = false;
    SetBackgroundImage(Cut(s.normalPicture, layout::Rect{0, 0, updater_window::kSize.width,
                                                         updater_window::kSize.height}));
    progress_.hide();
    latestVersion_.hide();
    update_.hide();
    close_.hide();

    SetButtonImages(cancel_, s.normalPicture, s.hoverPicture, s.pressedPicture,
                    updater_window::kSuccessOk.rect);
    cancel_.show();
    cancel_.update();
    DescribeScreen(updater_window::kSuccessOk,
                   {QStringLiteral("UPDATE COMPLETE"),
                    QStringLiteral("Your VX7 runs the new firmware and is ready to use.")});

    const layout::Rect current = updater_window::kSuccessCurrentVersion.rect;
    Place(currentVersion_, current);
    currentVersion_.SetBackgroundImage(Cut(s.normalPicture, current));
    currentVersion_.show();
    currentVersion_.update();
}

void UpdateWindow::ShowFailureScreen()
{
    const updater_window::Screen& s = updater_window::kFailure;
    screen_ = Screen::Failure;
    updating_ = false;
    SetBackgroundImage(Cut(s.normalPicture, layout::Rect{0, 0, updater_window::kSize.width,
                                                         updater_window::kSize.height}));
    close_.setEnabled(true);
    close_.hide();

    cancel_.setEnabled(true);
    SetButtonImages(cancel_, s.normalPicture, s.hoverPicture, s.pressedPicture,
                    updater_window::kFailureOk.rect);
    cancel_.show();
    cancel_.update();
    DescribeScreen(
        updater_window::kFailureOk,
        {QStringLiteral("UPDATE ERROR"), QStringLiteral("The update tool has met an error."),
         QStringLiteral("Please reconnect the device\nand restart the tool.")});

    progress_.hide();
    currentVersion_.hide();
    latestVersion_.hide();
    update_.hide();
}

void UpdateWindow::ShowUnconfirmed(const QString& text)
{
    // Written and finished, but the mouse is not back to show its version: no picture says
    // that, so the ready screen stays with its full bar, the box tells how to check, and the
    // window may close.
    updating_ = false;
    update_.hide();
    cancel_.setEnabled(true);
    DescribeScreen(updater_window::kReadyCancel, {QStringLiteral("FIRMWARE UPDATE"), text});
    ShowMessageBox(text);
}

void UpdateWindow::DescribeScreen(const layout::Control& cancelPlace,
                                  std::initializer_list<QString> pictureTexts)
{
    // The control under Cancel reads OK on the last screens: a screen reader says what it shows.
    cancel_.setAccessibleName(QString::fromUtf8(cancelPlace.name.data(),
                                                static_cast<qsizetype>(cancelPlace.name.size())));
    const QString description = QStringList(pictureTexts).join(QLatin1Char('\n'));
    if (accessibleDescription() == description) return;
    setAccessibleDescription(description);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void UpdateWindow::StartUpdate()
{
    // The core starts at most one update per run, whatever the number of presses.
    if (updater_.PressUpdate()) updating_ = true;
}

void UpdateWindow::ShowMessageBox(const QString& text)
{
    // Also on stderr, for a start from a terminal and for a log; terminal-safe, as the text may
    // quote a file name.
    std::fprintf(stderr, "vx7-firmware-update: %s\n",
                 DisplayText(text.toStdString(), 4096).c_str());
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kUpdaterProgramName), text,
                    QMessageBox::Ok, this);
    box.exec();
    emit messageShown(text);
}

void UpdateWindow::reject()
{
    // Escape and every close come here. While blocks are written nothing closes the window: a
    // half-written mouse can be recovered, but the user must not be invited to cause one.
    if (!CanClose()) return;
    updater_.RequestStop();
    SkinnedPanel::reject();
}

void UpdateWindow::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    updater_.RequestStop();
    SkinnedPanel::closeEvent(event);
}

void UpdateWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter acts as OK on the final screens only; on the ready screen it does nothing.
            if (screen_ == Screen::Success || screen_ == Screen::Failure) close();
            return;
        default:
            SkinnedPanel::keyPressEvent(event);
    }
}

void UpdateWindow::mousePressEvent(QMouseEvent* event)
{
    // Presses on the buttons stay with them; what reaches here is the window's own surface
    // (and the labels and the bar, which take no clicks).
    if (event->button() != Qt::LeftButton) {
        SkinnedPanel::mousePressEvent(event);
        return;
    }
    BeginSurfaceDrag(event);
}

}  // namespace vx7
