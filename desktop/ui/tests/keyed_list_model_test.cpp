// The keyed list model: updates by key into removes, moves, inserts and data changes, under
// Qt's model tester, and never a reset unless asked.
#include "desktop/ui/binding/keyed_list_model.hpp"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <string>
#include <vector>

namespace korvel::desktop::ui {
namespace {

// Feeds KeyedListModel a list before and a list after, and counts the signals a Qt view would
// receive on the way. make_model builds the model, rows_of turns each character of a string into a
// row, and keys_of reads the order back through data(), so a whole case fits in two short strings.
// The spies are attached after the first update and so count the second alone. Where a model
// tester is attached, it checks the model's consistency as signals arrive and aborts the run on a
// violation.
struct Row {
  std::string id;
  std::string text;
  int number = 0;

  bool operator==(const Row&) const = default;
};

// A row that cannot be compared whole; its roles decide what changed.
struct LooseRow {
  std::string id;
  std::string text;
};

// Role numbers follow the order of the list in make_model, from Qt::UserRole + 1 on, so the two
// must be changed together.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kTextRole = Qt::UserRole + 2;
constexpr int kNumberRole = Qt::UserRole + 3;

// The model belongs to the parent passed in; the tests give it a local QObject, which deletes it
// at the end.
KeyedListModel<Row>* make_model(QObject* parent) {
  return new KeyedListModel<Row>([](const Row& row) { return row.id; },
                                 {{"id", [](const Row& r) { return qt_variant(r.id); }},
                                  {"text", [](const Row& r) { return qt_variant(r.text); }},
                                  {"number", [](const Row& r) { return QVariant(r.number); }}},
                                 parent);
}

// All rows get the same text and number, so two lists made with the default text differ in their
// keys alone and no dataChanged is due.
std::vector<Row> rows_of(const std::string& keys, const std::string& text = "t") {
  std::vector<Row> rows;
  for (char key : keys) rows.push_back({std::string(1, key), text, 0});
  return rows;
}

std::string keys_of(const QAbstractItemModel& model) {
  std::string keys;
  for (int i = 0; i < model.rowCount(); ++i) {
    keys += model.data(model.index(i, 0), kIdRole).toString().toStdString();
  }
  return keys;
}

// The numbers count signals, not rows. From "abcde" to "ae" three neighbouring rows go in one
// removal; to "be" it takes two, one for a and one for the run cd.
struct UpdateCase {
  std::string before;
  std::string after;
  int removes;
  int inserts;
  int moves;
};

class KeyedListModelUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(KeyedListModelUpdate, ReachesTheNewRowsWithoutAReset) {
  const UpdateCase& c = GetParam();
  QObject owner;
  auto* model = make_model(&owner);
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model->update(rows_of(c.before));
  ASSERT_EQ(keys_of(*model), c.before);

  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy removes(model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
  QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
  QSignalSpy counts(model, &KeyedListModelBase::countChanged);
  model->update(rows_of(c.after));
  EXPECT_EQ(keys_of(*model), c.after);
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(removes.count(), c.removes);
  EXPECT_EQ(inserts.count(), c.inserts);
  EXPECT_EQ(moves.count(), c.moves);
  EXPECT_EQ(changes.count(), 0) << "no row's roles changed";
  // One countChanged for the whole update, however many steps it took, and none when the length
  // ends up the same: "abcd" to "xdby" removes two rows and inserts two, so the count stays at 4.
  EXPECT_EQ(counts.count(), c.before.size() == c.after.size() ? 0 : 1);
  EXPECT_EQ(model->count(), static_cast<int>(c.after.size()));
}

// The expected moves are the kept rows less the longest run of them already in order. In "bcadfe"
// the rows b, c, d and f stay in order, so 6 - 4 gives 2; in "dcba" just one row can stay, which
// gives 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyedListModelUpdate,
    ::testing::Values(UpdateCase{"", "", 0, 0, 0}, UpdateCase{"", "abc", 0, 1, 0},
                      UpdateCase{"abc", "", 1, 0, 0}, UpdateCase{"abc", "abc", 0, 0, 0},
                      UpdateCase{"abc", "abcde", 0, 1, 0},      // a page at the end
                      UpdateCase{"cde", "abcde", 0, 1, 0},      // an older page before
                      UpdateCase{"abcde", "abde", 1, 0, 0},     // one deleted
                      UpdateCase{"abcde", "ae", 1, 0, 0},       // a run deleted at once
                      UpdateCase{"abcde", "be", 2, 0, 0},       // two runs
                      UpdateCase{"abc", "axbyc", 0, 2, 0},      // inserted between
                      UpdateCase{"abc", "cab", 0, 0, 1},        // one moved up
                      UpdateCase{"abcdef", "bcdefa", 0, 0, 1},  // one moved down, far
                      UpdateCase{"abcdef", "bcadfe", 0, 0, 2},  // two moved down
                      UpdateCase{"abcdef", "fbcdea", 0, 0, 2},  // the ends swapped
                      UpdateCase{"abcd", "dcba", 0, 0, 3},      // reversed
                      UpdateCase{"abcd", "xdby", 2, 2, 1},      // all at once
                      UpdateCase{"aab", "ab", 1, 0, 0},         // a repeated key
                      UpdateCase{"ab", "aab", 0, 1, 0}));

TEST(KeyedListModel, AChangedRowReportsJustItsChangedRoles) {
  QObject owner;
  auto* model = make_model(&owner);
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model->update({{"a", "x", 1}, {"b", "y", 2}, {"c", "z", 3}, {"d", "w", 4}});
  QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
  // Row b changes its text, row c its text and its number; a and d stay as they were.
  model->update({{"a", "x", 1}, {"b", "Y", 2}, {"c", "Z", 9}, {"d", "w", 4}});
  EXPECT_EQ(inserts.count(), 0);
  // The signal spans rows 1 to 2 and carries the roles of both together, so the number role is
  // reported for row b too, although only c's number changed.
  ASSERT_EQ(changes.count(), 1) << "neighbouring rows in one signal";
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
  EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 2);
  auto roles = changes[0][2].value<QList<int>>();
  // The order of the roles within the signal is not part of what is tested, so they are sorted
  // before the comparison.
  std::sort(roles.begin(), roles.end());
  EXPECT_EQ(roles, (QList<int>{kTextRole, kNumberRole}));
  EXPECT_EQ(model->data(model->index(2, 0), kNumberRole).toInt(), 9);

  // A moved row that also changed is reported where it ends up.
  changes.clear();
  // Row d goes from position 3 to 0 and its text from w to W, so the change must name row 0.
  model->update({{"d", "W", 4}, {"a", "x", 1}, {"b", "Y", 2}, {"c", "Z", 9}});
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 0);
  EXPECT_EQ(model->data(model->index(0, 0), kTextRole).toString(), "W");
}

TEST(KeyedListModel, RowsWithoutEqualityAreComparedByTheirRoles) {
  QObject owner;
  // Text is the only role here and LooseRow has no operator==, so a difference can be found only
  // through what that role returns.
  auto* model = new KeyedListModel<LooseRow>(
      [](const LooseRow& row) { return row.id; },
      {{"text", [](const LooseRow& r) { return qt_variant(r.text); }}}, &owner);
  model->update({{"a", "x"}});
  QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
  model->update({{"a", "x"}});
  EXPECT_EQ(changes.count(), 0);
  model->update({{"a", "y"}});
  EXPECT_EQ(changes.count(), 1);
}

TEST(KeyedListModel, RolesAndAResetOnlyWhenAsked) {
  QObject owner;
  auto* model = make_model(&owner);
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto names = model->roleNames();
  EXPECT_EQ(names.value(kIdRole), "id");
  EXPECT_EQ(names.value(kNumberRole), "number");
  model->update(rows_of("abc"));
  // A role the model does not know yields an invalid QVariant.
  EXPECT_FALSE(model->data(model->index(0, 0), Qt::UserRole + 9).isValid());
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  model->reset(rows_of("xy"));
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(keys_of(*model), "xy");
}

// Shuffles, drops and adds rows at random: the model always reaches the new order, and each
// kept row moves at most twice (those off the longest run of rows left in order, at most).
TEST(KeyedListModel, AnyReorderingIsReachedWithFewMoves) {
  // A fixed seed gives the same 200 rounds on each run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  const auto next_random = [&seed](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after a short
    // period.
    return (seed >> 16) % bound;
  };
  for (int round = 0; round < 200; ++round) {
    std::string before;
    std::string after;
    // The range from 'A' to 'z' holds 58 characters, the punctuation between the two alphabets
    // included. Each enters either list with odds of two in three, independently, which yields
    // dropped, added and kept rows, and no key appears twice in a list.
    for (char key = 'A'; key <= 'z'; ++key) {
      if (next_random(3) != 0) before += key;
      if (next_random(3) != 0) after += key;
    }
    // About one position in four is swapped with one at or before it, so parts of the old order
    // survive and the model has runs to keep.
    for (std::size_t i = after.size(); i > 1; --i) {
      if (next_random(4) == 0)
        std::swap(after[i - 1], after[next_random(static_cast<std::uint32_t>(i))]);
    }
    QObject owner;
    auto* model = make_model(&owner);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model->update(rows_of(before));
    QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    model->update(rows_of(after));
    ASSERT_EQ(keys_of(*model), after) << before;
    EXPECT_EQ(resets.count(), 0);
    // Kept rows are the keys found in both lists. Inserted and removed rows do not add to the
    // allowance, so with nothing kept no move is allowed.
    std::size_t kept = 0;
    for (char key : after) kept += before.find(key) != std::string::npos ? 1 : 0;
    EXPECT_LE(static_cast<std::size_t>(moves.count()), 2 * kept) << before << " -> " << after;
  }
}

TEST(KeyedListModel, UniqueKeysCountRepeats) {
  // The first occurrence keeps its key; later ones get the separator and a running number, so the
  // third a ends in 2. The literals are split because a hex escape takes every hex digit that
  // follows: written in one piece, the digit would become part of the escape.
  EXPECT_EQ(unique_list_keys({"a", "b", "a", "a"}), (std::vector<std::string>{"a", "b",
                                                                              "a\x1f"
                                                                              "1",
                                                                              "a\x1f"
                                                                              "2"}));
}

}  // namespace
}  // namespace korvel::desktop::ui
