/*
 * Exercises a doubly linked list of ints: adding at both ends, removal, walks in either direction,
 * changes made in mid-walk, and reuse of nodes. Contents are mostly checked through ExpectOrder,
 * which reads the list from both ends. RunWalk applies one change while a walk stands on a chosen
 * value, then compares what was yielded and what is left. A removed node stays pending while a
 * walk is live, so several tests watch PendingCount and Capacity as well as the values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/items/doubly_linked_list.h"

namespace {

using Core::CollectableItems::Data::DoublyLinkedList::DoublyLinkedList;
using List = DoublyLinkedList<int>;

// This is a complete walk with its own enumerator, so calling it inside another loop over the same
// list nests two walks.
std::vector<int> Forward(List& l) {
  std::vector<int> out;
  for (int v : l) out.push_back(v);
  return out;
}
std::vector<int> Backward(List& l) {
  std::vector<int> out;
  for (int v : l.BackEnumerator()) out.push_back(v);
  return out;
}
void Fill(List& l, std::initializer_list<int> values) {
  for (int v : values) l.Add(v);
}

// Both directions must agree: a broken Previous link shows up only walking back.
void ExpectOrder(List& l, const std::vector<int>& headToTail) {
  EXPECT_EQ(Forward(l), headToTail);
  std::vector<int> rev(headToTail.rbegin(), headToTail.rend());
  EXPECT_EQ(Backward(l), rev);
  EXPECT_EQ(l.Count(), static_cast<int>(headToTail.size()));
  EXPECT_EQ(l.IsEmpty(), headToTail.empty());
  // Head on an empty list yields the default 0, which could pass for a stored value, so the ends
  // are compared only when there is an element.
  if (!headToTail.empty()) {
    EXPECT_EQ(l.Head(), headToTail.front());
    EXPECT_EQ(l.Tail(), headToTail.back());
  }
}

TEST(DoublyLinkedListTest, AddAppendsAndAddFirstPrepends) {
  List l;
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.Head(), 0) << "an empty list reads a default value, not freed memory";
  l.Add(2);
  ExpectOrder(l, {2});
  l.AddFirst(1);
  l.Add(3);
  l.AddFirst(0);
  ExpectOrder(l, {0, 1, 2, 3});
  // Here AddFirst meets an empty list, where the new node has to become the tail as well as the
  // head.
  List m;
  m.AddFirst(7);
  ExpectOrder(m, {7});
}

TEST(DoublyLinkedListTest, RemoveTakesOnlyTheFirstMatchAndRelinksBothWays) {
  struct Case {
    const char* what;
    std::initializer_list<int> start;
    int remove;
    bool found;
    std::vector<int> after;
  };
  const Case cases[] = {
      {"head", {1, 2, 3}, 1, true, {2, 3}},
      {"middle", {1, 2, 3}, 2, true, {1, 3}},
      {"tail", {1, 2, 3}, 3, true, {1, 2}},
      {"only element", {4}, 4, true, {}},
      {"first of duplicates", {1, 2, 1, 3}, 1, true, {2, 1, 3}},
      {"missing", {1, 2}, 9, false, {1, 2}},
      {"empty", {}, 1, false, {}},
  };
  // Growing at both ends after the removal exposes a stale head or tail. For the middle row {1, 3}
  // remains and must become {6, 1, 3, 5}; for the only element nothing remains and the result is
  // {6, 5}.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List l;
    Fill(l, c.start);
    EXPECT_EQ(l.Remove(c.remove), c.found);
    ExpectOrder(l, c.after);
    l.Add(5);  // the ends still connect after the removal
    l.AddFirst(6);
    std::vector<int> grown{6};
    grown.insert(grown.end(), c.after.begin(), c.after.end());
    grown.push_back(5);
    ExpectOrder(l, grown);
  }
}

TEST(DoublyLinkedListTest, ContainsAndClear) {
  List l;
  Fill(l, {1, 2, 3});
  EXPECT_TRUE(l.Contains(3));
  EXPECT_FALSE(l.Contains(4));
  l.Clear();
  ExpectOrder(l, {});
  EXPECT_FALSE(l.Contains(1));
  // Refilling after Clear fails if an end still refers to a cleared node.
  Fill(l, {8, 9});
  ExpectOrder(l, {8, 9});
}

// A new enumerator stands before the first element, so Current is read only after MoveNext has
// returned true. The second false at the end shows that a finished walk does not start over.
TEST(DoublyLinkedListTest, ManualEnumeratorYieldsAfterEachMoveNext) {
  List l;
  Fill(l, {1, 2});
  auto e = l.GetEnumerator();
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current(), 1);
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current(), 2);
  EXPECT_FALSE(e.MoveNext());
  EXPECT_FALSE(e.MoveNext());
  List empty;
  auto none = empty.GetEnumerator();
  EXPECT_FALSE(none.MoveNext());
}

// Changes made to the list while a walk stands on a given element.
struct WalkCase {
  const char* what;
  bool back;
  int at;  // when this value is yielded...
  std::function<void(List&)> change;
  // In the order of the walk, so a backward case lists the tail first, unlike the next field.
  std::vector<int> yielded;
  std::vector<int> after;  // head to tail
};

void RunWalk(const WalkCase& c) {
  SCOPED_TRACE(c.what);
  List l;
  Fill(l, {1, 2, 3, 4, 5});
  std::vector<int> yielded;
  // Limits the change to a single run. If a value that was removed and added again were yielded a
  // second time, the change would otherwise repeat and the loop might not end.
  bool changed = false;
  for (int v : l.Enumerate(c.back)) {
    yielded.push_back(v);
    if (v == c.at && !changed) {
      changed = true;
      c.change(l);
    }
  }
  EXPECT_EQ(yielded, c.yielded);
  ExpectOrder(l, c.after);
}

// The list starts as 1 to 5 in each case. Removing 2 and 3 while standing on 2 continues with 4,
// whichever of the two goes first. An element added at the far end is still met if the walk has a
// successor left, as with 6; once the yielded tail is removed, a 5 added afterwards is not
// yielded.
TEST(DoublyLinkedListTest, RemovingDuringAWalkGoesOnWithTheNearestRemainingSuccessor) {
  auto remove = [](std::initializer_list<int> values) {
    // The values are copied because the array behind an initializer_list does not live as long as
    // the returned function, which runs later in RunWalk.
    std::vector<int> v(values);
    return [v](List& l) {
      for (int x : v) l.Remove(x);
    };
  };
  const WalkCase cases[] = {
      {"forward, yielded head", false, 1, remove({1}), {1, 2, 3, 4, 5}, {2, 3, 4, 5}},
      {"forward, yielded middle", false, 3, remove({3}), {1, 2, 3, 4, 5}, {1, 2, 4, 5}},
      {"forward, yielded tail", false, 5, remove({5}), {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
      {"back, yielded tail", true, 5, remove({5}), {5, 4, 3, 2, 1}, {1, 2, 3, 4}},
      {"back, yielded middle", true, 3, remove({3}), {5, 4, 3, 2, 1}, {1, 2, 4, 5}},
      {"back, yielded head", true, 1, remove({1}), {5, 4, 3, 2, 1}, {2, 3, 4, 5}},
      {"forward, the next one", false, 2, remove({3}), {1, 2, 4, 5}, {1, 2, 4, 5}},
      {"forward, one already passed", false, 2, remove({1}), {1, 2, 3, 4, 5}, {2, 3, 4, 5}},
      {"forward, the tail ahead", false, 1, remove({5}), {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"back, the next one", true, 4, remove({3}), {5, 4, 2, 1}, {1, 2, 4, 5}},
      {"back, the head ahead", true, 5, remove({1}), {5, 4, 3, 2}, {2, 3, 4, 5}},
      {"forward, yielded then its successor", false, 2, remove({2, 3}), {1, 2, 4, 5}, {1, 4, 5}},
      {"forward, successor then yielded", false, 2, remove({3, 2}), {1, 2, 4, 5}, {1, 4, 5}},
      {"back, yielded and the rest ahead", true, 3, remove({3, 2, 1}), {5, 4, 3}, {4, 5}},
      {"forward, everything after the yielded", false, 2, remove({2, 5, 4, 3}), {1, 2}, {1}},
      {"forward, cleared", false, 3, [](List& l) { l.Clear(); }, {1, 2, 3}, {}},
      {"forward, yielded removed then a tail added", false, 2,
       [](List& l) {
         l.Remove(2);
         l.Add(6);
       },
       {1, 2, 3, 4, 5, 6}, {1, 3, 4, 5, 6}},
      {"forward, yielded tail removed then re-added", false, 5,
       [](List& l) {
         l.Remove(5);
         l.Add(5);
       },
       {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {"back, yielded head removed then a head added", true, 1,
       [](List& l) {
         l.Remove(1);
         l.AddFirst(0);
       },
       {5, 4, 3, 2, 1}, {0, 2, 3, 4, 5}},
  };
  for (const WalkCase& c : cases) RunWalk(c);
}

// Every step starts from a node that has just been unlinked, so the walk has to find its successor
// from a removed node each time, down to an empty list.
TEST(DoublyLinkedListTest, DrainingEveryYieldedElementVisitsAll) {
  for (bool back : {false, true}) {
    List l;
    Fill(l, {1, 2, 3, 4});
    std::vector<int> yielded;
    for (int v : l.Enumerate(back)) {
      yielded.push_back(v);
      l.Remove(v);
    }
    EXPECT_EQ(yielded, back ? std::vector<int>({4, 3, 2, 1}) : std::vector<int>({1, 2, 3, 4}));
    ExpectOrder(l, {});
  }
}

// The outer walk stands on the removed 2 while an inner walk starts and ends. Releasing the node
// at that point, or reusing it for 7, would change the ground under the outer walk. As 7 is
// appended ahead of it, the outer walk yields it too.
TEST(DoublyLinkedListTest, RemovedNodesAreKeptUntilTheLastWalkEnds) {
  List l;
  Fill(l, {1, 2, 3, 4, 5});
  std::vector<int> outer;
  for (int v : l) {
    outer.push_back(v);
    if (v == 2) {
      l.Remove(2);
      EXPECT_EQ(l.PendingCount(), 1u);
      // A whole inner walk ends here; the outer one still stands on the removed node.
      EXPECT_EQ(Forward(l), (std::vector<int>{1, 3, 4, 5}));
      EXPECT_EQ(l.PendingCount(), 1u);
      l.Add(7);  // must not take the removed node
    }
  }
  EXPECT_EQ(outer, (std::vector<int>{1, 2, 3, 4, 5, 7}));
  // The loop's enumerator is gone here, and with no walk left the parked node has been released.
  EXPECT_FALSE(l.HasLiveEnumerators());
  EXPECT_EQ(l.PendingCount(), 0u);
}

// A copy keeps its own position: a goes on to 3 while b still stands on the removed 1 and
// continues with 2.
TEST(DoublyLinkedListTest, CopiedEnumeratorWalksOnIndependently) {
  List l;
  Fill(l, {1, 2, 3});
  auto a = l.GetEnumerator();
  ASSERT_TRUE(a.MoveNext());
  auto b = a;
  l.Remove(1);
  ASSERT_TRUE(a.MoveNext());
  EXPECT_EQ(a.Current(), 2);
  ASSERT_TRUE(a.MoveNext());
  EXPECT_EQ(a.Current(), 3);
  ASSERT_TRUE(b.MoveNext()) << "b still stands on the removed node";
  EXPECT_EQ(b.Current(), 2);
  // Both enumerators have left the removed node, yet it stays pending because they are still live.
  EXPECT_EQ(l.PendingCount(), 1u);
}

// The enumerator has to notice that its list is gone; following the link from 1 to 2 would read
// nodes that no longer belong to a list.
TEST(DoublyLinkedListTest, WalkThatOutlivesItsListEnds) {
  auto l = std::make_unique<List>();
  Fill(*l, {1, 2});
  auto e = l->GetEnumerator();
  ASSERT_TRUE(e.MoveNext());
  l.reset();
  EXPECT_FALSE(e.MoveNext());
}

// Capacity is noted with 100 elements and must not move. Each round removes the 50 values of one
// parity and adds 50 back, so the additions have to be served from nodes given back by the
// removals.
TEST(DoublyLinkedListTest, SteadyUseReusesNodesWithoutGrowing) {
  List l;
  for (int i = 0; i < 100; ++i) l.Add(i);
  const size_t capacity = l.Capacity();
  EXPECT_GE(capacity, 100u);
  for (int round = 0; round < 50; ++round) {
    // After the first refill values repeat, and Remove takes the first match. That is still the
    // yielded node, since equal ones nearer the head were removed when the walk reached them.
    for (int v : l) {
      if (v % 2 == round % 2) l.Remove(v);  // removals during walks park nodes for a while
    }
    // The refill waits for the walk to end, because parked nodes cannot be reused before then and
    // the list would have to grow.
    while (l.Count() < 100) {
      if (l.Count() % 2)
        l.Add(round);
      else
        l.AddFirst(round);
    }
  }
  EXPECT_EQ(l.Capacity(), capacity);
  l.Clear();
  for (int i = 0; i < 100; ++i) l.AddFirst(i);
  EXPECT_EQ(l.Capacity(), capacity);
}

// RemoveNode trusts neither the owner nor the state of the node it gets. A node of b leaves both
// lists as they were, and removing the same node twice must not take out 2 or lower the count
// again.
TEST(DoublyLinkedListTest, RemoveNodeIgnoresAnotherListsNodeAndAnUnlinkedOne) {
  List a, b;
  Fill(a, {1, 2});
  auto* foreign = b.AddNode(3);
  a.RemoveNode(foreign);
  ExpectOrder(a, {1, 2});
  ExpectOrder(b, {3});
  auto* n = a.HeadNode();
  a.RemoveNode(n);
  a.RemoveNode(n);
  ExpectOrder(a, {2});
}

}  // namespace
