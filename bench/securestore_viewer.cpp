// Shows the secure store's windows as a new user meets them and saves a picture of each into
// the folder given (default: the working folder): the unlock dialog, the request dialog for a
// locked store that lacks the name, the manager with entries, and an entry masked and shown.
// Run it under a display (Xvfb) to look at the windows as they are drawn there.

#include <core/settings/securestore/securestore.h>
#include <core/settings/securestoreui/passworddialogs.h>
#include <core/settings/securestoreui/secretdialogs.h>
#include <core/settings/securestoreui/secretfield.h>
#include <core/settings/securestoreui/securestorepanel.h>
#include <core/settings/securestoreui/securestoreui.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace {

using namespace Kelvane::Settings;

bool save(QWidget* window, const QString& folder, const char* name)
{
    window->activateWindow();
    QTest::qWait(200);
    const QString file = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    const bool saved = window->grab().save(file);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir data;
    installSecureStoreUi();
    SecureStore store(QDir(data.path()).filePath(SecureStore::FILE_NAME));
    if (!store.setPassword(QStringLiteral("pässword")))
        return 1;
    for (const char* name : {"s3:AKIAEXAMPLEKEY00001", "s3:AKIAEXAMPLEKEY00002", "mail"})
        store.putSecret(QString::fromLatin1(name), QStringLiteral("wJalrXUtnFEMI/K7MDENG"));
    store.lock();
    bool ok = true;

    auto* unlock = new UnlockDialog(nullptr, store);
    unlock->buildShellDialog();
    unlock->findChild<SecretField*>()->setText(QStringLiteral("typed"));
    ok &= save(unlock, folder, "unlock-dialog");
    delete unlock;

    auto* request = new SecretRequestDialog(
        nullptr, store, QStringLiteral("s3:AKIANEWKEY000000003"),
        QStringLiteral("Enter the secret key that belongs to the access key "
                       "'AKIANEWKEY000000003'."));
    request->buildShellDialog();
    ok &= save(request, folder, "request-dialog-locked-missing");
    delete request;

    store.unlock(QStringLiteral("pässword"));
    QWidget* manager = SecureStoreWindows::makeWindow(store);
    ok &= save(manager, folder, "manager");
    auto* panel = manager->findChild<SecureStorePanel*>();
    EntryDialog* entry = panel->openEntryDialog(QStringLiteral("mail"));
    ok &= save(entry, folder, "entry-masked");
    entry->secretField()->showToggle()->click();
    ok &= save(entry, folder, "entry-shown");
    QTest::qWait(50);
    delete manager;
    return ok ? 0 : 1;
}
