/*
 * Checks the list helpers of HexBytes and the fixed-size ArrayListView that asList() lays over
 * existing storage. The helpers build new lists, search by equality and join elements into text,
 * directly or through a label provider. The view shares its elements with the backing array, so
 * writes show on both sides, while calls that would change the size are refused. Much of the data
 * is pointers to equal but distinct objects, because HexBytes::indexOf() and the view's contains()
 * compare what is pointed to, whereas the view's own indexOf() compares the pointers.
 */
#include <core/services/collections/hexbytes.h>

#include <core/services/collections/simplelabelprovider.h>
#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace Kelvane::Core {
namespace {

// Gives joinTexts() an enum to write; its text form is expected to be the bare enumerator name,
// such as GREEN.
KELVANE_ENUM(Colour, RED, GREEN)

using Texts = QList<const QString*>;

// Two texts that are equal but distinct objects, and a third one.
struct Objects3
{
    // Separate members have separate addresses, so &x and &equalToX differ as pointers although
    // the texts compare equal. Pointers to them are valid only while the struct lives.
    QString x = QStringLiteral("x");
    QString equalToX = QStringLiteral("x");
    QString y = QStringLiteral("y");
};

TEST(HexBytesTest, PrependAppendDropLastMakeNewArrays)
{
    const QList<QString> b {QStringLiteral("b")};
    const QList<QString> a {QStringLiteral("a")};
    EXPECT_EQ(HexBytes::prepend(QStringLiteral("a"), b),
              QList<QString>({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(HexBytes::append(a, QStringLiteral("c")),
              QList<QString>({QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(HexBytes::prepend(7, QList<int>()), QList<int>({7}));
    EXPECT_EQ(HexBytes::append(QList<int> {1, 2}, 3), QList<int>({1, 2, 3}));
    EXPECT_EQ(b, QList<QString>({QStringLiteral("b")})); // inputs stay as they were

    EXPECT_EQ(HexBytes::dropLast(QList<int> {1, 2, 3}), QList<int>({1, 2}));
    // One element is the smallest input dropLast() takes: it leaves an empty list, while an empty
    // input fails.
    EXPECT_TRUE(HexBytes::dropLast(a).isEmpty());
    EXPECT_THROW(HexBytes::dropLast(QList<int>()), UncheckedFailure);
}

TEST(HexBytesTest, SingletonsAndSharedEmpties)
{
    EXPECT_EQ(HexBytes::arrayOf(5), QList<int>({5}));
    const QList<int> list = HexBytes::listOf(5);
    EXPECT_EQ(list, QList<int>({5}));
    // The list has one element but room for ten or more, so several appends can follow without a
    // new allocation.
    EXPECT_GE(list.capacity(), 10);
    EXPECT_TRUE(HexBytes::emptyArray<int>().isEmpty());
    EXPECT_TRUE(HexBytes::emptyList<int>().isEmpty());
    // Comparing addresses shows that repeated calls return a reference to one shared object and
    // not a fresh empty list.
    EXPECT_EQ(&HexBytes::emptyArray<int>(), &HexBytes::emptyArray<int>());
}

TEST(HexBytesTest, IndexOfFindsEqualObjectsAndAbsentOnes)
{
    Objects3 o;
    // Holds y, x, null, x: the search must give the first of the two x entries, and must step over
    // or match the null without reading through it.
    const Texts texts {&o.y, &o.x, nullptr, &o.x};
    struct Case
    {
        const char* name;
        const QString* object;
        qsizetype expected;
    };
    const Case cases[] = {
        {"itself", &o.x, 1},
        {"equal but distinct", &o.equalToX, 1},
        {"first of several", &o.y, 0},
        {"absent", nullptr, 2},
    };
    // For equalToX the pointer itself is not in the list, yet 1 is expected because the text it
    // points to equals x. A null matches just the null entry, at 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HexBytes::indexOf(texts, c.object), c.expected);
    }
    const QString z = QStringLiteral("z");
    EXPECT_EQ(HexBytes::indexOf(texts, &z), -1);
    EXPECT_EQ(HexBytes::indexOf(Texts {&o.x}, nullptr), -1);
    EXPECT_EQ(HexBytes::indexOf(QList<int> {4, 5, 5}, 5), 1);
}

TEST(HexBytesTest, AnyAcceptsAsksTestsInOrderUntilOneAccepts)
{
    int asked = 0;
    const auto counting = [&asked](bool answer) {
        // The answer is captured by value because the parameter is gone once the factory returns;
        // the counter is captured by reference so that all tests made here share it.
        return std::function<bool(const int&)>([&asked, answer](const int&) {
            ++asked;
            return answer;
        });
    };
    EXPECT_FALSE(HexBytes::anyAccepts(QList<std::function<bool(const int&)>>(), 1));
    EXPECT_TRUE(HexBytes::anyAccepts({counting(false), counting(true), counting(true)}, 1));
    // The empty list asked nothing, then the first test refused and the second accepted, which
    // makes 2. A count of 3 would mean that the search went on after an acceptance.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(HexBytes::anyAccepts({counting(false)}, 1));
}

TEST(HexBytesTest, JoinTextsSeparatesTextFormsWithSingleBlanks)
{
    EXPECT_EQ(HexBytes::emptyJoinText(), QString());
    EXPECT_EQ(HexBytes::joinTexts(QList<int>()), HexBytes::emptyJoinText());
    EXPECT_EQ(HexBytes::joinTexts(QList<int> {1, 2, 3}), QStringLiteral("1 2 3"));
    EXPECT_EQ(HexBytes::joinTexts(QList<QString> {QStringLiteral("a b"), QStringLiteral("")}),
              QStringLiteral("a b "));
    EXPECT_EQ(HexBytes::joinTexts(QList<Colour> {Colour::GREEN, Colour::RED}),
              QStringLiteral("GREEN RED"));
    EXPECT_EQ(HexBytes::joinTexts(QList<QVariant> {QVariant(2.5), QVariant(true)}),
              QStringLiteral("2.5 true"));
    Objects3 o;
    // Pointers are written as the text they point to, not as addresses.
    EXPECT_EQ(HexBytes::joinTexts(Texts {&o.x, &o.y}), QStringLiteral("x y"));

    // A null pointer and a null QString both have no text form, and the whole join fails instead
    // of leaving a gap.
    EXPECT_THROW(HexBytes::joinTexts(Texts {&o.x, nullptr}), UncheckedFailure);
    EXPECT_THROW(HexBytes::joinTexts(QList<QString> {QString()}), UncheckedFailure);
}

// Labels even numbers as "#n" and gives a null QString for odd ones. Negative odd numbers count as
// odd too, since their remainder of -1 is also nonzero.
class NullForOdd : public LabelProvider
{
public:
    QString text(const QVariant& element) const override
    {
        const int number = element.toInt();
        return number % 2 ? QString() : QStringLiteral("#") + QString::number(number);
    }
};

TEST(HexBytesTest, JoinLabelsUsesTheProviderAndWritesNullForNone)
{
    // 2 and 4 get labels and 3 gets a null one, which is written as the word "null"; joinTexts()
    // fails on a null text instead.
    EXPECT_EQ(HexBytes::joinLabels(QList<int> {2, 3, 4}, NullForOdd()),
              QStringLiteral("#2 null #4"));
    EXPECT_EQ(HexBytes::joinLabels(QList<int>(), NullForOdd()), HexBytes::emptyJoinText());
    EXPECT_EQ(HexBytes::joinLabels(QList<int> {10, 20}, SimpleLabelProvider()),
              QStringLiteral("10 20"));
}

TEST(ArrayListViewTest, ReadsAndWritesTheBackingArray)
{
    QList<int> array {1, 2, 3};
    // The view is const, yet set() works through it: constness covers the view itself, not the
    // elements it refers to.
    const ArrayListView<int> view = HexBytes::asList(array);
    EXPECT_EQ(view.size(), 3);
    EXPECT_FALSE(view.isEmpty());
    EXPECT_EQ(view.get(2), 3);
    // set() returns the element it replaced, here the old 2.
    EXPECT_EQ(view.set(1, 20), 2);
    EXPECT_EQ(array, QList<int>({1, 20, 3}));
    // Non-const access to a QList moves it to a new buffer if the buffer is shared. No copy of the
    // array exists here, so the write stays in the storage the view looks at.
    array[0] = 10;
    EXPECT_EQ(view.get(0), 10);
    // Equal data pointers show that all three calls hand out the backing storage itself and not a
    // copy; the span passed to toArray() is not used as the target.
    EXPECT_EQ(view.toArray().data(), array.data());
    EXPECT_EQ(view.toArray(std::span<const int>()).data(), array.data());
    EXPECT_EQ(view.backingArray().data(), array.data());
    // Even a range within bounds gives no sub-list.
    EXPECT_EQ(view.subList(0, 1), std::nullopt);

    std::vector<int> collected;
    for (const int element : view)
        collected.push_back(element);
    EXPECT_EQ(collected, std::vector<int>({10, 20, 3}));

    // The indexes just outside the valid range of 0 to 2.
    for (const qsizetype bad : {qsizetype(-1), qsizetype(3)}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(view.get(bad), IllegalArgument);
        EXPECT_THROW(view.set(bad, 0), IllegalArgument);
    }
    QList<int> empty;
    EXPECT_TRUE(HexBytes::asList(empty).isEmpty());
}

TEST(ArrayListViewTest, SizeChangesAreRefusedAndChangeNothing)
{
    QList<int> array {1, 2};
    const ArrayListView<int> view = HexBytes::asList(array);
    // An empty span: adding, removing or retaining it must be refused as well, so the refusal does
    // not depend on whether the call would have changed anything.
    const std::span<const int> some;
    const std::function<void()> changes[] = {
        [&] { view.add(3); },          [&] { view.add(0, 3); },       [&] { view.addAll(some); },
        [&] { view.addAll(0, some); }, [&] { view.clear(); },         [&] { view.removeAt(0); },
        [&] { view.remove(1); },       [&] { view.removeAll(some); }, [&] { view.retainAll(some); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        try {
            changes[i]();
            ADD_FAILURE() << "no failure";
        } catch (const IllegalArgument& failure) {
            // All nine calls must fail with the same message; an exception of another type is not
            // caught here and fails the test.
            EXPECT_STREQ(failure.what(), Checks::unsupported().what());
        }
        // Checked after each call, so that a change made before the throw is pinned to the call
        // that made it.
        EXPECT_EQ(view.size(), 2);
        EXPECT_EQ(array, QList<int>({1, 2}));
    }
}

TEST(ArrayListViewTest, IndexOfIsByIdentityWhileContainsIsByEquality)
{
    Objects3 o;
    Texts array {&o.x, &o.y, &o.x};
    const ArrayListView<const QString*> view = HexBytes::asList(array);
    // equalToX has its own address and so is not found by identity, while contains() and
    // HexBytes::indexOf() look at the text and do find it.
    EXPECT_EQ(view.indexOf(&o.equalToX), -1);
    EXPECT_TRUE(view.contains(&o.equalToX));
    EXPECT_EQ(HexBytes::indexOf(array, &o.equalToX), 0);
    EXPECT_EQ(view.indexOf(&o.x), 0);
    EXPECT_EQ(view.lastIndexOf(&o.x), 2);
    EXPECT_EQ(view.lastIndexOf(&o.equalToX), -1);

    EXPECT_FALSE(view.contains(nullptr));
    EXPECT_EQ(view.indexOf(nullptr), -1);
    // Replaces y in the backing array, so the null that was absent just before is now found at
    // index 1.
    view.set(1, nullptr);
    EXPECT_TRUE(view.contains(nullptr));
    EXPECT_EQ(view.indexOf(nullptr), 1);
    EXPECT_EQ(view.lastIndexOf(nullptr), 1);

    const QString z = QStringLiteral("z");
    EXPECT_TRUE(view.containsAll(std::span<const QString* const>()));
    // The first entry is matched by its text and the second by the null stored above; in the next
    // list z has no equal, and one missing element is enough for false.
    const QString* const some[] = {&o.equalToX, nullptr};
    EXPECT_TRUE(view.containsAll(some));
    const QString* const more[] = {&o.x, &z};
    EXPECT_FALSE(view.containsAll(more));
}

TEST(ArrayListViewTest, ListIteratorWalksBothWaysAndReplaces)
{
    QList<QString> array {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const ArrayListView<QString> view = HexBytes::asList(array);

    // The position lies between elements: at 2 the next element is "c". After next() it is 3, so
    // previous() returns the same "c" and moves back to 2.
    auto at2 = view.listIterator(2);
    EXPECT_TRUE(at2.hasNext());
    EXPECT_EQ(at2.nextIndex(), 2);
    EXPECT_EQ(at2.next(), QStringLiteral("c"));
    EXPECT_FALSE(at2.hasNext());
    EXPECT_EQ(at2.previousIndex(), 2);
    EXPECT_EQ(at2.previous(), QStringLiteral("c"));
    EXPECT_EQ(at2.nextIndex(), 2);

    auto walk = view.iterator();
    EXPECT_THROW(walk.set(QStringLiteral("x")), UncheckedFailure); // nothing returned yet
    EXPECT_FALSE(walk.hasPrevious());
    EXPECT_EQ(walk.previousIndex(), -1);
    // Stepping off either end is an IllegalArgument, whereas set() with no element returned yet is
    // an UncheckedFailure.
    EXPECT_THROW(walk.previous(), IllegalArgument);
    EXPECT_EQ(walk.next(), QStringLiteral("a"));
    walk.set(QStringLiteral("A"));
    EXPECT_EQ(walk.next(), QStringLiteral("b"));
    // The position was 2 after "b" was returned, so stepping back gives "b" again and leaves it at
    // 1. The set() below must replace index 1, the element last returned in either direction.
    EXPECT_EQ(walk.previous(), QStringLiteral("b"));
    walk.set(QStringLiteral("B")); // the element previous() returned
    EXPECT_EQ(array,
              QList<QString>({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("c")}));

    // A position equal to the size is allowed and means past the last element; 4 and -1 are
    // outside.
    auto end = view.listIterator(3);
    EXPECT_FALSE(end.hasNext());
    EXPECT_THROW(end.next(), IllegalArgument);
    EXPECT_THROW(end.add(QStringLiteral("d")), IllegalArgument);
    EXPECT_THROW(end.remove(), IllegalArgument);
    EXPECT_EQ(view.size(), 3);

    EXPECT_THROW(view.listIterator(4), IllegalArgument);
    EXPECT_THROW(view.listIterator(-1), IllegalArgument);
}

TEST(ArrayListViewTest, ViewsOverAnyContiguousStorage)
{
    // Two nodes with equal values but separate objects: indexOf(nodes[1]) gives 1 by identity,
    // where a search by value would stop at 0.
    std::vector<std::shared_ptr<int>> nodes {std::make_shared<int>(1), std::make_shared<int>(1)};
    const ArrayListView<std::shared_ptr<int>> view {std::span(nodes)};
    EXPECT_EQ(view.indexOf(nodes[1]), 1);
    // A new pointer with its own address is contained because the values pointed to are compared.
    EXPECT_TRUE(view.contains(std::make_shared<int>(1)));
    EXPECT_EQ(view.indexOf(std::make_shared<int>(1)), -1);
}

} // namespace
} // namespace Kelvane::Core
