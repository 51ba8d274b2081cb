#pragma once

#include <core/app/help/help_export.h>

#include <QPointer>
#include <QString>
#include <QThread>

#include <optional>

namespace Kelvane::AppHelp {

/// Where the update check asks, and where the notice's links lead.
struct KELVANE_APP_HELP_EXPORT UpdateSource
{
    /// The HTTPS address of the check; empty: no check.
    QString address;
    /// The https address that a notice's links are appended to; empty: links open nothing.
    QString linkBase;
    /// A PEM file of certificates to trust instead of the system's (tests); empty for the
    /// system's.
    QString trustedCertificates;

    /// The core settings' updateAddress and updateLinkBase. UI thread.
    static UpdateSource fromCoreSettings();
};

/// The one update check of a windowed start, on a thread of its own: fetches the address,
/// and when the reply is a 200 HTML page without the running build's marker, hands the page
/// to the UI thread, which shows it in an UpdateDialog. Any failure of the transfer shows
/// nothing. Deletes itself when done.
class KELVANE_APP_HELP_EXPORT UpdateCheckThread : public QThread
{
    Q_OBJECT
public:
    UpdateCheckThread(QObject* display, UpdateSource source);
    ~UpdateCheckThread() override;

protected:
    void run() override;

private:
    QPointer<QObject> m_display;
    UpdateSource m_source;
};

/// Starts the update check and shows its notice.
class KELVANE_APP_HELP_EXPORT UpdateNotifier
{
public:
    UpdateNotifier() = delete;

    /// The bounds of the check.
    static constexpr int TIMEOUT_SECONDS = 30;
    static constexpr qint64 MAX_REPLY_BYTES = 1024 * 1024;
    /// The link prefix of a notice: a link "update:path" opens linkBase + "path".
    static const QString LINK_PREFIX;

    /// The marker of the running build: a reply that contains it means that no newer build
    /// exists.
    static QString marker();
    /// Starts the check for the display (the UI thread's context object; a notice for a
    /// display that is gone is dropped) and returns at once; the running thread, or null when
    /// the source has no address. UI thread.
    static QThread* start(QObject* display, const UpdateSource& source);
    /// Posts the notice of the text to the display's thread.
    static void notify(QObject* display, const QString& text, const UpdateSource& source);
    /// The check itself, on a worker thread: the page to show, or none (the marker found, a
    /// failed transfer, a status other than 200, a type other than text/html, a reply above
    /// the cap). A failure to set up the secure connection is reported to the problem hook.
    static std::optional<QString> fetchNotice(const UpdateSource& source);
};

} // namespace Kelvane::AppHelp
