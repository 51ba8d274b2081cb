#pragma once

#include <core/app/help/help_export.h>

#include <core/ui/kit/shelldialog.h>

#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <optional>

namespace Kelvane::AppHelp {

/// A browser for downloaded HTML: it loads no resource (no remote or local image, style
/// sheet or page), runs nothing and follows no link itself; a clicked link is only
/// reported (anchorClicked).
class KELVANE_APP_HELP_EXPORT NoticeBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit NoticeBrowser(QWidget* parent);
    ~NoticeBrowser() override;

    /// Nothing, for every resource; counts the requests.
    QVariant loadResource(int type, const QUrl& name) override;
    int refusedResources() const { return m_refused; }

private:
    int m_refused = 0;
};

/// Opens the links of the update notice: a link that starts with the link prefix is
/// appended, without the prefix, to the link base, and opened in the system's browser only
/// when the result is an https address under the base. The browser never navigates itself.
class KELVANE_APP_HELP_EXPORT UpdateLinkListener : public QObject
{
    Q_OBJECT
public:
    UpdateLinkListener(NoticeBrowser& browser, QString linkBase);
    ~UpdateLinkListener() override;

    /// The address the link opens, or none when it opens nothing.
    static std::optional<QUrl> target(const QString& location, const QString& linkBase);
    /// Opens the address in the system's browser; replaceable for tests. A failure to open
    /// is ignored.
    using Opener = std::function<bool(const QUrl&)>;
    static void setOpener(Opener opener);

private:
    void linkClicked(const QUrl& link);

    QString m_linkBase;
};

/// The window of the update notice: the downloaded page in a NoticeBrowser. A top-level
/// window with the usual decorations (not always on top), 600 x 600 pixels at first.
class KELVANE_APP_HELP_EXPORT UpdateDialog : public Ui::ShellDialog
{
    Q_OBJECT
public:
    UpdateDialog(QString text, QString linkBase);
    ~UpdateDialog() override;

    static const QString TITLE;

    /// Builds and shows a notice window for the page (UI thread); deleted when closed.
    static UpdateDialog* showNotice(const QString& text, const QString& linkBase);

    std::optional<QSize> getInitialSize() const override;
    QString getTitle() const override;
    void createContents(QWidget* area) override;
    NoticeBrowser* browser() const { return m_browser; }

private:
    QString m_text;
    QString m_linkBase;
    NoticeBrowser* m_browser = nullptr;
};

} // namespace Kelvane::AppHelp
