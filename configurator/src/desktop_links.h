#pragma once
// Addresses of the support site and the way the program hands them to the desktop.

#include <QString>
#include <QUrl>

class QWidget;

namespace vx7 {

// The program's name as every message box of it is titled.
inline constexpr const char* kConfiguratorName = "VX7 Configuration Software";

// "https://<host><path>" for a bare host name (optionally with ":port"); an invalid address
// when the host is not a plain host name, so nothing odd ever reaches the desktop.
[[nodiscard]] QUrl SupportSiteUrl(const QString& host, const QString& path);

// A mail to the support team at the support site's domain (its host without "www." or a
// port); invalid for a host that is not a plain host name.
[[nodiscard]] QUrl SupportMailUrl(const QString& host);

// Asks the desktop to open the address and returns at once: the browser or mail program runs
// on its own. When no program could be asked at all, the user is told in a message box over
// `messageParent`, with the address so that it can be typed by hand. True when handed over.
bool OpenUrl(const QUrl& url, QWidget* messageParent);

// A message box with the program's name as title, the text and an OK button; modal.
void ShowProgramMessage(QWidget* parent, const QString& text);

}  // namespace vx7
