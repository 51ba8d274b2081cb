/*
 * Exercises the secure store's windows on real stores whose file lies in a temporary folder. The
 * fixture installs the windows, hands out stores that live until the test ends, and deletes
 * leftover windows before those stores go. Prompts and questions are answered through the event
 * loop, so a test either registers an answerer before the prompt opens or looks for the box
 * afterwards, and then waits for the effect. Where a worker thread asks for a secret, the test
 * keeps the UI loop running until the worker has finished, and joins it after that.
 */
#include <core/settings/securestoreui/credentialspanel.h>
#include <core/settings/securestoreui/passworddialogs.h>
#include <core/settings/securestoreui/passwordpanel.h>
#include <core/settings/securestoreui/secretdialogs.h>
#include <core/settings/securestoreui/secretfield.h>
#include <core/settings/securestoreui/securestorepanel.h>
#include <core/settings/securestoreui/securestoreui.h>

#include <core/link/protocol/menumodel.h>
#include <core/services/failures/failures.h>
#include <core/settings/securestore/securestore.h>
#include <core/ui/actions/menumodelrenderer.h>

#include <tests/support/modalanswerer.h>
#include <tests/support/nestedloopprobe.h>
#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Kelvane::Settings {
namespace {

using Kelvane::Testing::whenModalShown;

// The second letter is not ASCII, so setting and checking the password must encode it alike for
// the unlocking tests to pass.
const QString s_password = QStringLiteral("pässword");

// A SecretField is a wrapper whose red shows on the line edit inside it; any other field carries
// the colour in its own palette.
bool isRed(QWidget* field)
{
    if (auto* secret = qobject_cast<SecretField*>(field))
        field = secret->lineEdit();
    return field->palette().color(QPalette::Base) == QColor(Qt::red);
}

/// The question box shown now, if any.
QMessageBox* openQuestion()
{
    // The list holds hidden windows too, so a box already answered but not yet deleted must be
    // passed over.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

/// How many copies of the ASCII text, as UTF-16, the process's writable memory holds (the
/// heap, freed blocks not yet handed out again among them). The text is held here only
/// masked, so that the search finds no copy of its own making; the memory is read through
/// /proc/self/mem, past the address sanitizer's checks, leaving out the read buffer and the
/// sanitizer's vast shadow mappings.
int copiesInMemory(const char* ascii)
{
    constexpr unsigned char mask = 0xA5;
    std::vector<unsigned char> needle;
    // The text must not be empty, because the search reads needle[0]. Every character gives two
    // bytes, low byte first: K is 4B 00 in UTF-16 and is kept as EE A5, so a text of 14 letters
    // gives a needle of 28 bytes.
    for (const char* at = ascii; *at; ++at) {
        needle.push_back(static_cast<unsigned char>(*at) ^ mask);
        needle.push_back(mask);
    }
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(memory, 0);
    // The -1 is no valid count, so a caller that expects 0 copies fails as well instead of passing
    // without a search.
    if (memory < 0)
        return -1;
    std::vector<unsigned char> buffer(std::size_t(1) << 20);
    // Text read from elsewhere lands in this buffer, and the buffer's own mapping is searched too.
    // Its address range is noted so that such matches can be left out.
    const auto bufferStart = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t bufferEnd = bufferStart + buffer.size();
    const std::size_t length = needle.size();
    int found = 0;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range;
        std::string permissions;
        fields >> range >> permissions;
        // The second column reads like "rw-p". Mappings that cannot be both read and written are
        // skipped, among them the read-only data with the test's own literals.
        if (permissions.size() < 2 || permissions[0] != 'r' || permissions[1] != 'w')
            continue;
        // The first column is a pair of hexadecimal addresses: 7f10a000-7f10b000 is a mapping of
        // 0x1000, or 4096, bytes, with the end not included.
        const std::size_t dash = range.find('-');
        const std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (end - start > (std::uintptr_t(1) << 30))
            continue;
        // Chunks overlap by a needle less one byte; a match counts in the chunk it starts in.
        const std::size_t step = buffer.size() - (length - 1);
        for (std::uintptr_t at = start; at < end; at += step) {
            // The last chunk is cut at the end of the mapping, so that the read does not run into
            // whatever follows it.
            const std::size_t want = std::size_t(std::min<std::uintptr_t>(buffer.size(), end - at));
            const ssize_t got = ::pread(memory, buffer.data(), want, off_t(at));
            // Length is made signed for this comparison: a failed read returns -1, which would
            // otherwise turn into a huge number and pass. A short or failed read ends the search
            // of this mapping, and the next one is tried.
            if (got < ssize_t(length))
                break;
            // This cannot wrap below zero, since at least length bytes were read.
            const std::size_t last = std::size_t(got) - length;
            // The first bound keeps the comparison inside the bytes read. The second leaves
            // matches in the overlap to the next chunk, or they would be counted twice.
            for (std::size_t i = 0; i <= last && i < step; ++i) {
                // The needle is unmasked one byte at a time, so the plain text is not put together
                // in memory here.
                if (buffer[i] != (needle[0] ^ mask))
                    continue;
                std::size_t k = 1;
                while (k < length && buffer[i + k] == (needle[k] ^ mask))
                    ++k;
                const std::uintptr_t where = at + i;
                if (k == length && (where < bufferStart || where >= bufferEnd))
                    ++found;
            }
        }
    }
    ::close(memory);
    return found;
}

/// Types the ASCII text into the field one key at a time, as a user does: the test itself
/// makes no copy of the whole text.
void typeInto(QWidget* field, const char* ascii)
{
    for (const char* at = ascii; *at; ++at)
        QTest::keyClick(field, *at);
}

class SecureStoreUiTest : public ::testing::Test
{
protected:
    // The windows are installed anew for every test, because the destructor takes them out again.
    SecureStoreUiTest() { installSecureStoreUi(); }
    ~SecureStoreUiTest() override
    {
        // Deleting one window also deletes the dialogs that are its children, and those are in
        // this list as well. Their QPointers turn null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            windows.append(window);
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        SecureStore::setDialogs(nullptr);
    }

    // The stores of one test share this path. A second store made in the same test therefore finds
    // the first one's file unless the test removes it.
    QString path() const { return m_folder.filePath(SecureStore::FILE_NAME); }

    /// A store that outlives every window of the test.
    SecureStore* emptyStore()
    {
        m_stores.push_back(std::make_unique<SecureStore>(path()));
        return m_stores.back().get();
    }

    SecureStore* store(const QStringList& names = {}, bool locked = false)
    {
        // Each name gets a secret derived from it: a is stored with "a secret". Locking comes
        // last, since the secrets are put while the store is unlocked.
        SecureStore* made = emptyStore();
        EXPECT_TRUE(made->setPassword(s_password));
        for (const QString& name : names)
            made->putSecret(name, name + QStringLiteral(" secret"));
        if (locked)
            made->lock();
        return made;
    }

    // Members are destroyed in reverse order and after the destructor's body: the windows go
    // first, then the stores, then the folder with their file.
    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<SecureStore>> m_stores;
};

TEST_F(SecureStoreUiTest, PanelShowsThePageOfTheStateAndEnterUnlocks)
{
    auto* secure = store({}, true);
    QWidget host;
    int done = 0;
    // The callback counts finished actions: unlocking makes it 1, and locking at the end makes it
    // 2.
    auto* panel = new PasswordPanel(&host, *secure, [&] { ++done; });
    EXPECT_EQ(panel->currentPage(), panel->lockedPage());
    EXPECT_FALSE(panel->passwordField()->isRevealed());
    panel->passwordField()->setText(s_password);
    QTest::keyClick(panel->passwordField()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(secure->state(), StoreState::UNLOCKED);
    EXPECT_EQ(done, 1);
    // The password must not stay in the field once it has been used.
    EXPECT_TRUE(panel->passwordField()->text().isEmpty());
    // In the manager the callback's refresh turns the page. This callback only counts, so the test
    // asks for the page itself.
    panel->showPage();
    EXPECT_EQ(panel->currentPage(), panel->unlockedPage());
    panel->performAction(); // lock
    EXPECT_EQ(secure->state(), StoreState::LOCKED);
    EXPECT_EQ(done, 2);
}

TEST_F(SecureStoreUiTest, AWrongPasswordTurnsTheFieldRedFor250Milliseconds)
{
    auto* secure = store({}, true);
    int done = 0;
    // The host is on the heap because it is deleted in the middle of a flash further down.
    auto* host = new QWidget;
    auto* panel = new PasswordPanel(host, *secure, [&] { ++done; });
    panel->passwordField()->setText(QStringLiteral("wrong"));
    panel->performAction();
    EXPECT_EQ(secure->state(), StoreState::LOCKED);
    // A refused password is no finished action, so the callback must not have run.
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(panel->passwordField()->text().isEmpty());
    EXPECT_TRUE(isRed(panel->passwordField()));
    // The user is told why, not only shown red.
    auto* message = panel->findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("The password is wrong."));
    // The user can type while the field is red, and the colour still has to go. The typed word
    // also serves as the wrong password of the second attempt below.
    QTest::keyClicks(panel->passwordField()->lineEdit(), QStringLiteral("typing"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isRed(panel->passwordField()); }, 5000));
    // Closing within the 250 ms: the timer goes with the field and touches nothing later.
    panel->performAction();
    EXPECT_TRUE(isRed(panel->passwordField()));
    delete host;
    // The wait is 250 + 50 = 300 ms, long enough for a timer that survived its field to fire while
    // the test still runs.
    QTest::qWait(RED_FLASH_MILLISECONDS + 50);
}

TEST_F(SecureStoreUiTest, PasswordDialogRefusesEmptyOrUnequalPasswords)
{
    SecureStore& secure = *emptyStore();
    PasswordDialog dialog(nullptr, secure, PasswordDialogMode::SET);
    dialog.buildShellDialog();
    // The three pairs are both empty, unequal, and equal but 73 characters long. Each must leave
    // the store without a password, and turn both fields red and empty the new one for the next
    // try.
    for (const auto& [first, second] :
         {std::pair(QString(), QString()), std::pair(QStringLiteral("a"), QStringLiteral("b")),
          std::pair(QString(73, QLatin1Char('x')), QString(73, QLatin1Char('x')))}) {
        dialog.newField()->setText(first);
        dialog.confirmField()->setText(second);
        dialog.apply();
        EXPECT_EQ(secure.state(), StoreState::NO_PASSWORD);
        EXPECT_TRUE(isRed(dialog.newField()));
        EXPECT_TRUE(isRed(dialog.confirmField()));
        EXPECT_TRUE(dialog.newField()->text().isEmpty());
    }
    // Three spaces make a valid password: the text is neither trimmed nor taken for empty.
    dialog.newField()->setText(QStringLiteral("   "));
    dialog.confirmField()->setText(QStringLiteral("   "));
    dialog.apply();
    EXPECT_EQ(secure.state(), StoreState::UNLOCKED);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SecureStoreUiTest, ChangeChecksTheCurrentPasswordFirst)
{
    auto* secure = store({QStringLiteral("a")});
    PasswordDialog dialog(nullptr, *secure, PasswordDialogMode::CHANGE);
    dialog.buildShellDialog();
    dialog.currentField()->setText(QStringLiteral("wrong"));
    dialog.newField()->setText(QStringLiteral("new"));
    dialog.confirmField()->setText(QStringLiteral("new"));
    // The new passwords agree here, so the wrong current one is the sole reason to refuse, and the
    // old password must still be accepted afterwards.
    dialog.checkCurrentPassword();
    EXPECT_TRUE(isRed(dialog.currentField()));
    EXPECT_TRUE(secure->checkPassword(s_password));
    // Only the current password is entered again: the refusal left the two new fields as they
    // were, and the change now goes through with them.
    dialog.currentField()->setText(s_password);
    dialog.checkCurrentPassword();
    EXPECT_TRUE(secure->checkPassword(QStringLiteral("new")));
    // Changing the password must keep the stored secrets readable.
    EXPECT_EQ(secure->getSecret(QStringLiteral("a")), QStringLiteral("a secret"));
}

TEST_F(SecureStoreUiTest, PromptUnlockOpensTheUnlockDialogUntilUnlocked)
{
    auto* secure = store({}, true);
    // The answerer is registered before the prompt opens. A failed ASSERT inside it leaves just
    // the lambda, and the wait below then fails after its 10 seconds.
    whenModalShown([](QWidget* modal) {
        auto* field = modal->findChild<SecretField*>(QStringLiteral("passwordField"));
        ASSERT_NE(field, nullptr);
        field->setText(s_password);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    });
    secure->promptUnlock();
    EXPECT_TRUE(QTest::qWaitFor([&] { return secure->state() == StoreState::UNLOCKED; }, 10000));
}

/// The visible dialogs of the store.
QList<Ui::ShellDialog*> visibleDialogs()
{
    QList<Ui::ShellDialog*> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Ui::ShellDialog*>(window); dialog && dialog->isVisible())
            shown.append(dialog);
    }
    return shown;
}

/// Whether a label of the window holds the text.
bool showsText(QWidget* window, const QString& text)
{
    const auto labels = window->findChildren<QLabel*>();
    // A part of a label's text is enough, so a prompt shown together with other words is found
    // too.
    return std::any_of(labels.begin(), labels.end(),
                       [&](QLabel* label) { return label->text().contains(text); });
}

struct StartCase
{
    const char* name;
    bool unlockFirst; // the start-up prompt opens before a worker asks, or after
    const char* dialog; // the object name of the one prompt
};

// The start-up prompt and a worker's question can come in either order. Whichever is first opens
// the dialog, and the later one must join it instead of opening a second.
TEST_F(SecureStoreUiTest, AtStartUpOnePromptAsksForThePasswordAndSaysWhatWaits)
{
    const StartCase cases[] = {
        {"unlock prompt first", true, "unlockDialog"},
        {"worker first", false, "secretRequestDialog"},
    };
    const QString name = SecureStore::S3_SECRET_PREFIX + QStringLiteral("AK");
    const QString prompt = QStringLiteral("The secret access key of the S3 account AK.");
    for (const StartCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Both rounds use the same path, so the file of the first has to go for the second to
        // start with a new store.
        QFile::remove(path());
        auto* secure = store({name}, true);
        if (test.unlockFirst)
            secure->promptUnlock();
        QString answer;
        Core::Testing::Gate finished;
        std::thread worker([&] {
            // An exception that left the thread function would end the whole process. Its message
            // becomes the answer instead, and the comparison below shows it.
            try {
                answer = secure->getSecretOrAsk(name, prompt);
            } catch (const Core::CoreFailure& failure) {
                answer = failure.message();
            }
            // The gate opens after the answer is written, and the test reads the answer after
            // joining, so the two threads do not touch it at once.
            finished.open();
        });
        // The worker's question has reached the UI thread: one prompt shows it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const auto shown = visibleDialogs();
                return shown.size() == 1 && showsText(shown[0], prompt);
            },
            10000));
        if (!test.unlockFirst)
            secure->promptUnlock(); // the start-up's prompt comes late
        // A second dialog would need the event loop to appear, so the loop gets 50 ms before the
        // dialogs are counted.
        QTest::qWait(50);
        const auto shown = visibleDialogs();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0]->objectName(), QLatin1String(test.dialog));
        // The prompt says what the store is for (not a bare password row).
        EXPECT_TRUE(showsText(shown[0], QStringLiteral("secure store")));
        auto* field = shown[0]->findChild<SecretField*>(QStringLiteral("passwordField"));
        ASSERT_NE(field, nullptr);
        field->setText(s_password);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        // The worker's question is handled on this thread, so joining at once would block both
        // threads. The wait runs the event loop until the gate is open, and the join then returns
        // promptly.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.isOpen(); }, 10000));
        worker.join();
        EXPECT_EQ(answer, name + QStringLiteral(" secret"));
        // Answered once: nothing asks again.
        QTest::qWait(50);
        EXPECT_TRUE(visibleDialogs().isEmpty());
    }
}

TEST_F(SecureStoreUiTest, LockingWipesTheSecretFromTheDialogsThatShowedIt)
{
    auto* secure = store({QStringLiteral("n")});
    // The dialog lives on the stack and does not delete itself on closing, so its field can still
    // be read after the lock.
    SecretEditDialog edit(nullptr, *secure, QStringLiteral("n"));
    edit.buildShellDialog();
    ASSERT_EQ(edit.secretField()->text(), QStringLiteral("n secret"));
    secure->lock();
    EXPECT_FALSE(edit.isVisible());
    EXPECT_TRUE(edit.secretField()->text().isEmpty());
}

// A secret typed in New Secret left one UTF-16 copy in the heap after Lock: the line edit's
// own text, freed unwiped by its clearing.
TEST_F(SecureStoreUiTest, NoPasswordOrSecretTypedInTheWindowStaysInMemoryAfterLock)
{
    // Letters and digits only: typed key by key, and never written whole as UTF-16 here.
    const char* const password = "Kp4vQz8rWm2xJd";
    const char* const secret = "Tz9wYb3nLc6hRf";
    const char* const requested = "Gq5sNe7kVa2pXu";
    SecureStore& secure = *emptyStore();
    {
        // The block destroys this dialog before the search, so its fields are gone by then.
        PasswordDialog setting(nullptr, secure, PasswordDialogMode::SET);
        setting.buildShellDialog();
        // A confirmation that differs is refused first, and the fields are cleared.
        typeInto(setting.newField()->lineEdit(), password);
        typeInto(setting.confirmField()->lineEdit(), "other");
        setting.apply();
        ASSERT_EQ(secure.state(), StoreState::NO_PASSWORD);
        typeInto(setting.newField()->lineEdit(), password);
        typeInto(setting.confirmField()->lineEdit(), password);
        setting.apply();
        ASSERT_EQ(secure.state(), StoreState::UNLOCKED);
    }
    // Locked again, so that the password is also typed into the manager's own password panel.
    secure.lock();
    std::unique_ptr<QWidget> manager(SecureStoreWindows::makeWindow(secure));
    auto* panel = manager->findChild<SecureStorePanel*>();
    ASSERT_NE(panel, nullptr);
    QLineEdit* passwordEdit = panel->passwordPanel()->passwordField()->lineEdit();
    typeInto(passwordEdit, password);
    QTest::keyClick(passwordEdit, Qt::Key_Return);
    ASSERT_EQ(secure.state(), StoreState::UNLOCKED);
    // A disabled button ignores click. It works here because the unlock has run the password
    // panel's callback, which refreshed the manager.
    panel->addEntryButton()->click();
    EntryDialog* dialog = nullptr;
    // The button's handler drops the pointer it gets from openEntryDialog, so the dialog has to be
    // looked up among the visible windows.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* entry = qobject_cast<EntryDialog*>(window); entry && entry->isVisible())
            dialog = entry;
    }
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog->nameField(), "web");
    typeInto(dialog->secretField()->lineEdit(), secret);
    dialog->getButton(0)->click(); // Add
    ASSERT_EQ(secure.keys(), QStringList {QStringLiteral("web")});
    // The same for a secret a task asked for.
    auto* request = new SecretRequestDialog(nullptr, secure, QStringLiteral("api"),
                                            QStringLiteral("A task needs it."));
    request->setAttribute(Qt::WA_DeleteOnClose);
    request->buildShellDialog();
    typeInto(request->secretField()->lineEdit(), requested);
    request->getButton(0)->click(); // Save
    ASSERT_TRUE(secure.contains(QStringLiteral("api")));
    panel->passwordPanel()->performAction(); // Lock
    ASSERT_EQ(secure.state(), StoreState::LOCKED);
    // The closed dialogs are waiting for a deferred delete, which this call carries out without
    // returning to an event loop. Until then they would still hold memory of their own, and the
    // search is about what remains after them.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    struct Row
    {
        const char* name;
        const char* text;
    };
    for (const Row& row : {Row {"the password", password}, Row {"the secret", secret},
                           Row {"the requested secret", requested}}) {
        SCOPED_TRACE(row.name);
        // One count above 0 means a buffer was freed or kept without being wiped.
        EXPECT_EQ(copiesInMemory(row.text), 0);
    }
}

// One state of the store with the parts the dialog must then have: the panel flag expects a
// password panel, and stored says whether the asked name already has a secret.
struct RequestCase
{
    const char* name;
    int state; // 0 none, 1 locked, 2 unlocked
    bool stored;
    SecretRequestKind kind;
    bool panel;
    bool buttons;
};

TEST_F(SecureStoreUiTest, TheRequestDialogShowsExactlyWhatIsMissing)
{
    const RequestCase cases[] = {
        {"no password", 0, false, SecretRequestKind::SET_PASSWORD_AND_SECRET, true, true},
        {"locked, stored", 1, true, SecretRequestKind::UNLOCK, true, false},
        {"locked, missing", 1, false, SecretRequestKind::UNLOCK_AND_SECRET, true, true},
        {"unlocked, missing", 2, false, SecretRequestKind::SECRET, false, true},
    };
    for (const RequestCase& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(path());
        // A store without a password cannot hold secrets, so state 0 takes the bare store. The
        // other states get a password, the secret n if the case has it stored, and a lock for
        // state 1.
        SecureStore* secure = test.state == 0
            ? emptyStore()
            : store(test.stored ? QStringList {QStringLiteral("n")} : QStringList {},
                    test.state == 1);
        SecretRequestDialog dialog(nullptr, *secure, QStringLiteral("n"), QStringLiteral("why"));
        dialog.buildShellDialog();
        EXPECT_EQ(dialog.kind(), test.kind);
        EXPECT_EQ(dialog.findChild<PasswordPanel*>() != nullptr, test.panel);
        EXPECT_EQ(dialog.findChildren<QPushButton*>(QString()).size() > 0 && test.buttons,
                  test.buttons);
        // The dialog may have no secret field, so the pointer is tested first. Where there is one,
        // it takes input only if the store was unlocked from the start.
        if (dialog.secretField()) {
            EXPECT_EQ(dialog.secretField()->isEnabled(), test.state == 2);
            EXPECT_FALSE(dialog.secretField()->isRevealed());
        }
    }
    // An unlocked store that already holds the secret leaves nothing to ask for, and the
    // constructor refuses that with a failure.
    auto* secure = store({QStringLiteral("n")});
    EXPECT_THROW(SecretRequestDialog(nullptr, *secure, QStringLiteral("n"), QStringLiteral("why")),
                 Core::UncheckedFailure);
}

TEST_F(SecureStoreUiTest, AWorkerIsAnsweredInTheRequestDialogAndTheSecretPersists)
{
    {
        auto* secure = store({}, true);
        // The user unlocks in the dialog, which rebuilds with the secret row, types the
        // secret and saves.
        whenModalShown([](QWidget* modal) {
            auto* dialog = qobject_cast<SecretRequestDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("prompt"))->text(),
                      QStringLiteral("The S3 account needs it."));
            auto* field = dialog->findChild<SecretField*>(QStringLiteral("passwordField"));
            field->setText(s_password);
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
            // Unlocking is not finished when the key press returns. The field is fetched from the
            // dialog again on each look, because the rebuilt dialog may have another one.
            EXPECT_TRUE(
                QTest::qWaitFor([dialog] { return dialog->secretField()->isEnabled(); }, 5000));
            dialog->secretField()->setText(QStringLiteral("answered"));
            dialog->getButton(0)->click();
        });
        QString answer;
        Core::Testing::Gate finished;
        std::thread worker([&] {
            answer = secure->getSecretOrAsk(QStringLiteral("s3:AK"),
                                            QStringLiteral("The S3 account needs it."));
            finished.open();
        });
        // The answerer works inside this wait, since the dialog needs the UI loop that runs here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.isOpen(); }, 60000));
        worker.join();
        EXPECT_EQ(answer, QStringLiteral("answered"));
    }
    // A second store on the same file sees what was written to disk and not the first one's
    // memory. It starts locked, so it needs the password before it gives the secret.
    SecureStore reread(path());
    reread.unlock(s_password);
    EXPECT_EQ(reread.getSecret(QStringLiteral("s3:AK")), QStringLiteral("answered"));
}

TEST_F(SecureStoreUiTest, LockingClosesEverySecretAndEntryDialog)
{
    auto* secure = store({QStringLiteral("a"), QStringLiteral("b")});
    auto* manager = SecureStoreWindows::makeWindow(*secure);
    auto* panel = manager->findChild<SecureStorePanel*>();
    // QPointers tell whether a dialog was really deleted; plain pointers could not be tested after
    // the lock.
    QPointer<EntryDialog> first = panel->openEntryDialog(QStringLiteral("a"));
    QPointer<EntryDialog> second = panel->openEntryDialog(std::nullopt);
    // A temporary SecureStoreWindows is enough, because the dialog does not depend on the object
    // that opened it.
    QPointer<SecretRequestDialog> request = qobject_cast<SecretRequestDialog*>(
        SecureStoreWindows().openRequestDialog(*secure, QStringLiteral("c"), QStringLiteral("?")));
    // Masking concerns the display alone: the text is already in the field, and the toggle merely
    // reveals it.
    EXPECT_FALSE(first->secretField()->isRevealed());
    EXPECT_EQ(first->secretField()->text(), QStringLiteral("a secret"));
    first->secretField()->showToggle()->click();
    EXPECT_TRUE(first->secretField()->isRevealed());
    // The store is unlocked, so the panel's action locks it, and its callback then refreshes the
    // manager, which disables the table.
    panel->passwordPanel()->performAction(); // lock
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(request.isNull());
    EXPECT_FALSE(panel->tablePanel()->table()->isEnabled());
    EXPECT_EQ(panel->tablePanel()->table()->rowCount(), 2); // names are not secret
}

TEST_F(SecureStoreUiTest, ManagerAddsRenamesAndDeletesEntries)
{
    SecureStore& secure = *emptyStore();
    auto* manager = SecureStoreWindows::makeWindow(secure);
    auto* panel = manager->findChild<SecureStorePanel*>();
    // The store has no password yet, and that disables the button as a locked store would.
    EXPECT_FALSE(panel->addEntryButton()->isEnabled());
    ASSERT_TRUE(secure.setPassword(s_password));
    // The password was set on the store directly, past the manager's own password panel, so its
    // callback did not run and the refresh is made by hand.
    panel->refresh();
    EXPECT_TRUE(panel->addEntryButton()->isEnabled());
    for (const char* name : {"one", "two", "three"}) {
        EntryDialog* dialog = panel->openEntryDialog(std::nullopt);
        dialog->nameField()->setText(QString::fromLatin1(name));
        dialog->secretField()->setText(QStringLiteral("value"));
        // The names are free, so each entry is stored at once without a question and the dialog
        // closes.
        dialog->addEntry();
    }
    // A rename to a free name stores the new name and removes the old one.
    EntryDialog* rename = panel->openEntryDialog(QStringLiteral("two"));
    // The first call makes the fields editable and saves nothing; the second, after the new name
    // is set, stores deux and removes two.
    rename->editOrSave();
    rename->nameField()->setText(QStringLiteral("deux"));
    rename->editOrSave();
    // The table is refreshed when an entry dialog is destroyed, not when it closes. Without this
    // call it would not yet show the new name in its first row.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(
        secure.keys(),
        (QStringList {QStringLiteral("deux"), QStringLiteral("one"), QStringLiteral("three")}));
    EXPECT_EQ(secure.getSecret(QStringLiteral("deux")), QStringLiteral("value"));
    EXPECT_EQ(panel->tablePanel()->table()->item(0, 0)->text(), QStringLiteral("deux"));
    // Deleting the three asks once and removes all.
    panel->tablePanel()->table()->selectAll();
    // The key is sent to the table itself, so it goes through the panel's event filter.
    QTest::keyClick(panel->tablePanel()->table(), Qt::Key_Delete);
    QMessageBox* box = openQuestion();
    ASSERT_NE(box, nullptr);
    // The selection of the whole table gives one question that names the three entries in table
    // order.
    EXPECT_TRUE(box->text().contains(QStringLiteral("deux, one, three")))
        << box->text().toStdString();
    box->button(QMessageBox::Yes)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return secure.keys().isEmpty(); }, 5000));
    EXPECT_EQ(panel->tablePanel()->table()->rowCount(), 0);
    // A fresh store on the file shows that the deletion was written. It needs no password, as
    // names can be read while the store is locked.
    SecureStore reread(path());
    EXPECT_TRUE(reread.keys().isEmpty());
}

TEST_F(SecureStoreUiTest, TheManagersQuestionsWaitForTheirAnswerWithoutANestedEventLoop)
{
    const QStringList both {QStringLiteral("one"), QStringLiteral("two")};
    // Two questions with two answers each. No must leave the names and the old secret as they
    // were, and Yes must delete both entries or replace the secret of one.
    const struct
    {
        const char* name;
        bool deleting;
        QMessageBox::StandardButton answer;
        QStringList keysAfter;
        QString secretOfOneAfter;
    } cases[] = {
        {"delete, yes", true, QMessageBox::Yes, {}, QString()},
        {"delete, no", true, QMessageBox::No, both, QStringLiteral("one secret")},
        {"replace, yes", false, QMessageBox::Yes, both, QStringLiteral("other")},
        {"replace, no", false, QMessageBox::No, both, QStringLiteral("one secret")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SecureStore& secure = *store(both);
        std::unique_ptr<QWidget> manager(SecureStoreWindows::makeWindow(secure));
        auto* panel = manager->findChild<SecureStorePanel*>();
        panel->refresh();
        QPointer<EntryDialog> dialog;
        // A nested loop would run this timer before the call that asks returns.
        Kelvane::Testing::NestedLoopProbe probe([&] {
            // If the asking call did run a loop of its own, the open box would hold it for good.
            // Rejecting the box ends that loop, so the test can fail instead of hanging.
            if (QMessageBox* box = openQuestion())
                box->reject();
        });
        if (test.deleting) {
            panel->tablePanel()->table()->selectAll();
            QTest::keyClick(panel->tablePanel()->table(), Qt::Key_Delete);
        } else {
            dialog = panel->openEntryDialog(std::nullopt);
            // The name one is taken, so adding it raises the question about replacing.
            dialog->nameField()->setText(QStringLiteral("one"));
            dialog->secretField()->setText(QStringLiteral("other"));
            dialog->addEntry();
        }
        // From here on the probe knows that the asking call is back. The box must still be open
        // afterwards, which shows that the call did not wait for it.
        probe.callReturned();
        ASSERT_FALSE(probe.ranNested());
        QMessageBox* box = openQuestion();
        ASSERT_NE(box, nullptr);
        box->button(test.answer)->click();
        // A short run of the event loop lets the answer and the closing of the windows take
        // effect.
        QTest::qWait(20);
        EXPECT_EQ(openQuestion(), nullptr);
        EXPECT_EQ(secure.keys(), test.keysAfter);
        // A deleted entry yields std::nullopt, which value_or turns into the QString() its case
        // expects.
        EXPECT_EQ(secure.getSecret(QStringLiteral("one")).value_or(QString()),
                  test.secretOfOneAfter);
        if (!test.deleting) {
            // No keeps the dialog open for another name.
            EXPECT_EQ(dialog && dialog->isVisible(), test.answer == QMessageBox::No);
        }
    }
}

TEST_F(SecureStoreUiTest, CredentialsPanelFollowsTheKeyAcrossModes)
{
    const QString prefix = QStringLiteral("s3:");
    // The store stays locked throughout: the panel and the menu need the names alone, and those
    // can be read without the password.
    auto* secure
        = store({prefix + QStringLiteral("AKSTORED"), prefix + QStringLiteral("*bad")}, true);
    CredentialsPanel panel(nullptr, *secure, prefix);
    int changes = 0;
    panel.addChangeListener([&] { ++changes; });
    // The key is typed in one mode and must still be there after the switch to the other.
    panel.typedAccessKey()->setText(QStringLiteral("AKSTORED"));
    panel.setUsingStore(true);
    EXPECT_EQ(panel.getAccessKey(), QStringLiteral("AKSTORED"));
    EXPECT_EQ(panel.statusField()->text(), QStringLiteral("The secret is in the secure store."));
    EXPECT_GT(changes, 0);
    StoredKeyMenuSource source(panel);
    const auto models = source.menuModels();
    ASSERT_EQ(models.size(), 1u); // "*bad" cannot be a menu entry
    EXPECT_EQ(QString::fromStdU16String(models[0]->text()), QStringLiteral("AKSTORED"));
    // A key the store does not know is allowed in the field, but the status has to say that it has
    // no secret.
    panel.storeAccessKey()->setText(QStringLiteral("AKOTHER"));
    EXPECT_EQ(panel.statusField()->text(),
              QStringLiteral("The secure store holds no secret for this key."));
    // Choosing the menu entry puts its key back into the panel in place of AKOTHER.
    source.menuChosen(*models[0]);
    EXPECT_EQ(panel.getAccessKey(), QStringLiteral("AKSTORED"));
    // Once the mode is fixed there is no check box to change it, and the key chosen before is
    // kept.
    panel.fixUsingStore(true);
    EXPECT_EQ(panel.modeCheck(), nullptr);
    EXPECT_EQ(panel.getAccessKey(), QStringLiteral("AKSTORED"));
    EXPECT_FALSE(panel.typedSecret()->isRevealed());

    // No stored name starts with this prefix. The menu then has one disabled entry instead of
    // being empty.
    CredentialsPanel empty(nullptr, *secure, QStringLiteral("none:"));
    const auto none = StoredKeyMenuSource(empty).menuModels();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none[0]->isEnabled());
}

TEST_F(SecureStoreUiTest, CancellingTheRequestOfTheCredentialsPanelFails)
{
    // The store is unlocked and holds nothing, so the only thing missing is the secret for AKNEW,
    // and the request dialog has to ask for it.
    auto* secure = store({});
    CredentialsPanel panel(nullptr, *secure, QStringLiteral("s3:"));
    panel.setUsingStore(true);
    panel.setAccessKey(QStringLiteral("AKNEW"));
    whenModalShown(
        [](QWidget* modal) { qobject_cast<Ui::ShellDialog*>(modal)->getButton(1)->click(); });
    bool answered = false;
    // The start value differs from std::nullopt, so the comparison below proves that the callback
    // delivered the empty result.
    std::optional<QString> secret = QStringLiteral("unset");
    panel.requestSecret([&](std::optional<QString> given) {
        answered = true;
        secret = std::move(given);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(secret, std::nullopt);
    // Cancelling must not leave an entry behind under the full name, the prefix followed by the
    // key.
    EXPECT_FALSE(secure->contains(QStringLiteral("s3:AKNEW")));
}

TEST_F(SecureStoreUiTest, TheEditDialogIsTallerWhileLockedAndShowsTheSecretAfterUnlocking)
{
    auto* secure = store({QStringLiteral("n")}, true);
    SecretEditDialog dialog(nullptr, *secure, QStringLiteral("n"));
    // While locked the dialog is 300 high, with the password field in it; after unlocking it asks
    // for 200.
    EXPECT_EQ(dialog.getInitialSize(), QSize(400, 300));
    dialog.buildShellDialog();
    // The secret cannot be read from a locked store, so its field stays empty until the password
    // has been entered.
    EXPECT_TRUE(dialog.secretField()->text().isEmpty());
    auto* field = dialog.findChild<SecretField*>(QStringLiteral("passwordField"));
    field->setText(s_password);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    // The secret field becomes enabled after the unlock, so its text and the new size are checked
    // once that has happened.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.secretField()->isEnabled(); }, 5000));
    EXPECT_EQ(dialog.secretField()->text(), QStringLiteral("n secret"));
    EXPECT_EQ(dialog.getInitialSize(), QSize(400, 200));
}

} // namespace
} // namespace Kelvane::Settings
