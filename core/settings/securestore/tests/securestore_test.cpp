/*
 * Drives real stores on a file in a temporary folder and judges them by their answers and state,
 * by the raw bytes and mode of the file, and by the problems they report. Many tests start from
 * filledStore, which hands back an unlocked store, and open the same path again to see what was
 * really saved. The tests that ask for secrets install ScriptedDialogs, whose replies run only
 * while the test's main thread serves events in serveUntil. Those dialogs are set for the whole
 * class, not for one store, so each of these tests sets them back to null at its end.
 */
#include "storefiles.h"

#include <core/settings/securestore/securestore.h>
#include <core/settings/securestore/securestoredialogs.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Kelvane::Settings {
namespace {

using Core::Testing::ProblemRecorder;
using Testing::damagedCopies;
using Testing::encodingsOf;
using Testing::readBytes;
using Testing::writeBytes;

// The umlaut is one byte in Latin-1 and two in UTF-8, so code that mixes up the encodings gets
// another hash and key.
const QString s_password = QStringLiteral("pässword");

int modeOf(const QString& path)
{
    // Zeroed first, so that a file that cannot be examined gives mode 0, which no test expects.
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
    // 0100600 becomes 0600.
    return int(status.st_mode & 07777);
}

class SecureStoreTest : public ::testing::Test
{
protected:
    QString path() const { return m_folder.filePath(SecureStore::FILE_NAME); }

    /// A store with the password and the secrets, written to its file.
    std::unique_ptr<SecureStore> filledStore(const QStringList& names)
    {
        auto store = std::make_unique<SecureStore>(path());
        EXPECT_TRUE(store->setPassword(s_password));
        // Each value follows from its name, so tests can work it out again: "a" holds "a äß€". The
        // euro sign is outside Latin-1, which makes a lossy conversion visible.
        for (const QString& name : names)
            EXPECT_TRUE(store->putSecret(name, name + QStringLiteral(" äß€")));
        return store;
    }

    // Built anew for each test and deleted with its content afterwards, so no store file passes
    // from one test to the next.
    QTemporaryDir m_folder;
};

TEST_F(SecureStoreTest, FirstRunWritesAPrivateStoreWithoutPassword)
{
    // The constructor alone has to write the file: nothing else is called on the store before the
    // bytes are read.
    SecureStore store(path());
    EXPECT_EQ(store.state(), StoreState::NO_PASSWORD);
    const QByteArray bytes = readBytes(path());
    EXPECT_TRUE(bytes.contains("<secureStore hasPassword=\"false\"/>")) << bytes.toStdString();
    EXPECT_EQ(modeOf(path()), 0600);
    store.promptUnlock(); // returns at once
    EXPECT_THROW(store.copy(), Core::IllegalArgument);
}

TEST_F(SecureStoreTest, SecretsPersistLockedAndInNameOrderWithoutClearText)
{
    // Deliberately unsorted, so that the sorted keys below cannot come from the order of
    // insertion.
    const QStringList names = {QStringLiteral("s02"), QStringLiteral("s00"), QStringLiteral("s01")};
    // The returned store is destroyed at the end of this statement, so everything below comes from
    // the file. Its mode is then widened to 0644, which makes the check for 0600 at the end prove
    // that the store narrows it again.
    filledStore(names);
    ::chmod(QFile::encodeName(path()).constData(), 0644);
    {
        SecureStore store(path());
        EXPECT_EQ(store.state(), StoreState::LOCKED);
        EXPECT_EQ(
            store.keys(),
            (QStringList {QStringLiteral("s00"), QStringLiteral("s01"), QStringLiteral("s02")}));
        // The names can be listed while locked, but reading a secret throws, and a wrong password
        // must leave the state as it was.
        EXPECT_THROW(store.getSecret(QStringLiteral("s00")), Core::IllegalArgument);
        EXPECT_THROW(store.unlock(QStringLiteral("wrong")), Core::CoreFailure);
        EXPECT_EQ(store.state(), StoreState::LOCKED);
        store.unlock(s_password);
        EXPECT_EQ(store.state(), StoreState::UNLOCKED);
        for (const QString& name : names)
            EXPECT_EQ(store.getSecret(name), name + QStringLiteral(" äß€"));
        EXPECT_EQ(store.getSecret(QStringLiteral("absent")), std::nullopt);
        // This removal saves the file again, so the byte checks after the block look at a file
        // written by a reopened store, not only by the first one.
        EXPECT_TRUE(store.remove(QStringLiteral("s01")));
        store.lock();
        EXPECT_EQ(store.state(), StoreState::LOCKED);
    }
    const QByteArray bytes = readBytes(path());
    EXPECT_LT(bytes.indexOf("name=\"s00\""), bytes.indexOf("name=\"s02\""));
    EXPECT_FALSE(bytes.contains("name=\"s01\""));
    EXPECT_EQ(modeOf(path()), 0600);
    QStringList clear = {s_password, QStringLiteral(" äß€")};
    for (const QString& name : names)
        clear << name + QStringLiteral(" äß€");
    // The suffix is searched for by itself as well, so a value that leaks only in part is found
    // too.
    for (const QString& text : clear) {
        for (const QByteArray& form : encodingsOf(text)) {
            SCOPED_TRACE(form.toStdString());
            EXPECT_FALSE(bytes.contains(form));
        }
    }
}

TEST_F(SecureStoreTest, PythonsCryptAcceptsTheVerifier)
{
    filledStore({});
    const QByteArray bytes = readBytes(path());
    // The 6 is the length of hash=" and moves the start to the first character of the hash, which
    // then runs up to the next quote.
    const int start = bytes.indexOf("hash=\"") + 6;
    const QString verifier
        = QString::fromLatin1(bytes.mid(start, bytes.indexOf('"', start) - start));
    // A bcrypt hash has 7 characters of method and cost, 22 of salt and 31 of digest, 60 in all.
    EXPECT_EQ(verifier.size(), 60);
    EXPECT_TRUE(verifier.startsWith(QStringLiteral("$2b$10$")));
    QProcess python;
    // Given a whole hash as its salt argument, crypt takes method, cost and salt from it and
    // hashes the password again. Equal output therefore shows that a second implementation agrees
    // with the stored verifier.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
                  QStringLiteral("import crypt, sys; print(crypt.crypt(sys.argv[1], sys.argv[2]) "
                                 "== sys.argv[2])"),
                  s_password, verifier});
    if (!python.waitForStarted())
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(python.waitForFinished());
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("True"));
}

TEST_F(SecureStoreTest, PasswordFlagReadsCaseInsensitively)
{
    const auto store = filledStore({QStringLiteral("a")});
    const QByteArray bytes = readBytes(path());
    // replace() changes the array it is called on, so each variant works on a copy and the
    // original bytes stay ready for the second one.
    ASSERT_TRUE(writeBytes(path(), QByteArray(bytes).replace("\"true\"", "\"TRUE\"")));
    EXPECT_EQ(SecureStore(path()).state(), StoreState::LOCKED);
    ASSERT_TRUE(writeBytes(path(), QByteArray(bytes).replace("\"true\"", "\"False\"")));
    // In place before the store opens the file, so that a report made while opening is caught.
    ProblemRecorder problems;
    const SecureStore without(path()); // has children: damaged
    EXPECT_TRUE(without.isDamaged());
}

TEST_F(SecureStoreTest, ChangePasswordKeepsEverySecretAndRunsEachCallbackOnce)
{
    const auto store = filledStore({QStringLiteral("a"), QStringLiteral("b")});
    int runs = 0;
    // A listener ends with its handle, so both handles are kept in locals until the change is
    // done. One run for each of the two secrets gives 2.
    const KeyListenerHandle a = store->addKeyListener(QStringLiteral("a"), [&] { ++runs; });
    const KeyListenerHandle b = store->addKeyListener(QStringLiteral("b"), [&] { ++runs; });
    ASSERT_TRUE(store->changePassword(QStringLiteral("new one")));
    EXPECT_EQ(runs, 2);
    // A second store knows only the file. That it refuses the old password and still reads b with
    // the new one shows that the secrets were encrypted anew and saved with the new verifier.
    SecureStore reread(path());
    EXPECT_FALSE(reread.checkPassword(s_password));
    reread.unlock(QStringLiteral("new one"));
    EXPECT_EQ(reread.getSecret(QStringLiteral("b")), QStringLiteral("b äß€"));
}

TEST_F(SecureStoreTest, ChangePasswordChangesNothingWhenASecretDoesNotDecrypt)
{
    filledStore({QStringLiteral("a"), QStringLiteral("b")});
    QByteArray bytes = readBytes(path());
    // One flipped bit in the Base64 of b's data ("A" <-> "B" keeps it valid Base64).
    const int data = bytes.lastIndexOf("data=\"") + 8;
    // Entries are written in name order, so the last data attribute belongs to b. The offset of 8
    // is 6 for data=" plus 2, which points at the third character of the Base64.
    bytes[data] = bytes[data] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(writeBytes(path(), bytes));
    SecureStore store(path());
    // Unlocking still works, because only b's entry is damaged; the fault shows when b is
    // decrypted.
    store.unlock(s_password);
    ProblemRecorder problems;
    EXPECT_EQ(store.getSecret(QStringLiteral("b")), std::nullopt);
    EXPECT_FALSE(store.changePassword(QStringLiteral("other")));
    // One report comes from reading b and one from the refused change. Neither may quote a secret.
    ASSERT_EQ(problems.texts().size(), 2);
    for (const QString& text : problems.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("äß€"))) << text.toStdString();
    // Nothing may be half changed: the file keeps its bytes, the old password still counts and a
    // can still be read with it.
    EXPECT_EQ(readBytes(path()), bytes);
    EXPECT_TRUE(store.checkPassword(s_password));
    EXPECT_EQ(store.getSecret(QStringLiteral("a")), QStringLiteral("a äß€"));
}

TEST_F(SecureStoreTest, KeyListenersRunUntilTheirHandleGoes)
{
    const auto store = filledStore({});
    QStringList runs;
    auto first = store->addKeyListener(QStringLiteral("k"), [&] { runs << QStringLiteral("1"); });
    {
        const auto second
            = store->addKeyListener(QStringLiteral("k"), [&] { runs << QStringLiteral("2"); });
        store->putSecret(QStringLiteral("k"), QStringLiteral("v"));
        store->putSecret(QStringLiteral("other"), QStringLiteral("v"));
    }
    store->remove(QStringLiteral("absent"));
    store->remove(QStringLiteral("k"));
    first.remove();
    store->remove(QStringLiteral("k"));
    // Storing k runs both listeners, which gives 1 and 2. The second handle then goes with its
    // block, and the changes to "other" and "absent" concern nobody. Removing k adds the last 1,
    // and after first.remove() nothing more is added.
    EXPECT_EQ(runs, (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
    store->setPassword(QStringLiteral("reset")); // discards secrets without callbacks
    EXPECT_TRUE(store->keys().isEmpty());
}

TEST_F(SecureStoreTest, KeysWithPrefix)
{
    const auto store = filledStore({QStringLiteral("s3:AK1"), QStringLiteral("s3:AK2"),
                                    QStringLiteral("s3"), QStringLiteral("t")});
    // The prefix is cut off the results: "s3:AK1" gives "AK1". The name "s3" lacks the colon and
    // does not match.
    EXPECT_EQ(store->keysWithPrefix(QStringLiteral("s3:")),
              (QStringList {QStringLiteral("AK1"), QStringLiteral("AK2")}));
    // An empty prefix matches every name and cuts nothing off.
    EXPECT_EQ(store->keysWithPrefix(QString()), store->keys());
    // A name equal to the prefix still matches and leaves an empty rest.
    EXPECT_EQ(store->keysWithPrefix(QStringLiteral("t")), QStringList {QString()});
}

TEST_F(SecureStoreTest, BadPasswordsAreRefused)
{
    SecureStore store(path());
    EXPECT_THROW(store.setPassword(QString()), Core::IllegalArgument);
    // bcrypt reads a password as a C string, so this one would end at the zero character and count
    // the same as "a".
    EXPECT_THROW(store.setPassword(QStringLiteral("a") + QChar(0) + QStringLiteral("b")),
                 Core::IllegalArgument);
    // bcrypt uses at most 72 bytes. Here 70 letters and the 2 UTF-8 bytes of the umlaut make
    // exactly 72, although the text has only 71 characters. One more letter makes 73 and is
    // refused.
    const QString longest = QString(70, QLatin1Char('a')) + QStringLiteral("ä");
    EXPECT_THROW(store.setPassword(longest + QStringLiteral("b")), Core::IllegalArgument);
    EXPECT_TRUE(store.setPassword(longest));
    store.lock();
    // Were the input cut at 72 bytes, this longer password would match the stored one and unlock
    // the store.
    EXPECT_THROW(store.unlock(longest + QStringLiteral("b")), Core::CoreFailure);
    store.unlock(longest);
    // Blanks count as a password like other characters; only the empty one is refused.
    EXPECT_TRUE(store.setPassword(QStringLiteral("   ")));
    EXPECT_TRUE(store.checkPassword(QStringLiteral("   ")));
}

/// A damaged file: what each case does to a good store file.
struct DamageCase
{
    const char* name;
    // Takes the bytes by value, so a case changes its own copy and the good file serves the next
    // case too.
    std::function<QByteArray(QByteArray)> damage;
};

TEST_F(SecureStoreTest, DamagedFilesAreReportedOnceKeptAsideAndNeverWritten)
{
    filledStore({QStringLiteral("a"), QStringLiteral("b")});
    const QByteArray good = readBytes(path());
    const auto replaceAttribute = [](QByteArray bytes, const char* attribute, const char* value) {
        const QByteArray lead = QByteArray(attribute) + "=\"";
        // Finds the first attribute of that name and swaps what stands between its quotes:
        // salt="abc" with "@@@@" becomes salt="@@@@".
        const int start = bytes.indexOf(lead) + lead.size();
        return bytes.replace(start, bytes.indexOf('"', start) - start, value);
    };
    // Truncation and the stray bracket break the markup itself. The other cases leave it well
    // formed, so that only the check of one value can notice them.
    const DamageCase cases[] = {
        {"truncated",
         [](QByteArray bytes) {
             return bytes.left(bytes.size() / 2);
         }},
        {"bad Base64 of the salt",
         [&](QByteArray bytes) {
             return replaceAttribute(bytes, "salt", "@@@@");
         }},
        {"bad Base64 of a vector",
         [&](QByteArray bytes) {
             // Has 16 characters, as Base64 of 12 bytes would, so the length looks right and only
             // the dollar sign gives it away.
             return replaceAttribute(bytes, "iv", "AAAA$AAAAAAAAAAA");
         }},
        {"bad Base64 of the data",
         [&](QByteArray bytes) {
             return replaceAttribute(bytes, "data", "not base64!");
         }},
        {"broken verifier",
         [&](QByteArray bytes) {
             // Method and cost are right, but only 5 of the 53 characters that belong after them
             // are there.
             return replaceAttribute(bytes, "hash", "$2b$10$short");
         }},
        {"verifier of an unknown method",
         [&](QByteArray bytes) {
             // Has the full 60 characters of a bcrypt hash, so the unknown method is what is left
             // to refuse.
             return replaceAttribute(
                 bytes, "hash", "$9z$10$abcdefghijklmnopqrstuuabcdefghijklmnopqrstuvwxyz01234");
         }},
        {"a syntax error",
         [](QByteArray bytes) {
             return bytes.replace("<entry", "<entry <");
         }},
    };
    for (const DamageCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears the copies of the case before, so that the single copy counted below belongs to
        // this case.
        for (const QString& copy : damagedCopies(path()))
            QFile::remove(QFileInfo(path()).dir().filePath(copy));
        const QByteArray damaged = test.damage(good);
        ASSERT_TRUE(writeBytes(path(), damaged));
        ProblemRecorder problems;
        {
            // The store lives in its own block, so the checks after it would also notice a write
            // or a second report made on destruction.
            SecureStore store(path());
            EXPECT_TRUE(store.isDamaged());
            EXPECT_EQ(store.state(), StoreState::NO_PASSWORD);
            EXPECT_TRUE(store.keys().isEmpty());
            EXPECT_TRUE(store.remove(QStringLiteral("a"))); // nothing to remove: nothing written
            store.promptUnlock();
            // Opening, removing and prompting together may report only once, and the report has to
            // name the file.
            EXPECT_EQ(problems.texts().size(), 1);
            EXPECT_TRUE(problems.texts().value(0).contains(path()))
                << problems.texts().value(0).toStdString();
        }
        // The damaged file stays where it is, and the copy kept aside has to match it byte for
        // byte.
        EXPECT_EQ(readBytes(path()), damaged);
        const QStringList copies = damagedCopies(path());
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(readBytes(QFileInfo(path()).dir().filePath(copies[0])), damaged);
        EXPECT_EQ(problems.texts().size(), 1);
    }
    // Only a new password writes a new store, without a second copy.
    ProblemRecorder problems;
    // The loop's last damaged file is still at the path, so opening it finds the damage again and
    // keeps a copy. Setting the password must then replace the file without keeping another.
    SecureStore store(path());
    ASSERT_TRUE(store.setPassword(QStringLiteral("fresh")));
    EXPECT_FALSE(store.isDamaged());
    EXPECT_EQ(damagedCopies(path()).size(), 2); // one from the loop's last case, one now
    EXPECT_EQ(SecureStore(path()).state(), StoreState::LOCKED);
}

TEST_F(SecureStoreTest, AFailedSaveIsReportedAndChangesNothing)
{
    const auto store = filledStore({QStringLiteral("a")});
    const QByteArray before = readBytes(path());
    ProblemRecorder problems;
    // Files may not grow: every write fails, as on a full disk (also for root).
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Growing a file past the limit raises SIGXFSZ, which ends a process by default; while it is
    // ignored, the write fails with an error instead. Even a store without a password takes more
    // than 16 bytes. Only the soft limit is lowered, because an ordinary process may raise that
    // one again but not the hard one.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The results are only collected here and checked after the limit is lifted, since the test's
    // own output may go to a file and would be held to the limit as well.
    const bool put = store->putSecret(QStringLiteral("b"), QStringLiteral("v"));
    const bool removed = store->remove(QStringLiteral("a"));
    const bool changed = store->changePassword(QStringLiteral("other"));
    const bool reset = store->setPassword(QStringLiteral("other"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Restored after the limit, so that no write can meet the small limit while the signal is
    // deadly again.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(put);
    EXPECT_FALSE(removed);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(reset);
    // One report for each of the four failed calls.
    EXPECT_EQ(problems.texts().size(), 4);
    EXPECT_EQ(readBytes(path()), before);
    // The store in memory has to match the unchanged file: b was not added, a was not removed and
    // the old password still counts.
    EXPECT_EQ(store->keys(), QStringList {QStringLiteral("a")});
    EXPECT_TRUE(store->checkPassword(s_password));
    EXPECT_EQ(store->getSecret(QStringLiteral("a")), QStringLiteral("a äß€"));
}

TEST_F(SecureStoreTest, ASaveReplacesALinkPlantedAtTheStoreAndLeavesItsTargetAlone)
{
    const auto store = filledStore({QStringLiteral("a")});
    const QString victim = m_folder.filePath(QStringLiteral("victim.txt"));
    ASSERT_TRUE(writeBytes(victim, "mine"));
    // The open store keeps its content in memory, so its file can be swapped for a link behind its
    // back. The next save meets that link at the store's path.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::link(victim, path()));
    EXPECT_TRUE(store->putSecret(QStringLiteral("b"), QStringLiteral("v")));
    EXPECT_EQ(readBytes(victim), QByteArray("mine"));
    // isFile() follows links and would be true for a link to the victim as well, so isSymLink() is
    // what proves that the link is gone.
    EXPECT_TRUE(QFileInfo(path()).isFile() && !QFileInfo(path()).isSymLink());
    EXPECT_EQ(modeOf(path()), 0600);
}

TEST_F(SecureStoreTest, AReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const auto store = filledStore({QStringLiteral("a")});
    const QByteArray before = readBytes(path());
    ProblemRecorder problems;
    ::chmod(QFile::encodeName(m_folder.path()).constData(), 0500);
    // The folder's mode bars new files but leaves the store file itself writable, so a save that
    // wrote straight into it would succeed and be noticed here. The mode is set back right
    // afterwards, because the temporary folder could not be emptied otherwise.
    EXPECT_FALSE(store->putSecret(QStringLiteral("b"), QStringLiteral("v")));
    ::chmod(QFile::encodeName(m_folder.path()).constData(), 0700);
    EXPECT_EQ(problems.texts().size(), 1);
    EXPECT_EQ(readBytes(path()), before);
}

TEST_F(SecureStoreTest, LockClosesEveryRegisteredWindow)
{
    const auto store = filledStore({});
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    store->registerShell(&first);
    store->registerShell(&second);
    {
        // Destroyed before the lock, so locking must cope with a registered window that no longer
        // exists.
        QWidget gone;
        store->registerShell(&gone);
    }
    store->lock();
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    store->unlock(s_password);
    EXPECT_EQ(store->state(), StoreState::UNLOCKED);
}

/// What the scripted user does with a request dialog.
enum class Reply {
    SAVE, // unlocks, stores the secret and closes
    CANCEL, // closes without an answer
    DESTROY, // the window goes without closing
};

/// Request dialogs that the test scripts: each opens a window and, once the event loop
/// reaches it, replies as told, recording the depth of event loops it ran in.
class ScriptedDialogs : public SecureStoreDialogs
{
public:
    QObject* openRequestDialog(SecureStore& store, const QString& name, const QString&) override
    {
        ++opened;
        // Nobody owns the window: closing deletes it through the attribute below, and DESTROY
        // deletes it directly.
        auto* window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // A timer of 0 ms fires only once events are served, so this method returns before the
        // reply runs. With the window as its context, the reply is dropped if the window goes
        // first.
        QTimer::singleShot(0, window, [this, &store, name, window] {
            loopLevel = QThread::currentThread()->loopLevel();
            if (reply == Reply::DESTROY) {
                // The window is gone after this, so the branch has to return before close() is
                // reached.
                delete window;
                return;
            }
            if (reply == Reply::SAVE) {
                // Storing needs an unlocked store, and the secret has to be there before the
                // window closes, because closing without one counts as a cancelled request.
                if (store.state() == StoreState::LOCKED)
                    store.unlock(s_password);
                store.putSecret(name, QStringLiteral("answered"));
            }
            window->close();
        });
        return window;
    }
    void editSecret(SecureStore&, const QString&) override { }
    QObject* openUnlockDialog(SecureStore&) override { return nullptr; }
    void addUnlockReason(QObject*, const QString&) override { }
    void openWindow(SecureStore&) override { }

    int opened = 0;
    // Stays -1 when no reply ran, which keeps that apart from 0, a reply that ran outside any
    // nested loop.
    int loopLevel = -1;
    // Read when the reply runs, not when the window opens.
    Reply reply = Reply::SAVE;
};

/// Serves the UI thread's events, as its event loop would, until the count is reached (a
/// failure after 30 s).
void serveUntil(const Core::Testing::Counter& done, int count)
{
    QElapsedTimer clock;
    clock.start();
    // The count is looked at again between rounds of events, because a worker can raise it without
    // posting an event to this thread.
    while (done.count() < count && !clock.hasExpired(30000))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_GE(done.count(), count) << "the answer never came";
}

TEST_F(SecureStoreTest, RequestSecretOnTheUiThreadAsksOnceAndNeverWaits)
{
    const auto store = filledStore({QStringLiteral("known")});
    store->lock();
    auto dialogs = std::make_shared<ScriptedDialogs>();
    SecureStore::setDialogs(dialogs);
    Core::Testing::Counter done;
    std::vector<std::optional<QString>> answers;
    const auto collect = [&](std::optional<QString> answer) {
        answers.push_back(std::move(answer));
        done.add();
    };
    // Both requests are made before any event is served, so the second meets the first one still
    // open. They have to share its dialog, and each callback gets the answer.
    store->requestSecret(QStringLiteral("missing"), QStringLiteral("why"), collect);
    store->requestSecret(QStringLiteral("missing"), QStringLiteral("why"), collect);
    EXPECT_TRUE(answers.empty()); // asked, not waited for
    serveUntil(done, 2);
    EXPECT_EQ(dialogs->opened, 1);
    dialogs->reply = Reply::CANCEL;
    // Cancelling must still run the callback, with no value, or the count would never reach 3.
    store->requestSecret(QStringLiteral("other"), QStringLiteral("why"), collect);
    serveUntil(done, 3);
    const std::vector<std::optional<QString>> expected {QStringLiteral("answered"),
                                                        QStringLiteral("answered"), std::nullopt};
    EXPECT_EQ(answers, expected);
    // Waiting would block the thread that has to answer.
    store->lock();
    // The secret is stored, so it is the lock alone that makes the user's answer necessary here.
    EXPECT_THROW(store->getSecretOrAsk(QStringLiteral("known"), QStringLiteral("why")),
                 Core::UncheckedFailure);
    SecureStore::setDialogs(nullptr);
}

struct WorkerAskCase
{
    const char* name;
    Reply reply;
    const char* answer; // null: no secret obtained
};

TEST_F(SecureStoreTest, AWorkerWaitsOnItsOwnThreadWhileTheUiThreadServesItsEvents)
{
    const WorkerAskCase cases[] = {
        {"saved", Reply::SAVE, "answered"},
        {"cancelled", Reply::CANCEL, nullptr},
        {"window gone", Reply::DESTROY, nullptr},
    };
    for (const WorkerAskCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Removes the file of the case before: its password would still be set and, after "saved",
        // its s3 secret would answer without a dialog.
        QFile::remove(path());
        const auto store = filledStore({});
        store->lock();
        auto dialogs = std::make_shared<ScriptedDialogs>();
        dialogs->reply = test.reply;
        SecureStore::setDialogs(dialogs);
        Core::Testing::Counter done;
        std::optional<QString> answer;
        std::thread worker([&] {
            // An exception that leaves a thread's function ends the whole process, so the failure
            // is caught here and becomes an empty answer.
            try {
                answer = store->getSecretOrAsk(QStringLiteral("s3"), QStringLiteral("why"));
            } catch (const Core::CoreFailure&) {
                answer.reset();
            }
            done.add();
        });
        // Events have to be served before the join. The worker waits for a dialog that only this
        // thread can run, so joining first would leave each waiting for the other.
        serveUntil(done, 1);
        worker.join();
        // The dialog's reply was a posted event: served by this loop, not by one run inside
        // the ask.
        EXPECT_EQ(dialogs->loopLevel, 0);
        EXPECT_EQ(answer,
                  test.answer ? std::optional<QString>(QString::fromUtf8(test.answer))
                              : std::nullopt);
        SecureStore::setDialogs(nullptr);
    }
}

TEST_F(SecureStoreTest, TwoWorkersAskingForOneMissingSecretGetOneDialog)
{
    const auto store = filledStore({});
    store->lock();
    auto dialogs = std::make_shared<ScriptedDialogs>();
    SecureStore::setDialogs(dialogs);
    Core::Testing::Counter done;
    QString answers[2];
    std::thread workers[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, since the loop changes it while the threads run. Each
        // worker then writes only its own slot, which is read after the join.
        workers[i] = std::thread([&, i] {
            try {
                answers[i] = store->getSecretOrAsk(QStringLiteral("shared"), QStringLiteral("why"));
            } catch (const Core::CoreFailure& failure) {
                // Keeps the message in place of the answer, so that a failed comparison below
                // shows the reason.
                answers[i] = failure.message();
            }
            done.add();
        });
    }
    serveUntil(done, 2);
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(answers[0], QStringLiteral("answered"));
    EXPECT_EQ(answers[1], QStringLiteral("answered"));
    // The workers are not synchronised, so one dialog has to do whether the second asks while it
    // is open or after the answer was stored.
    EXPECT_EQ(dialogs->opened, 1);
    SecureStore::setDialogs(nullptr);
}

} // namespace
} // namespace Kelvane::Settings
