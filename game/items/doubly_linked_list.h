#pragma once
// A small generic doubly linked list whose walks survive removals.
//
// Walks read the next link after yielding, so the element just yielded may be removed (or any other
// one) and the walk goes on with the nearest successor that is still in the list. For that a removed
// node stays readable, links intact, for as long as any walk of this list is live: removed nodes wait
// on a pending chain and return to the free pool only when the last live enumerator ends. Nodes come
// from blocks owned by the list and never move, so node pointers stay valid while linked; only the
// first growth to a new high-water mark allocates. Enumerating never allocates.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Core::CollectableItems::Data::DoublyLinkedList {

template <class T>
class DoublyLinkedList;

template <class T>
class DoublyNode {
 public:
  T Data{};
  // Owned by the list; a removed node keeps the neighbours it had when it was removed.
  DoublyNode* Previous = nullptr;
  DoublyNode* Next = nullptr;

  bool IsLinked() const { return _linked; }

 private:
  friend class DoublyLinkedList<T>;
  const DoublyLinkedList<T>* _owner = nullptr;
  DoublyNode* _spare = nullptr;  // free or pending chain; separate so Next survives removal
  bool _linked = false;
};

template <class T>
class DoublyLinkedList {
 public:
  using Node = DoublyNode<T>;

  struct End {};

  // A walk in one direction. Usable as MoveNext/Current or as an input iterator against End.
  class Enumerator {
   public:
    Enumerator() = default;
    Enumerator(const Enumerator& o) : _current(o._current), _back(o._back), _started(o._started) { Attach(o._list); }
    Enumerator& operator=(const Enumerator& o) {
      if (this != &o) {
        Detach();
        _current = o._current;
        _back = o._back;
        _started = o._started;
        Attach(o._list);
      }
      return *this;
    }
    ~Enumerator() { Detach(); }

    bool MoveNext() {
      if (!_list) {
        _current = nullptr;
        return false;
      }
      if (!_started) {
        _started = true;
        _current = _back ? _list->_tail : _list->_head;
      } else if (_current) {
        _current = Step(_current);
        // Nodes removed during this walk are still readable; pass over them to the first one still
        // linked, which is the removed run's successor since nodes are only inserted at the ends.
        while (_current && !_current->_linked) _current = Step(_current);
      }
      return _current != nullptr;
    }
    // The element last yielded; valid after a MoveNext that returned true.
    const T& Current() const { return _current->Data; }

    const T& operator*() const { return _current->Data; }
    Enumerator& operator++() {
      MoveNext();
      return *this;
    }
    bool operator==(End) const { return _current == nullptr; }

   private:
    friend class DoublyLinkedList;
    Enumerator(DoublyLinkedList* list, bool back) : _back(back) { Attach(list); }

    Node* Step(Node* n) const { return _back ? n->Previous : n->Next; }

    void Attach(DoublyLinkedList* list) {
      _list = list;
      if (!list) return;
      _prevLive = nullptr;
      _nextLive = list->_liveEnumerators;
      if (_nextLive) _nextLive->_prevLive = this;
      list->_liveEnumerators = this;
    }
    void Detach() {
      if (!_list) return;
      if (_prevLive)
        _prevLive->_nextLive = _nextLive;
      else
        _list->_liveEnumerators = _nextLive;
      if (_nextLive) _nextLive->_prevLive = _prevLive;
      DoublyLinkedList* list = _list;
      _list = nullptr;
      _prevLive = _nextLive = nullptr;
      if (!list->_liveEnumerators) list->ReleasePending();
    }

    DoublyLinkedList* _list = nullptr;
    Node* _current = nullptr;
    bool _back = false;
    bool _started = false;
    Enumerator* _prevLive = nullptr;
    Enumerator* _nextLive = nullptr;
  };

  // A lazy sequence over the list in one direction, for range-for.
  class Range {
   public:
    Range(DoublyLinkedList* list, bool back) : _list(list), _back(back) {}
    Enumerator begin() const {
      Enumerator e(_list, _back);
      e.MoveNext();
      return e;
    }
    End end() const { return {}; }

   private:
    DoublyLinkedList* _list;
    bool _back;
  };

  DoublyLinkedList() = default;
  DoublyLinkedList(const DoublyLinkedList&) = delete;
  DoublyLinkedList& operator=(const DoublyLinkedList&) = delete;
  ~DoublyLinkedList() {
    // A walk that outlives its list ends instead of reading freed nodes.
    for (Enumerator* e = _liveEnumerators; e;) {
      Enumerator* next = e->_nextLive;
      e->_list = nullptr;
      e->_current = nullptr;
      e->_prevLive = e->_nextLive = nullptr;
      e = next;
    }
    _liveEnumerators = nullptr;
  }

  int Count() const { return _count; }
  bool IsEmpty() const { return _count == 0; }
  // The end elements; a default value on an empty list.
  T Head() const { return _head ? _head->Data : T{}; }
  T Tail() const { return _tail ? _tail->Data : T{}; }
  Node* HeadNode() const { return _head; }
  Node* TailNode() const { return _tail; }

  void Add(const T& data) { AddNode(data); }
  void AddFirst(const T& data) { AddFirstNode(data); }

  Node* AddNode(const T& data) {
    Node* n = Acquire(data);
    n->Previous = _tail;
    n->Next = nullptr;
    if (_head)
      _tail->Next = n;
    else
      _head = n;
    _tail = n;
    ++_count;
    return n;
  }

  Node* AddFirstNode(const T& data) {
    Node* n = Acquire(data);
    n->Next = _head;
    n->Previous = nullptr;
    if (_head)
      _head->Previous = n;
    else
      _tail = n;
    _head = n;
    ++_count;
    return n;
  }

  // Only the first match, walking from the head.
  bool Remove(const T& data) {
    for (Node* n = _head; n; n = n->Next) {
      if (n->Data == data) {
        RemoveNode(n);
        return true;
      }
    }
    return false;
  }

  // The node must be linked in this list; anything else is ignored.
  void RemoveNode(Node* n) {
    if (!n || !n->_linked || n->_owner != this) return;
    if (n->Next)
      n->Next->Previous = n->Previous;
    else
      _tail = n->Previous;
    if (n->Previous)
      n->Previous->Next = n->Next;
    else
      _head = n->Next;
    --_count;
    Retire(n);
  }

  void Clear() {
    for (Node* n = _head; n;) {
      Node* next = n->Next;
      Retire(n);
      n = next;
    }
    _head = _tail = nullptr;
    _count = 0;
  }

  bool Contains(const T& data) const {
    for (Node* n = _head; n; n = n->Next)
      if (n->Data == data) return true;
    return false;
  }

  // C#-style walk from the head: call MoveNext before the first Current.
  Enumerator GetEnumerator() { return Enumerator(this, false); }
  Range BackEnumerator() { return Range(this, true); }
  Range Enumerate(bool back) { return Range(this, back); }
  Enumerator begin() { return Range(this, false).begin(); }
  End end() { return {}; }

  bool HasLiveEnumerators() const { return _liveEnumerators != nullptr; }
  // Nodes removed while a walk was live and not yet back in the pool.
  size_t PendingCount() const {
    size_t k = 0;
    for (Node* n = _pending; n; n = n->_spare) ++k;
    return k;
  }
  size_t Capacity() const { return _capacity; }

 private:
  static constexpr size_t kFirstBlock = 8;
  static constexpr size_t kMaxBlock = 4096;

  Node* Acquire(const T& data) {
    if (!_free) Grow();
    Node* n = _free;
    _free = n->_spare;
    n->_spare = nullptr;
    n->_linked = true;
    n->Data = data;
    return n;
  }

  void Retire(Node* n) {
    n->_linked = false;
    if (_liveEnumerators) {
      // Kept with its links so a walk standing on it, or on a removed run leading to it, can go on.
      n->_spare = _pending;
      _pending = n;
    } else {
      Recycle(n);
    }
  }

  void Recycle(Node* n) {
    n->Data = T{};
    n->Previous = n->Next = nullptr;
    n->_spare = _free;
    _free = n;
  }

  void ReleasePending() {
    while (_pending) {
      Node* n = _pending;
      _pending = n->_spare;
      Recycle(n);
    }
  }

  void Grow() {
    size_t size = _blocks.empty() ? kFirstBlock : std::min(kMaxBlock, _capacity);
    auto block = std::make_unique<Node[]>(size);
    for (size_t i = size; i-- > 0;) {
      block[i]._owner = this;
      block[i]._spare = _free;
      _free = &block[i];
    }
    _blocks.push_back(std::move(block));
    _capacity += size;
  }

  Node* _head = nullptr;
  Node* _tail = nullptr;
  int _count = 0;
  Node* _free = nullptr;
  Node* _pending = nullptr;
  Enumerator* _liveEnumerators = nullptr;
  std::vector<std::unique_ptr<Node[]>> _blocks;
  size_t _capacity = 0;
};

}  // namespace Core::CollectableItems::Data::DoublyLinkedList
