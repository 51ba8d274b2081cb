#include "namedresource.h"

#include "resourcetracker.h"
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <core/ui/problems/showproblem.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <memory>
#include <mutex>
#include <tuple>

namespace Kelvane::Ui {

const QString NamedResource::DEFAULT_KEY = QStringLiteral("default.svg");
const QString NamedResource::CORE_NAMESPACE = QStringLiteral(":/kelvane/core/images/");

namespace {

std::unique_ptr<NamedResource> s_core; // UI thread only

/// Pixmaps must go before the application object does.
void dropCoreImages()
{
    s_core.reset();
}

/// The file the image of a location is read from: resource paths and folder paths as
/// they are, "qrc:" and "file:" URLs converted. A null text for a malformed URL.
QString readablePath(const QString& location)
{
    if (!location.startsWith(QLatin1String("qrc:")) && !location.startsWith(QLatin1String("file:")))
        return location;
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return url.toLocalFile();
}

} // namespace

struct NamedResource::FontTable
{
    std::mutex mutex;
    std::map<std::tuple<QString, int, int>, QFont> fonts; // guarded by mutex
    std::vector<quint64> tracked; // guarded by mutex

    ~FontTable()
    {
        for (const quint64 id : tracked)
            ResourceTracker::released(id);
    }

    QFont font(const QString& name, int height, int style, const std::source_location& site)
    {
        const std::lock_guard lock(mutex);
        const auto key = std::make_tuple(name, height, style);
        const auto found = fonts.find(key);
        if (found != fonts.end())
            return found->second;
        // Qt makes fonts on any thread; only painting with them is the UI thread's.
        QFont made(name, height);
        made.setBold((style & BOLD) != 0);
        made.setItalic((style & ITALIC) != 0);
        fonts.emplace(key, made);
        if (const quint64 id = ResourceTracker::created(
                QStringLiteral("Font %1 %2").arg(name).arg(height), made, site))
            tracked.push_back(id);
        return made;
    }
};

NamedResource::NamedResource(const QString& nameSpace)
    : NamedResource(nameSpace, std::make_shared<FontTable>())
{ }

NamedResource::NamedResource(const QString& nameSpace, std::shared_ptr<FontTable> fonts)
    : m_nameSpace(nameSpace)
    , m_fonts(std::move(fonts))
{
    if (!load(DEFAULT_KEY, std::source_location::current())) {
        throw Core::CoreFailure(QStringLiteral("The images at \"%1\" have no default image \"%2\".")
                                    .arg(nameSpace, DEFAULT_KEY));
    }
}

NamedResource::~NamedResource()
{
    for (const quint64 id : m_tracked)
        ResourceTracker::released(id);
}

QPixmap NamedResource::image(const QString& key, std::source_location site)
{
    if (m_images.count(key) || load(key, site))
        return m_images.at(key);
    return m_images.at(DEFAULT_KEY);
}

QIcon NamedResource::imageDescriptor(const QString& key, std::source_location site)
{
    if (m_locations.count(key) || load(key, site))
        return QIcon(m_locations.at(key));
    return QIcon(m_locations.at(DEFAULT_KEY));
}

QFont NamedResource::font(const QString& name, int height, int style, std::source_location site)
{
    if (name.isNull())
        throw Core::Checks::badNullArgument();
    return m_fonts->font(name, height, style, site);
}

bool NamedResource::load(const QString& key, const std::source_location& site)
{
    if (m_images.count(key))
        return true;
    const QString location = locationOf(key);
    const QString path = readablePath(location);
    QString problem;
    QImage image;
    if (path.isNull()) {
        problem = QStringLiteral("The image location \"%1\" is not a valid address.").arg(location);
    } else {
        // Read first by the format the name gives: otherwise a PNG read loads every
        // image-format plugin installed, to ask each whether it would rather read it.
        QImageReader named(path, QFileInfo(path).suffix().toLower().toLatin1());
        named.setAutoDetectImageFormat(false);
        image = named.read();
        if (image.isNull()) {
            // A name without a known format, or a wrong one: the content decides.
            QImageReader reader(path);
            image = reader.read();
            if (image.isNull()) {
                problem = QStringLiteral("The image \"%1\" cannot be read: %2")
                              .arg(location, reader.errorString());
            }
        }
    }
    if (!problem.isNull()) {
        // The default image is checked by the constructor, which reports it by throwing. A
        // key that a view asks for at every paint would otherwise open a dialog per paint.
        if (key != DEFAULT_KEY && m_reported.insert(key).second)
            showProblem(std::make_exception_ptr(Core::CoreFailure(problem)));
        return false;
    }
    const QPixmap made = QPixmap::fromImage(image);
    m_images.emplace(key, made);
    m_locations.emplace(key, path);
    if (const quint64 id = ResourceTracker::created(QStringLiteral("Image ") + key, made, site))
        m_tracked.push_back(id);
    return true;
}

QString NamedResource::locationOf(const QString& key) const
{
    return m_nameSpace + key;
}

NamedResource& NamedResource::makeCore(const QString& nameSpace)
{
    s_core.reset(new NamedResource(nameSpace, coreFonts()));
    static QCoreApplication* s_droppedWith = nullptr;
    if (s_droppedWith != QCoreApplication::instance()) {
        qAddPostRoutine(dropCoreImages);
        s_droppedWith = QCoreApplication::instance();
    }
    return *s_core;
}

const std::shared_ptr<NamedResource::FontTable>& NamedResource::coreFonts()
{
    static const auto s_fonts = std::make_shared<FontTable>();
    return s_fonts;
}

NamedResource& NamedResource::coreImages()
{
    return s_core ? *s_core : makeCore(CORE_NAMESPACE);
}

QPixmap NamedResource::coreImage(const QString& key, std::source_location site)
{
    return coreImages().image(key, site);
}

QIcon NamedResource::coreImageDescriptor(const QString& key, std::source_location site)
{
    return coreImages().imageDescriptor(key, site);
}

QFont NamedResource::coreFont(const QString& name, int height, int style, std::source_location site)
{
    if (name.isNull())
        throw Core::Checks::badNullArgument();
    return coreFonts()->font(name, height, style, site);
}

QFont NamedResource::boldSystemFont(std::source_location site)
{
    // The application font is kept behind Qt's own lock and may be read on any thread.
    const QFont system = QGuiApplication::font();
    const int height = qRound(system.pointSizeF());
    return coreFont(system.family(), height, BOLD, site);
}

NamedResource& NamedResource::useCoreNamespace(const QString& nameSpace)
{
    return makeCore(nameSpace);
}

void NamedResource::forgetCoreImages()
{
    s_core.reset();
}

void NamedResource::resetCoreImages()
{
    makeCore(CORE_NAMESPACE);
}

std::vector<QString> NamedResource::windowIconKeys()
{
    return {QStringLiteral("kelvane-16.svg"), QStringLiteral("kelvane-32.svg"),
            QStringLiteral("kelvane-48.svg")};
}

QIcon NamedResource::windowIcon()
{
    QIcon icon;
    for (const QString& key : windowIconKeys())
        icon.addPixmap(coreImage(key));
    return icon;
}

} // namespace Kelvane::Ui
