/*
 * Shows a downloaded page in a window whose browser loads nothing from outside the page and
 * follows no link by itself. createContents ties a listener to the browser; a click reaches that
 * listener, which turns the link into an address under the link base or drops it, and passes the
 * address to the opener. The opener is one function shared by the whole process: the system's
 * browser until setOpener replaces it.
 */
#include "updatedialog.h"

#include "updatenotifier.h"

#include <core/ui/resources/namedresource.h>

#include <QDesktopServices>
#include <QHBoxLayout>

namespace Kelvane::AppHelp {

namespace {

UpdateLinkListener::Opener& opener()
{
    static UpdateLinkListener::Opener s_opener = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return s_opener;
}

} // namespace

const QString UpdateDialog::TITLE = QStringLiteral("A newer Kelvane is available");

NoticeBrowser::NoticeBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    // A click then emits anchorClicked without changing the page, which leaves the decision to the
    // listener.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::StyledPanel);
}

NoticeBrowser::~NoticeBrowser() = default;

QVariant NoticeBrowser::loadResource(int /*type*/, const QUrl& /*name*/)
{
    // Downloaded HTML gets nothing from outside itself: no remote images that tell the
    // server who reads, no local files.
    ++m_refused;
    return {};
}

// The browser is the parent, so it deletes the listener and the creator keeps no pointer.
UpdateLinkListener::UpdateLinkListener(NoticeBrowser& browser, QString linkBase)
    : QObject(&browser)
    , m_linkBase(std::move(linkBase))
{
    connect(&browser, &QTextBrowser::anchorClicked, this, &UpdateLinkListener::linkClicked);
}

UpdateLinkListener::~UpdateLinkListener() = default;

void UpdateLinkListener::setOpener(Opener newOpener)
{
    opener() = std::move(newOpener);
}

std::optional<QUrl> UpdateLinkListener::target(const QString& location, const QString& linkBase)
{
    const QString& prefix = UpdateNotifier::LINK_PREFIX;
    if (!location.startsWith(prefix) || linkBase.isEmpty())
        return std::nullopt;
    const QUrl base(linkBase, QUrl::StrictMode);
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty())
        return std::nullopt;
    // The two are joined as plain text: with a base that ends in the host kelvane.example, the
    // link update:.net/x would name the host kelvane.example.net. The comparison with the host and
    // port of the base refuses that.
    const QUrl url(linkBase + location.mid(prefix.size()), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host() != base.host()
        || url.port() != base.port() || !url.userInfo().isEmpty())
        return std::nullopt;
    // Under the base also after "." and ".." are resolved.
    const QUrl normalised = url.adjusted(QUrl::NormalizePathSegments);
    // With the base path /releases/, the link update:../../admin becomes /admin and no longer
    // starts with the base.
    const QString baseText = base.adjusted(QUrl::NormalizePathSegments).toString();
    if (!normalised.toString().startsWith(baseText))
        return std::nullopt;
    return normalised;
}

void UpdateLinkListener::linkClicked(const QUrl& link)
{
    // The browser shows the same page whatever happens: it never navigates.
    if (const std::optional<QUrl> url = target(link.toString(QUrl::FullyEncoded), m_linkBase))
        (void)opener()(*url);
}

UpdateDialog::UpdateDialog(QString text, QString linkBase)
    : ShellDialog(nullptr, Ui::SHELL_TRIM)
    , m_text(std::move(text))
    , m_linkBase(std::move(linkBase))
{ }

UpdateDialog::~UpdateDialog() = default;

std::optional<QSize> UpdateDialog::getInitialSize() const
{
    return QSize(600, 600);
}

QString UpdateDialog::getTitle() const
{
    return TITLE;
}

void UpdateDialog::createContents(QWidget* area)
{
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(5, 5, 5, 5);
    m_browser = new NoticeBrowser(area);
    m_browser->setHtml(m_text);
    new UpdateLinkListener(*m_browser, m_linkBase);
    layout->addWidget(m_browser);
}

UpdateDialog* UpdateDialog::showNotice(const QString& text, const QString& linkBase)
{
    auto* dialog = new UpdateDialog(text, linkBase);
    // The window deletes itself on closing, so the returned pointer is good only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowIcon(Ui::NamedResource::windowIcon());
    dialog->buildShellDialog();
    return dialog;
}

} // namespace Kelvane::AppHelp
