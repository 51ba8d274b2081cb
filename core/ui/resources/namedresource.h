#pragma once

#include <core/ui/ui_export.h>

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <source_location>
#include <vector>

namespace Kelvane::Ui {

/// Images and fonts by name for one namespace: a location prefix (a Qt resource path such
/// as ":/kelvane/core/images/", a "qrc:" or "file:" URL, or a folder path ending in '/')
/// under which the image files lie; an image's key is its file name there. Every namespace
/// holds an image under DEFAULT_KEY, which stands in for a key that cannot be loaded. A
/// registry keeps what it made for its whole life; callers never release what they get.
///
/// The core's shared registry (coreImages) reads the images that ship as Qt resources of
/// this library. Images are asked for on the UI thread; fonts on any thread, without waiting
/// for the UI thread (captions are measured while models load on worker threads).
class KELVANE_CORE_UI_EXPORT NamedResource
{
public:
    /// The key of the image that stands in for any image that cannot be loaded.
    static const QString DEFAULT_KEY;
    /// The namespace of the core's own images.
    static const QString CORE_NAMESPACE;

    /// Font style bits of font().
    static constexpr int NORMAL = 0;
    static constexpr int BOLD = 1;
    static constexpr int ITALIC = 2;

    /// UI thread. Throws CoreFailure when the namespace has no readable default image.
    explicit NamedResource(const QString& nameSpace);
    NamedResource(const NamedResource&) = delete;
    NamedResource& operator=(const NamedResource&) = delete;
    ~NamedResource();

    QString nameSpace() const { return m_nameSpace; }
    /// The resource inspector learns of each image and font made here with the site that
    /// first asked for it (ResourceTracker); the records go with the registry.
    /// The image of the key, loaded on first use. A key that cannot be loaded gives the
    /// default image; the first such request is shown to the user through showProblem, the
    /// later ones try again quietly. UI thread.
    QPixmap image(const QString& key, std::source_location site = std::source_location::current());
    /// The same as an icon, which renders the image file at any size. UI thread.
    QIcon imageDescriptor(const QString& key,
                          std::source_location site = std::source_location::current());
    /// The font of the name, point height and style, made once and kept. Any thread; it
    /// never waits for the UI thread. A null name is an illegal argument.
    QFont font(const QString& name, int height, int style,
               std::source_location site = std::source_location::current());

    /// The shared core registry, made on first use. UI thread.
    static NamedResource& coreImages();
    static QPixmap coreImage(const QString& key,
                             std::source_location site = std::source_location::current());
    static QIcon coreImageDescriptor(const QString& key,
                                     std::source_location site = std::source_location::current());
    /// The fonts of the shared registry, which every shared registry of the run shares. Any
    /// thread; it does not make the shared registry.
    static QFont coreFont(const QString& name, int height, int style,
                          std::source_location site = std::source_location::current());
    /// The application font's family at its height rounded to whole points, bold. Any
    /// thread.
    static QFont boldSystemFont(std::source_location site = std::source_location::current());
    /// Replaces the shared registry by one for the namespace and returns it.
    static NamedResource& useCoreNamespace(const QString& nameSpace);
    /// Drops the shared registry; the next use makes it again.
    static void forgetCoreImages();
    /// Makes the shared registry one of CORE_NAMESPACE again.
    static void resetCoreImages();
    /// The keys of the application icon in its three sizes, small to large.
    static std::vector<QString> windowIconKeys();
    /// The application icon in those three sizes, from the shared core images. UI thread.
    static QIcon windowIcon();

private:
    /// Fonts by name, height and style, behind a lock of their own.
    struct FontTable;

    NamedResource(const QString& nameSpace, std::shared_ptr<FontTable> fonts);

    static NamedResource& makeCore(const QString& nameSpace);
    static const std::shared_ptr<FontTable>& coreFonts();

    bool load(const QString& key, const std::source_location& site);
    QString locationOf(const QString& key) const;

    QString m_nameSpace;
    std::map<QString, QPixmap> m_images;
    std::map<QString, QString> m_locations;
    std::set<QString> m_reported;
    std::vector<quint64>
        m_tracked; // records of the images made here // keys whose failure to load has been shown
    std::shared_ptr<FontTable> m_fonts;
};

} // namespace Kelvane::Ui
