/*
 * Builds the support site's web and mail addresses from a configured host name and passes them to
 * the desktop. Both builders let IsPlainHost judge the host first and answer a bad one with an
 * invalid QUrl. OpenUrl accepts that invalid value and turns it into a message, so callers can
 * chain the two without a check between.
 */
#include "desktop_links.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace vx7 {

namespace {

// Letters, digits, '-' and '.', with an optional ":port" of up to five digits.
bool IsPlainHost(const QString& host)
{
    // Split at the first colon: a second one lands in the port and fails the digit test.
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? host : host.left(colon);
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        // Needed because isLetterOrNumber also accepts letters and digits beyond ASCII.
        if (c.unicode() > 0x7F) return false;
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.')) return false;
    }
    if (colon >= 0) {
        const QString port = host.mid(colon + 1);
        if (port.isEmpty() || port.size() > 5) return false;
        for (QChar c : port) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        }
    }
    return true;
}

}  // namespace

QUrl SupportSiteUrl(const QString& host, const QString& path)
{
    if (!IsPlainHost(host)) return {};
    // The path must bring its own leading slash, or it would run into the host name.
    QUrl url(QStringLiteral("https://") + host + path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    return url;
}

QUrl SupportMailUrl(const QString& host)
{
    if (!IsPlainHost(host)) return {};
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    QString domain = colon < 0 ? host : host.left(colon);
    if (domain.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) domain = domain.mid(4);
    if (domain.isEmpty()) return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QStringLiteral("support@") + domain);
    return url.isValid() ? url : QUrl();
}

bool OpenUrl(const QUrl& url, QWidget* messageParent)
{
    // The desktop starts the browser detached; nothing here waits for it.
    if (url.isValid() && QDesktopServices::openUrl(url)) return true;
    // An invalid address has no useful text to show, so words stand in for it.
    const QString shown = url.isValid() ? url.toString() : QStringLiteral("(no valid address)");
    ShowProgramMessage(messageParent,
                       QStringLiteral("No program could be started to open %1.").arg(shown));
    return false;
}

void ShowProgramMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kConfiguratorName), text,
                    QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace vx7
