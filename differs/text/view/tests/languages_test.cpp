/*
 * Checks how languages are loaded, saved, cached and removed by the registry, and which characters
 * the highlighter colours with them. A test gives the registry a temporary folder for user files,
 * so what it writes is inspected there and vanishes afterwards. Troubles with files go to the
 * global problem hook and not to the caller, so tests that care install a collector before they
 * create the registry. The highlighting tests turn character formats into letters, so the
 * colouring of a text can be compared as a string.
 */
#include <differs/text/view/languages/language.h>
#include <differs/text/view/languages/languagehighlighter.h>
#include <differs/text/view/languages/languageregistry.h>

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <unistd.h>

namespace Kelvane::TextView {
namespace {

// Collects what is reported through the problem hook while it lives.
class ReportedProblems
{
public:
    // The hook captures this object's address, so the object must stay where it is until the
    // destructor has taken the hook out.
    ReportedProblems()
    {
        Core::ProblemHook::install([this](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& problem) {
                texts.append(QString::fromUtf8(problem.what()));
            }
        });
    }
    // Puts an empty hook in place and does not bring back an earlier one, so two collectors should
    // not be alive at the same time.
    ~ReportedProblems() { Core::ProblemHook::install({}); }
    // Messages in the order they were reported; tests index into the list by that order.
    QStringList texts;
};

// A file that cannot be opened yields "<missing>", so it is told apart from an empty one when a
// comparison fails.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns nothing because ASSERT_TRUE needs a void function. A failed assertion ends this helper
// and is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Written exactly as the writer lays it out, since the round-trip test compares bytes. Other tests
// derive bad files from it by text replacement; if a searched piece were changed here, the
// replacement would silently do nothing.
const QByteArray USER_LANGUAGE = "Kelvane structured text 1, UTF-8\n"
                                 "<language>\n"
                                 "  <extensions words=\"mine\"/>\n"
                                 "  <rule name=\"keyword\">\n"
                                 "    <style red=\"1\" green=\"2\" blue=\"3\" bold=\"true\" "
                                 "italic=\"false\"/>\n"
                                 "    <Keywords ignoreCase=\"false\" words=\"alpha beta\"/>\n"
                                 "  </rule>\n"
                                 "</language>\n";

TEST(LanguageRegistryTest, AllBuiltInLanguagesLoad)
{
    const QTemporaryDir user;
    // Comes before the registry so that a problem reported while the registry is being created is
    // collected as well.
    ReportedProblems problems;
    LanguageRegistry registry(user.path());
    // A fixed count, to be changed along with the set of built-in languages.
    EXPECT_EQ(LanguageRegistry::builtInLanguageNames().size(), 38);
    for (const QString& name : LanguageRegistry::builtInLanguageNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(registry.isKnownName(name));
        const std::shared_ptr<const Language> language = registry.getLanguage(name);
        EXPECT_TRUE(language->builtIn());
        EXPECT_FALSE(language->rules().empty());
    }
    EXPECT_EQ(registry.languageForExtension(QStringLiteral("c")), QStringLiteral("C"));
    EXPECT_EQ(registry.languageForExtension(QStringLiteral("py")), QStringLiteral("Python"));
    EXPECT_EQ(registry.languageNames().first(), LanguageStore::DEFAULT_LANGUAGE_NAME);
    EXPECT_TRUE(problems.texts.isEmpty()) << problems.texts.join(u'\n').toStdString();
}

// Three kinds of trouble end differently: a broken end tag leaves the file out and is reported,
// red 300 is brought down to 255 and reported, and an empty escape means no escape and is no
// problem at all.
TEST(LanguageRegistryTest, BadUserFilesAreLeftOutOrMendedAndReportedOnce)
{
    const QTemporaryDir user;
    QByteArray broken = USER_LANGUAGE;
    broken.replace("</rule>", "</rul>");
    QByteArray bright = USER_LANGUAGE;
    bright.replace("red=\"1\"", "red=\"300\"");
    QByteArray noEscape = USER_LANGUAGE;
    noEscape.replace("<Keywords ignoreCase=\"false\" words=\"alpha beta\"/>",
                     "<SingleLine start=\"'\" end=\"'\" escape=\"\"/>");
    writeFile(QDir(user.path()).filePath(QStringLiteral("broken.lang")), broken);
    writeFile(QDir(user.path()).filePath(QStringLiteral("bright.lang")), bright);
    writeFile(QDir(user.path()).filePath(QStringLiteral("quoted.lang")), noEscape);
    ReportedProblems problems;
    LanguageRegistry registry(user.path());

    EXPECT_FALSE(registry.isKnownName(QStringLiteral("broken")));
    ASSERT_TRUE(registry.isKnownName(QStringLiteral("bright")));
    // Two reports for three files, because the empty escape attribute is accepted silently.
    ASSERT_EQ(problems.texts.size(), 2) << problems.texts.join(u'\n').toStdString();
    // In file-name order: bright, then broken.
    EXPECT_TRUE(problems.texts[0].contains(QStringLiteral("300")));
    EXPECT_TRUE(problems.texts[1].contains(QStringLiteral("broken.lang")));
    EXPECT_EQ(registry.getLanguage(QStringLiteral("bright"))->rules()[0].style.red, 255);
    // The cast is unchecked and relies on the file's SingleLine element having been read as a
    // delimited definition.
    const auto& quoted = static_cast<const DelimitedDefinition&>(
        registry.getLanguage(QStringLiteral("quoted"))->rules()[0].definition());
    EXPECT_TRUE(quoted.escapeCharacter.isNull());
}

// The rule is tested twice: the static check says no, and addLanguage() enforces it by throwing.
TEST(LanguageRegistryTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    const QTemporaryDir user;
    LanguageRegistry registry(user.path());
    const Language language(false, {}, {QStringLiteral("x")});
    for (const QString& name :
         {QStringLiteral("../x"), QStringLiteral("a/b"), QString(), QStringLiteral(".."),
          QStringLiteral("a\\b"), QString(LanguageStore::MAX_NAME_LENGTH + 1, u'a')}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(LanguageStore::isValidName(name));
        EXPECT_THROW(registry.addLanguage(name, language), Core::IllegalArgument);
    }
    // Dots, blanks and signs inside a name are fine; it is separators, the bare "..", an empty
    // name and one character too many that are refused.
    for (const QString& name :
         {QStringLiteral("C++ 20"), QStringLiteral("F#"), QStringLiteral("x.y-z_w")})
        EXPECT_TRUE(LanguageStore::isValidName(name)) << name.toStdString();
    // A refused name must not leave a file behind, not even an empty one.
    EXPECT_TRUE(QDir(user.path()).entryList(QDir::Files).isEmpty());
}

TEST(LanguageRegistryTest, FiveLanguagesShareTheCache)
{
    const QTemporaryDir user;
    LanguageRegistry registry(user.path());
    // Six names for a cache of five, so loading the last one has to push another out.
    const QStringList names = LanguageRegistry::builtInLanguageNames().mid(0, 6);
    // Holding on to this pointer keeps the object alive, so its address cannot be reused and an
    // equal pointer later proves a cache hit.
    const std::shared_ptr<const Language> first = registry.getLanguage(names[0]);
    for (int i = 1; i < 5; ++i)
        registry.getLanguage(names[i]);
    EXPECT_EQ(registry.getLanguage(names[0]), first); // still cached, now the newest
    registry.getLanguage(names[5]); // evicts names[1]
    EXPECT_EQ(registry.store().recent().size(), LanguageStore::CACHE_SIZE);
    // After the loop the order of use is 0, 1, 2, 3, 4; fetching 0 again makes 1 the oldest, so 5
    // replaces 1. Were eviction by loading order, 0 would have gone instead.
    EXPECT_FALSE(registry.store().recent().contains(names[1]));
    EXPECT_EQ(registry.getLanguage(names[0]), first);
    EXPECT_THROW(registry.getLanguage(QStringLiteral("nothing")), Core::IllegalArgument);
}

TEST(LanguageRegistryTest, UserFilesRoundTripByteForByte)
{
    const QTemporaryDir user;
    const QString original = QDir(user.path()).filePath(QStringLiteral("mine.lang"));
    writeFile(original, USER_LANGUAGE);
    LanguageRegistry registry(user.path());
    // The copy must match the source in every byte, including indentation, attribute order and the
    // final line break.
    registry.copyLanguage(QStringLiteral("mine"), QStringLiteral("copy"));
    EXPECT_EQ(readAll(QDir(user.path()).filePath(QStringLiteral("copy.lang"))), USER_LANGUAGE);
    // A built-in definition, saved as the user's, is written exactly as shipped.
    registry.copyLanguage(QStringLiteral("C"), QStringLiteral("my C"));
    EXPECT_EQ(readAll(QDir(user.path()).filePath(QStringLiteral("my C.lang"))),
              readAll(QStringLiteral(":/kelvane/text/languages/C.lang")));
    EXPECT_FALSE(registry.getLanguage(QStringLiteral("my C"))->builtIn());

    // Both "C" and "my C" now claim the extension, and the built-in one wins. Once it is removed,
    // the lookup falls through to the user's copy.
    EXPECT_EQ(registry.languageForExtension(QStringLiteral("c")), QStringLiteral("C"));
    registry.removeLanguage(QStringLiteral("C"));
    EXPECT_EQ(registry.languageForExtension(QStringLiteral("c")), QStringLiteral("my C"));
    registry.removeLanguage(QStringLiteral("mine"));
    registry.removeLanguage(QStringLiteral("copy"));
    // With both languages that list this extension removed there is no fallback, and the lookup
    // gives an empty optional.
    EXPECT_EQ(registry.languageForExtension(QStringLiteral("mine")), std::nullopt);
    EXPECT_FALSE(QFile::exists(original));
}

TEST(LanguageRegistryTest, ASaveReplacesALinkPlantedAtTheFileAndLeavesItsTargetAlone)
{
    const QTemporaryDir user;
    const QTemporaryDir theirs;
    const QString victim = QDir(theirs.path()).filePath(QStringLiteral("notes.txt"));
    writeFile(victim, "mine");
    LanguageRegistry registry(user.path());
    const QString saved = QDir(user.path()).filePath(QStringLiteral("linked.lang"));
    // Makes a symbolic link at the place of the coming save, pointing to a file in another folder.
    ASSERT_TRUE(QFile::link(victim, saved));
    registry.copyLanguage(QStringLiteral("C"), QStringLiteral("linked"));
    // Writing through the link would have overwritten this file; the save has to replace the link
    // itself, leaving a regular file with the full definition.
    EXPECT_EQ(readAll(victim), QByteArray("mine"));
    EXPECT_EQ(readAll(saved), readAll(QStringLiteral(":/kelvane/text/languages/C.lang")));
    EXPECT_FALSE(QFileInfo(saved).isSymLink());
}

/// A folder of another user that anyone may write in, as a link planted in place of the
/// user's language folder would lead to; only root can give a folder away, so the rows skip
/// otherwise.
class ForeignLanguageFolderTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_foreign.isValid());
        // Read, write and execute for everybody, so that ownership remains the reason for a
        // refusal and not missing permissions.
        ASSERT_TRUE(QFile::setPermissions(m_foreign.path(), QFileDevice::Permissions(0x7777)));
        // The change of owner doubles as a test for root: it fails for an ordinary user, and the
        // flag then makes the test skip.
        m_foreignOwned
            = ::chown(QFile::encodeName(m_foreign.path()).constData(), 65534, 65534) == 0;
    }

    QTemporaryDir m_user;
    QTemporaryDir m_foreign;
    bool m_foreignOwned = false;
};

TEST_P(ForeignLanguageFolderTest, ASaveIsRefusedNamingThePathAndTheReason)
{
    // True puts a link to the foreign folder at the language folder's path; false puts a real
    // directory there and gives it to the other user.
    const bool linked = GetParam();
    if (!m_foreignOwned)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QString folder = QDir(m_user.path()).filePath(QStringLiteral("text"));
    if (linked) {
        ASSERT_TRUE(QFile::link(m_foreign.path(), folder));
    } else {
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }
    const ReportedProblems problems;
    LanguageRegistry registry(folder);
    // The refusal comes back as false with a single report, not as an exception.
    EXPECT_FALSE(registry.copyLanguage(QStringLiteral("C"), QStringLiteral("mine")));
    ASSERT_EQ(problems.texts.size(), 1) << problems.texts.join(u'\n').toStdString();
    const QString& message = problems.texts.front();
    EXPECT_TRUE(message.contains(u'\'' + folder + u'\'')) << message.toStdString();
    EXPECT_TRUE(message.contains(linked ? QStringLiteral("it is a link")
                                        : QStringLiteral("another user (user id 65534)")))
        << message.toStdString();
    // Looks into the folder a write would have landed in: the link's target in one case, the
    // directory itself in the other.
    EXPECT_TRUE(QDir(linked ? m_foreign.path() : folder).isEmpty())
        << "nothing was written in the other user's folder";
    EXPECT_EQ(QFileInfo(folder).isSymLink(), linked) << "what is there stays";
    EXPECT_FALSE(registry.languageNames().contains(QStringLiteral("mine")));
}

INSTANTIATE_TEST_SUITE_P(Planted, ForeignLanguageFolderTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             // Gives the two rows readable names in place of the default
                             // numbering.
                             return std::string(row.param ? "linked" : "foreign");
                         });

// Leading and trailing blanks are not treated alike: " a" gives an empty word and then "a", while
// the blank after "c" adds nothing. An empty text gives one empty word, not an empty list.
TEST(LanguageRegistryTest, WordListsSplitLikeARegularExpressionSplit)
{
    const QString blanks = QStringLiteral("\\s+");
    EXPECT_EQ(splitWords(QString(), blanks), QStringList {QString()});
    EXPECT_EQ(splitWords(QStringLiteral("a b  c "), blanks),
              (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(splitWords(QStringLiteral(" a"), blanks),
              (QStringList {QString(), QStringLiteral("a")}));
}

// The foreground of each character of a one-line text as highlighted: '.' for none, else the
// rule's red component as a letter ('k' keyword, 'c' comment, 's' string).
QString highlighted(const std::shared_ptr<const Language>& language, const QStringList& lines)
{
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    // Attached before the text is set, so the text arrives as a change to a document that is
    // already being highlighted.
    LanguageHighlighter::attach(document, language);
    document.setPlainText(lines.join(u'\n'));
    QString marks;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        // A block's length includes its line separator, hence the minus one; an empty line gives
        // an empty row.
        QString row(block.length() - 1, u'.');
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            const int redPart = range.format.foreground().color().red();
            const QChar mark = redPart == 127 ? u'k'
                : redPart == 63               ? u'c'
                : redPart == 42               ? u's'
                                              : u'?';
            for (int i = range.start; i < range.start + range.length; ++i)
                row[i] = mark;
        }
        // The bar ends each line, so an empty line in the middle still shows, as "||".
        marks += row + u'|';
    }
    return marks;
}

TEST(LanguageHighlighterTest, RulesTakeTextInOrderAndKeywordsOnlyWholeWords)
{
    const QTemporaryDir user;
    LanguageRegistry registry(user.path());
    const std::shared_ptr<const Language> c = registry.getLanguage(QStringLiteral("C"));
    struct Case
    {
        QStringList lines;
        QString expected;
    };
    const std::vector<Case> cases {
        {{QStringLiteral("int xint int_ _int if")}, QStringLiteral("kkk................kk|")},
        {{QStringLiteral("x = \"if /*\"; // if")}, QStringLiteral("....sssssss..ccccc|")},
        {{QStringLiteral("a /* if"), QStringLiteral("if */ if")},
         QStringLiteral("..ccccc|ccccc.kk|")},
        {{QStringLiteral("s = \"open"), QStringLiteral("if")}, QStringLiteral("....sssss|kk|")},
        {{QStringLiteral("/* never closed"), QString(), QStringLiteral("if")},
         QStringLiteral("ccccccccccccccc||cc|")},
    };
    for (const Case& c2 : cases) {
        SCOPED_TRACE(c2.lines.join(u'/').toStdString());
        EXPECT_EQ(highlighted(c, c2.lines), c2.expected);
    }

    std::vector<HighlightRule> rules;
    auto words = std::make_unique<KeywordDefinition>();
    words->words = QStringList {QStringLiteral("select")};
    words->ignoreCase = true;
    // Red 127 is what highlighted() shows as 'k', so this rule can be checked with the same
    // letters.
    rules.emplace_back(QStringLiteral("keyword"), RuleStyle {127, 0, 85, RuleStyle::BOLD},
                       std::move(words));
    const auto sql = std::make_shared<const Language>(false, std::move(rules), QStringList());
    // "SeLeCt" matches because case is ignored, but "selected" does not, as the word goes on after
    // the keyword.
    EXPECT_EQ(highlighted(sql, {QStringLiteral("SeLeCt selected")}),
              QStringLiteral("kkkkkk.........|"));
}

TEST(LanguageHighlighterTest, ViewersGetFourColumnTabsAndEditableOnesKeepIndentation)
{
    const QTemporaryDir user;
    LanguageRegistry registry(user.path());
    QPlainTextEdit viewer;
    viewer.setPlainText(QStringLiteral("\tif x"));
    // This one call both sets the tab width and attaches the highlighter to the document, as the
    // next two checks show.
    registry.getLanguage(QStringLiteral("C"))->applyTo(viewer);
    EXPECT_EQ(viewer.tabStopDistance(), 4 * viewer.fontMetrics().horizontalAdvance(u' '));
    ASSERT_NE(LanguageHighlighter::of(*viewer.document()), nullptr);

    QTextCursor cursor = viewer.textCursor();
    // Return splits the line at the cursor, so the cursor has to be at the end for a new line to
    // start after the text.
    cursor.movePosition(QTextCursor::End);
    viewer.setTextCursor(cursor);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&viewer, &enter);
    // The new line repeats the leading tab of the line above it.
    EXPECT_EQ(viewer.toPlainText(), QStringLiteral("\tif x\n\t"));
}

} // namespace
} // namespace Kelvane::TextView
