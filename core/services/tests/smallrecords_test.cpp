/*
 * Checks small helpers: absence, equality and text forms of values, a list of callbacks, pairs
 * compared by their members, a holder for one value and a factory for default-constructed objects.
 * Several tests are tables whose results are computed while the array is built, after which a loop
 * compares them under the name of the case. The factory tests share a fixture that collects
 * reported failures through the process-wide ProblemHook, installed before and removed after each
 * test.
 */
#include <core/services/collections/callbacklist.h>
#include <core/services/collections/keyedvalue.h>
#include <core/services/collections/namedentry.h>
#include <core/services/collections/objects.h>
#include <core/services/util/instancefactory.h>

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Kelvane::Core {
namespace {

KELVANE_ENUM(Side, LEFT, RIGHT)

struct Plain // a type without an equality of its own
{
    // Two fresh instances both hold 0, yet without an operator== they can be told apart only by
    // address.
    int value = 0;
};

struct Named
{
    QString name;
    // Objects::text() uses this for a type it has no form of its own for.
    QString toString() const { return QStringLiteral("Named(") + name + u')'; }
};

TEST(ObjectsTest, AbsenceIdentityAndEquality)
{
    const QString a = QStringLiteral("a");
    const QString equalToA = QStringLiteral("a");
    const Plain p;
    const Plain equalToP;
    // The cast gives the null a pointer type, here one to QString. Absence covers null pointers,
    // null strings, invalid variants and empty optionals, but a plain 0 is a value.
    EXPECT_TRUE(Objects::isAbsent(static_cast<const QString*>(nullptr)));
    EXPECT_TRUE(Objects::isAbsent(std::shared_ptr<int>()));
    EXPECT_TRUE(Objects::isAbsent(QString()));
    EXPECT_TRUE(Objects::isAbsent(QVariant()));
    EXPECT_TRUE(Objects::isAbsent(std::optional<int>()));
    EXPECT_FALSE(Objects::isAbsent(QStringLiteral("")));
    EXPECT_FALSE(Objects::isAbsent(0));

    // For pointers, same() compares the addresses while equal() compares what they point to.
    EXPECT_FALSE(Objects::same(&a, &equalToA));
    EXPECT_TRUE(Objects::equal(&a, &equalToA));
    EXPECT_FALSE(Objects::equal(&p, &equalToP)); // no == of its own: identity
    EXPECT_TRUE(Objects::equal(&p, &p));
    // Two nulls are equal, and a null on one side alone is unequal without being followed,
    // whichever side it is on.
    EXPECT_TRUE(Objects::equal<const QString*>(nullptr, nullptr));
    EXPECT_FALSE(Objects::equal<const QString*>(&a, nullptr));
    EXPECT_FALSE(Objects::equal<const QString*>(nullptr, &a));
    EXPECT_TRUE(Objects::same(a, equalToA)); // plain values: identity is equality
    // Hashes have to agree with equal(): equal strings at two addresses hash alike, and a type
    // compared by identity falls back to the identity hash.
    EXPECT_EQ(Objects::equalityHash(&a), Objects::equalityHash(&equalToA));
    EXPECT_EQ(Objects::equalityHash(&p), Objects::identityHash(&p));
}

TEST(ObjectsTest, TextForms)
{
    const Named named {QStringLiteral("n")};
    const int number = 42;
    struct Case
    {
        const char* name;
        QString text;
        QString expected;
    };
    // Pointers and optionals are followed to their value, so &number gives "42" and not an
    // address, and anything absent gives "null".
    const Case cases[] = {
        {"text", Objects::text(QStringLiteral("t")), QStringLiteral("t")},
        {"null text", Objects::text(QString()), QStringLiteral("null")},
        {"integer", Objects::text(-7), QStringLiteral("-7")},
        {"boolean", Objects::text(false), QStringLiteral("false")},
        {"enumeration", Objects::text(Side::RIGHT), QStringLiteral("RIGHT")},
        {"object", Objects::text(named), QStringLiteral("Named(n)")},
        {"pointer", Objects::text(&number), QStringLiteral("42")},
        {"null pointer", Objects::text(static_cast<const int*>(nullptr)), QStringLiteral("null")},
        {"optional", Objects::text(std::optional<int>(3)), QStringLiteral("3")},
        {"variant", Objects::text(QVariant(12)), QStringLiteral("12")},
        {"invalid variant", Objects::text(QVariant()), QStringLiteral("null")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(CallbackListTest, FireCallsEachCallbackInOrder)
{
    CallbackList<int> list;
    // Firing an empty list is allowed.
    list.fire(1); // nothing to call
    QStringList calls;
    list.add([&](const int& v) { calls.append(QStringLiteral("a") + QString::number(v)); });
    // The id returned by add() is the handle for a later remove(), as a lambda cannot be compared
    // with another.
    const auto b
        = list.add([&](const int& v) { calls.append(QStringLiteral("b") + QString::number(v)); });
    list.add([&](const int& v) { calls.append(QStringLiteral("c") + QString::number(v)); });
    list.fire(1);
    list.remove(b);
    list.remove(b); // gone already: nothing
    list.fire(2);
    // The first fire gives a1, b1, c1. With b removed the second gives a2, c2, so the others keep
    // their order.
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("c1"),
                           QStringLiteral("a2"), QStringLiteral("c2")}));
}

TEST(CallbackListTest, ChangingTheListWhileItFiresFailsAndChangesNothing)
{
    CallbackList<int> list;
    int calls = 0;
    // Declared ahead of the callback, which captures it by reference and reads it during a fire,
    // when add() has long returned the id.
    CallbackList<int>::Id self = 0;
    bool addInstead = false;
    self = list.add([&](const int&) {
        ++calls;
        if (addInstead)
            list.add([](const int&) {});
        else
            list.remove(self);
    });
    list.add([&](const int&) { ++calls; });
    for (const bool add : {false, true}) {
        SCOPED_TRACE(add ? "add" : "remove");
        addInstead = add;
        calls = 0;
        // The second round also shows that the remove() of the first had no effect: with self gone
        // from the list nothing would change it, and nothing would throw.
        EXPECT_THROW(list.fire(0), UncheckedFailure);
        EXPECT_EQ(calls, 1); // the walk stopped at the change
    }
    // The list is intact and fires again once the failed walk is over.
    list.remove(self);
    calls = 0;
    list.fire(0);
    // With self removed just the counting callback is left. A list that still believed it was
    // firing would have refused the removal.
    EXPECT_EQ(calls, 1);
}

TEST(CallbackListTest, FailingCallbackStopsTheWalkAndLeavesTheListUsable)
{
    CallbackList<QString> list;
    int later = 0;
    // The exception leaves fire() with its own type, and the callback after it is not reached. The
    // remove() below then works only if the list has ended its firing state on the way out.
    const auto failing = list.add([](const QString&) { throw std::runtime_error("callback"); });
    list.add([&](const QString&) { ++later; });
    EXPECT_THROW(list.fire(QStringLiteral("v")), std::runtime_error);
    EXPECT_EQ(later, 0);
    list.remove(failing);
    list.fire(QStringLiteral("v"));
    EXPECT_EQ(later, 1);
}

TEST(KeyedValueTest, EqualityByMembersAcrossSubtypes)
{
    const QString a = QStringLiteral("a");
    const QString equalToA = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const Plain p;
    const Plain equalToP;
    using Pair = KeyedValue<const QString*>;
    using Entry = KeyedEntry<const QString*>;
    struct Case
    {
        const char* name;
        bool equal;
        bool expected;
    };
    // Members are compared as Objects::equal() does: pointers by what they point to, two nulls as
    // equal, and Plain by address, so p and equalToP differ although both hold 0. A KeyedEntry and
    // a KeyedValue compare by members in either order.
    const Case cases[] = {
        {"same members", Pair(&a, &b) == Pair(&a, &b), true},
        {"equal members", Pair(&a, &b) == Pair(&equalToA, &b), true},
        {"entry and value", Entry(&a, &b) == Pair(&equalToA, &b), true},
        {"value and entry", Pair(&a, &b) == Entry(&a, &b), true},
        {"other second", Pair(&a, &b) == Pair(&a, &a), false},
        {"swapped", Pair(&a, &b) == Pair(&b, &a), false},
        {"absent sides", Entry(nullptr, &b) == Entry(nullptr, &b), true},
        {"one side absent", Entry(nullptr, &b) == Entry(&a, &b), false},
        {"other side absent", Entry(&a, &b) == Entry(&a, nullptr), false},
        {"no equality of their own",
         KeyedValue<const Plain*>(&p, &p) == KeyedValue<const Plain*>(&equalToP, &p), false},
        {"values", KeyedValue<QString, int>(a, 1) == KeyedValue<QString, int>(equalToA, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, c.expected);
    }
}

TEST(KeyedValueTest, MembersCanBeReplaced)
{
    KeyedValue<QString, int> pair(QStringLiteral("a"), 1);
    pair.setFirst(QStringLiteral("b"));
    pair.setSecond(2);
    EXPECT_EQ(pair.first(), QStringLiteral("b"));
    EXPECT_EQ(pair.second(), 2);
    // The extra parentheses keep the comma in the template arguments from splitting the macro
    // argument in two.
    EXPECT_TRUE(pair == (KeyedValue<QString, int>(QStringLiteral("b"), 2)));
}

TEST(NamedEntryTest, HoldsTheValueLastSetOnAnyThread)
{
    NamedEntry<QString> entry;
    EXPECT_EQ(entry.value(), std::nullopt);
    entry.set(QStringLiteral("first"));
    EXPECT_EQ(entry.value(), std::optional<QString>(QStringLiteral("first")));
    std::thread writer([&entry] { entry.set(QStringLiteral("second")); });
    // The join makes sure that the write has happened and is visible before the value is read
    // again.
    writer.join();
    EXPECT_EQ(entry.value(), std::optional<QString>(QStringLiteral("second")));

    // A stored false must stay distinct from "nothing set", which is why value() gives an
    // optional.
    NamedEntry<bool> flag;
    flag.set(false);
    EXPECT_EQ(flag.value(), std::optional<bool>(false));
}

struct Made
{
    int value = 7;
};
class NoDefault
{
public:
    // Declaring this constructor suppresses the implicit one without arguments.
    explicit NoDefault(int) { }
};
class Hidden
{
    // Private by default in a class, so the constructor exists but cannot be called from outside.
    Hidden() = default;
};
class Abstract
{
public:
    virtual ~Abstract() = default;
    // The pure virtual method rules out any instance, whatever its constructors allow.
    virtual void run() = 0;
};
struct Throwing
{
    // Has a usable constructor, so unlike the three types above it fails only once it is run.
    Throwing() { throw std::runtime_error("constructor failed"); }
};

// Collects what reaches the user through the problem hook during one test.
class InstanceFactoryTest : public ::testing::Test
{
protected:
    // The hook captures this, so TearDown() must remove it before the fixture is destroyed. The
    // list has no lock, so failures have to be reported on the test's own thread.
    void SetUp() override
    {
        ProblemHook::install(
            [this](std::exception_ptr failure) { shown.append(failureText(failure)); });
    }
    void TearDown() override { ProblemHook::install({}); }

    QStringList shown;
};

TEST_F(InstanceFactoryTest, MakesObjectsThroughTheConstructorWithoutArguments)
{
    const InstanceFactory<Made> factory;
    const std::unique_ptr<Made> first = factory.createInstance();
    const std::unique_ptr<Made> second = factory.createInstance();
    ASSERT_TRUE(first && second);
    // Each call makes a new object that the caller owns.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->value, 7);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(InstanceFactoryTest, ShowsTheProblemAndGivesNoneWhenItCannotMakeOne)
{
    // The factory must compile even for types that cannot be made. It reports the failure at run
    // time and returns null instead of throwing.
    EXPECT_EQ(InstanceFactory<NoDefault>().createInstance(), nullptr);
    EXPECT_EQ(InstanceFactory<Hidden>().createInstance(), nullptr);
    EXPECT_EQ(InstanceFactory<Abstract>().createInstance(), nullptr);
    EXPECT_EQ(InstanceFactory<Throwing>().createInstance(), nullptr);
    // Stops the test on a mismatch, as the checks below index all four entries. They are in the
    // order of the calls above.
    ASSERT_EQ(shown.size(), 4);
    const char* const names[] = {"NoDefault", "Hidden", "Abstract"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(shown[i].contains(QString::fromLatin1(names[i])));
        EXPECT_TRUE(shown[i].contains(QLatin1String("no public constructor without arguments")));
    }
    // For a constructor that throws, the text of its own exception is passed on in the report.
    EXPECT_TRUE(shown[3].contains(QLatin1String("constructor failed")));
}

} // namespace
} // namespace Kelvane::Core
