// remoteitems [--stat|--list] ITEM
//
// Resolves one item path text ("s3|bucket/dir/a.txt", "web|https://host/a.txt",
// "local|/tmp/a.txt") with the local, S3 and web file systems registered, and prints the
// content's bytes, or with --stat "folder" or "file SIZE TIME", or with --list the listing
// (sub-folders with a trailing "/", then files, one a line). The S3 account comes from
// KELVANE_S3_ENDPOINT, KELVANE_S3_ACCESS_KEY_ID and KELVANE_S3_SECRET_ACCESS_KEY. A failure
// exits with status 1 and its message on standard error.
#include <filesystems/s3/s3filesystemtype.h>
#include <filesystems/s3/s3secretsource.h>
#include <filesystems/s3/s3settings.h>
#include <filesystems/web/webfilesystemtype.h>

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/streamentry.h>
#include <core/settings/settings/settingsaccessor.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QIODevice>
#include <QString>

#include <cstdio>
#include <exception>
#include <future>
#include <iostream>
#include <memory>

namespace {

using namespace Kelvane;

// The secret of the account named by the environment.
class EnvironmentSecret : public S3::S3SecretSource
{
public:
    QString getSecretOrAsk(const QString& /*key*/, const QString& /*prompt*/) override
    {
        if (!qEnvironmentVariableIsSet("KELVANE_S3_SECRET_ACCESS_KEY"))
            throw Core::CoreFailure(QStringLiteral("KELVANE_S3_SECRET_ACCESS_KEY is not set."));
        return qEnvironmentVariable("KELVANE_S3_SECRET_ACCESS_KEY");
    }
    quint64 addKeyListener(const QString& /*key*/, std::function<void()> /*listener*/) override
    {
        return 0;
    }
    void removeKeyListener(quint64 /*handle*/) override { }
};

QString failureText(const std::exception& failure)
{
    if (const auto* core = dynamic_cast<const Core::CoreFailure*>(&failure)) {
        if (core->cause()) {
            try {
                std::rethrow_exception(core->cause());
            } catch (const std::exception& cause) {
                return failureText(cause);
            }
        }
        return core->message();
    }
    return QString::fromUtf8(failure.what());
}

int run(const QString& mode, const QString& text)
{
    auto local = std::make_shared<Tree::LocalFileSystemType>();
    auto s3 = std::make_shared<S3::S3FileSystemType>();
    auto web = std::make_shared<Web::WebFileSystemType>();
    s3->setSecretSource(std::make_shared<EnvironmentSecret>());
    if (qEnvironmentVariableIsSet("KELVANE_S3_ACCESS_KEY_ID")
        || qEnvironmentVariableIsSet("KELVANE_S3_ENDPOINT")) {
        Settings::SettingsAccessor& account = s3->s3Settings().table();
        account.putValue(S3::S3Settings::ACCESS_KEY_ID_KEY,
                         qEnvironmentVariable("KELVANE_S3_ACCESS_KEY_ID", QStringLiteral("")));
        if (qEnvironmentVariableIsSet("KELVANE_S3_ENDPOINT"))
            account.putValue(S3::S3Settings::ENDPOINT_KEY,
                             qEnvironmentVariable("KELVANE_S3_ENDPOINT"));
    }
    QList<std::shared_ptr<const Core::FileSystemDescriptor>> descriptors;
    for (const std::shared_ptr<Core::FileSystemType>& type :
         std::initializer_list<std::shared_ptr<Core::FileSystemType>> {local, s3, web})
        descriptors.append(std::make_shared<const Core::FileSystemDescriptor>(
            type->name(), type->id(), QString(), type));
    Core::FileSystemDescriptor::replaceAll(descriptors);

    const Core::FileItem item(text);
    if (mode == QLatin1String("--stat")) {
        const auto entry = item.entry();
        entry->requireExisting();
        if (entry->isFolder())
            std::cout << "folder\n";
        else
            std::cout << "file " << entry->size() << ' ' << entry->time() << '\n';
    } else if (mode == QLatin1String("--list")) {
        const auto contents = item.listing();
        for (const QString& name : contents->folderNames())
            std::cout << name.toStdString() << "/\n";
        for (const QString& name : contents->fileNames())
            std::cout << name.toStdString() << '\n';
    } else {
        // A top-level item is read from its file system directly: through the resolver, its
        // time would be checked first, which for an address is a download of its own.
        const Core::ItemPath& path = item.path();
        const auto content = path.isTopLevel()
            ? Core::FileSystemDescriptor::find(path.typeAt(0))
                  ->fileSystem()
                  ->content(path.segmentAt(0), Core::NoProgress::instance())
            : item.content();
        std::unique_ptr<QIODevice> input = content->openInput();
        char buffer[256 * 1024];
        for (;;) {
            const qint64 got = input->read(buffer, sizeof(buffer));
            if (got < 0)
                throw Core::CoreFailure(input->errorString());
            if (got == 0)
                break;
            if (std::fwrite(buffer, 1, size_t(got), stdout) != size_t(got))
                throw Core::CoreFailure(QStringLiteral("standard output can't be written"));
        }
    }
    std::cout.flush();
    std::fflush(stdout);
    Core::FileSystemDescriptor::replaceAll({});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QString mode;
    QString text;
    if (argc == 3 && (qstrcmp(argv[1], "--stat") == 0 || qstrcmp(argv[1], "--list") == 0)) {
        mode = QString::fromLocal8Bit(argv[1]);
        text = QString::fromLocal8Bit(argv[2]);
    } else if (argc == 2 && argv[1][0] != '-') {
        text = QString::fromLocal8Bit(argv[1]);
    } else {
        std::cerr << "usage: remoteitems [--stat|--list] ITEM\n";
        return 2;
    }
    // Remote file systems answer on worker threads only.
    return std::async(std::launch::async,
                      [&] {
                          try {
                              return run(mode, text);
                          } catch (const std::exception& failure) {
                              std::cerr << failureText(failure).toStdString() << '\n';
                              return 1;
                          }
                      })
        .get();
}
