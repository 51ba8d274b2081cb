/*
 * Checks a map that can be searched from key to value and from value to key, and a multimap that
 * keeps a list of values per key. Many tests use pointers to strings as keys, so that two keys can
 * be equal in text and still be different objects; the map kind decides which of the two counts.
 * The two directions can drift apart after an overwrite or a removal, and the tests fix exactly
 * when. The multimap tests rely on the returned list being the stored one, not a copy.
 */
#include <core/services/collections/listmultimap.h>
#include <core/services/collections/twowaymap.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <map>
#include <optional>

namespace Kelvane::Core {
namespace {

using Key = const QString*;

// Keys and values that are equal but distinct objects.
class TwoWayMapTest : public ::testing::Test
{
protected:
    // The pointers passed to the maps are the addresses of these members, so k and equalToK give
    // two different keys with the same text.
    const QString k = QStringLiteral("k");
    const QString equalToK = QStringLiteral("k");
    const QString other = QStringLiteral("other");
    const QString x = QStringLiteral("x");
    const QString y = QStringLiteral("y");
};

TEST_F(TwoWayMapTest, KindDecidesWhetherEqualKeysAreOneKey)
{
    struct Case
    {
        MapKind kind;
        qsizetype size;
        std::optional<Key> valueOfEqualKey;
    };
    // With EQUALITY the second put overwrites the first, leaving one entry with y. With IDENTITY
    // each address has its own entry, so k keeps x while equalToK has y.
    const Case cases[] = {{MapKind::EQUALITY, 1, &y}, {MapKind::IDENTITY, 2, &y}};
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.kind));
        TwoWayMap<Key, Key> map(c.kind);
        map.put(&k, &x);
        map.put(&equalToK, &y);
        EXPECT_EQ(map.size(), c.size);
        EXPECT_EQ(map.get(&equalToK), c.valueOfEqualKey);
        EXPECT_EQ(map.get(&k), c.kind == MapKind::IDENTITY ? &x : &y);
        EXPECT_EQ(map.containsKey(&equalToK), true);
        // A third, equal key: found only when keys are compared by equality.
        const QString thirdK = QStringLiteral("k");
        EXPECT_EQ(map.containsKey(&thirdK), c.kind == MapKind::EQUALITY);
        // The same rule holds for values in the reverse direction: a new string with the text x
        // finds a key only by equality.
        const QString equalToX = QStringLiteral("x");
        EXPECT_EQ(map.getKey(&equalToX).has_value(), c.kind == MapKind::EQUALITY);
    }
}

TEST_F(TwoWayMapTest, ReverseKeepsOlderPairs)
{
    TwoWayMap<Key, Key> map(MapKind::EQUALITY);
    // put returns the value it replaced, or nothing when the key was new.
    EXPECT_EQ(map.put(&k, &x), std::nullopt);
    EXPECT_EQ(map.put(&k, &y), std::optional<Key>(&x));
    EXPECT_EQ(map.get(&k), std::optional<Key>(&y));
    EXPECT_EQ(map.getKey(&y), std::optional<Key>(&k));
    EXPECT_EQ(map.getKey(&x), std::optional<Key>(&k)); // the old value still finds its key
    EXPECT_FALSE(map.containsValue(&x)); // asks the forward direction
    EXPECT_TRUE(map.containsValue(&y));

    map.put(&other, &y); // a value under a second key finds the key put last
    EXPECT_EQ(map.getKey(&y), std::optional<Key>(&other));
    // Only keys count towards the size: k and other both lead to y but are two entries.
    EXPECT_EQ(map.size(), 2);
}

TEST_F(TwoWayMapTest, RemoveDropsTheReverseEntryOfTheRemovedValue)
{
    TwoWayMap<Key, Key> map(MapKind::EQUALITY);
    map.put(&k, &x);
    map.put(&other, &y);
    EXPECT_EQ(map.remove(&k), std::optional<Key>(&x));
    EXPECT_EQ(map.getKey(&x), std::nullopt);
    EXPECT_FALSE(map.containsKey(&k));
    EXPECT_EQ(map.getKey(&y), std::optional<Key>(&other));
    // A second removal finds no entry and returns nothing.
    EXPECT_EQ(map.remove(&k), std::nullopt);
    EXPECT_EQ(map.size(), 1);
}

TEST_F(TwoWayMapTest, RemovingAMissingKeyDropsTheReverseEntryOfTheAbsentValue)
{
    TwoWayMap<Key, Key> map(MapKind::EQUALITY);
    map.put(&k, nullptr);
    EXPECT_EQ(map.getKey(nullptr), std::optional<Key>(&k));
    // Removing an unknown key yields the absent value, which for pointers is null, and the reverse
    // entry of that value is dropped. It belonged to k, so null no longer leads to a key although
    // k still maps to null.
    EXPECT_EQ(map.remove(&other), std::nullopt);
    EXPECT_EQ(map.getKey(nullptr), std::nullopt);
    EXPECT_EQ(map.get(&k), std::optional<Key>(nullptr)); // the forward entry stays

    TwoWayMap<int, int> numbers(MapKind::EQUALITY); // no absent int: nothing to drop
    numbers.put(1, 0);
    EXPECT_EQ(numbers.remove(2), std::nullopt);
    EXPECT_EQ(numbers.getKey(0), std::optional<int>(1));
}

TEST_F(TwoWayMapTest, BulkViewsAndClear)
{
    TwoWayMap<QString, int> map(MapKind::EQUALITY);
    EXPECT_TRUE(map.isEmpty());
    // Bulk insertion must fill the reverse direction as well, as the lookup of b by its value 2
    // shows.
    map.putAll(std::map<QString, int> {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    map.put(QStringLiteral("c"), 3);
    EXPECT_FALSE(map.isEmpty());
    EXPECT_EQ(map.getKey(2), std::optional<QString>(QStringLiteral("b")));

    // The views promise no order, so keys and values are sorted before they are compared.
    QList<QString> keys = map.keySet();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys,
              QList<QString>({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QList<int> values = map.values();
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, QList<int>({1, 2, 3}));
    int sum = 0;
    for (const auto& [key, value] : map.entrySet())
        sum += value;
    EXPECT_EQ(sum, 6);

    // The entries of one map can be put into a map of another kind.
    TwoWayMap<QString, int> copy(MapKind::IDENTITY);
    copy.putAll(map.entrySet());
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(copy.getKey(3), std::optional<QString>(QStringLiteral("c")));

    // Clearing must empty both directions, so the reverse lookup is checked too.
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    EXPECT_EQ(map.getKey(1), std::nullopt);
}

TEST_F(TwoWayMapTest, IdentityOfPlainValuesIsTheirEquality)
{
    // These keys are strings, not pointers, so there is no address to compare and the second put
    // overwrites the first even with IDENTITY.
    TwoWayMap<QString, int> map(MapKind::IDENTITY);
    map.put(k, 1);
    map.put(equalToK, 2);
    EXPECT_EQ(map.size(), 1);
}

TEST(MapKindTest, ConstantsNamesAndLookup)
{
    EXPECT_EQ(enumValues<MapKind>(), std::vector<MapKind>({MapKind::EQUALITY, MapKind::IDENTITY}));
    EXPECT_EQ(mapKindFromName(QStringLiteral("IDENTITY")), MapKind::IDENTITY);
    EXPECT_EQ(mapKindFromName(QStringLiteral("EQUALITY")), MapKind::EQUALITY);
    // Names must match exactly, including case. Unknown, empty and null names are all refused.
    for (const QString& unknown : {QStringLiteral("identity"), QStringLiteral(""), QString()}) {
        SCOPED_TRACE(unknown.toStdString());
        EXPECT_THROW(mapKindFromName(unknown), IllegalArgument);
    }
    // The cast makes a kind that has no constant, and the constructor must refuse it. The extra
    // parentheses keep the macro from splitting its arguments at the comma in the template list.
    EXPECT_THROW((TwoWayMap<int, int>(static_cast<MapKind>(2))), IllegalArgument);
}

TEST(ListMultimapTest, ValuesForGivesTheLiveListOrNull)
{
    ListMultimap<QString, int> multimap;
    const QString key = QStringLiteral("k");
    EXPECT_EQ(multimap.valuesFor(key), nullptr);
    multimap.addValue(key, 1);
    // A separately built key with the same text reaches the same list.
    multimap.addValue(QStringLiteral("k"), 2);
    multimap.addValue(QStringLiteral("other"), 3);
    QList<int>* values = multimap.valuesFor(key);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(*values, QList<int>({1, 2}));
    // A new list starts with room for at least ten values.
    EXPECT_GE(values->capacity(), 10);

    values->append(9); // the list is live
    for (int i = 0; i < 100; ++i) // and stays where it is while other keys come and go
        multimap.addValue(QString::number(i), i);
    // A caller may keep the pointer while other keys are added: a hundred insertions must not move
    // the list. None of the number names equals k.
    EXPECT_EQ(multimap.valuesFor(key), values);
    const auto& constMultimap = multimap;
    EXPECT_EQ(*constMultimap.valuesFor(key), QList<int>({1, 2, 9}));
}

TEST(ListMultimapTest, KeysAreComparedByEquality)
{
    const QString a = QStringLiteral("a");
    const QString equalToA = QStringLiteral("a");
    // The keys are pointers, but their targets are compared, so both additions land in one list.
    ListMultimap<const QString*, int> multimap;
    multimap.addValue(&a, 1);
    multimap.addValue(&equalToA, 2);
    ASSERT_NE(multimap.valuesFor(&a), nullptr);
    EXPECT_EQ(*multimap.valuesFor(&a), QList<int>({1, 2}));
}

} // namespace
} // namespace Kelvane::Core
