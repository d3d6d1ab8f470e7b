#pragma once
// Storage for a list that mostly holds a single item: the first item lives
// inside the list, a second one moves them all to a heap block of their own.
// The block starts with a header that the list keeps only while it has a
// block, so that the many lists of one item pay for neither.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

template <class T, class THeader>
class TInlineOneList {
public:
  TInlineOneList() noexcept {} // NOLINT: the item inside is made when added
  ~TInlineOneList() { Reset(); }
  TInlineOneList(const TInlineOneList&) = delete;
  TInlineOneList& operator=(const TInlineOneList&) = delete;
  // Takes the items of Other, which is left empty without a block.
  TInlineOneList(TInlineOneList&& Other) noexcept { Take(Other); }
  TInlineOneList& operator=(TInlineOneList&& Other) noexcept {
    if (&Other != this) {
      Reset();
      Take(Other);
    }
    return *this;
  }

  [[nodiscard]] int Count() const { return FCount; }
  [[nodiscard]] bool InBlock() const { return FInBlock; }
  [[nodiscard]] int Capacity() const { return FInBlock ? FBlock.Head->Capacity : 1; }
  [[nodiscard]] T* Data() { return FInBlock ? Items(FBlock.Head) : &FSolo; }
  [[nodiscard]] const T* Data() const { return FInBlock ? Items(FBlock.Head) : &FSolo; }
  // The block's header; only while InBlock.
  [[nodiscard]] THeader& Header() { return FBlock.Head->Header; }
  [[nodiscard]] const THeader& Header() const { return FBlock.Head->Header; }

  // Room for Wanted items in a block (Wanted > 1). A block already there
  // keeps its header; a first block starts it as Initial.
  void Grow(int Wanted, const THeader& Initial) {
    THead* const Head = MakeBlock(Wanted, FInBlock ? Header() : Initial);
    std::uninitialized_move_n(Data(), FCount, Items(Head));
    std::destroy_n(Data(), FCount);
    if (FInBlock) FreeHead(FBlock.Head);
    FBlock.Head = Head;
    FInBlock = true;
  }
  // Moves the items (at most one) back inside the list and frees the
  // block; answers the header the block had.
  THeader MoveInside() noexcept {
    THead* const Head = FBlock.Head;
    const THeader Kept = Head->Header;
    FInBlock = false;
    if (FCount == 1) {
      std::construct_at(&FSolo, std::move(*Items(Head)));
      std::destroy_at(Items(Head));
    }
    FreeHead(Head);
    return Kept;
  }

  // Makes an item at the end; there must be room.
  template <class... TArgs>
  T& EmplaceBack(TArgs&&... Args) {
    T& Made = *std::construct_at(Data() + FCount, std::forward<TArgs>(Args)...);
    ++FCount;
    return Made;
  }
  // Makes an item at Index, moving the later ones up; there must be room.
  template <class... TArgs>
  T& EmplaceAt(int Index, TArgs&&... Args) {
    if (Index == FCount) return EmplaceBack(std::forward<TArgs>(Args)...);
    T* const Items = Data();
    std::construct_at(Items + FCount, std::move(Items[FCount - 1]));
    ++FCount;
    std::move_backward(Items + Index, Items + FCount - 2, Items + FCount - 1);
    Items[Index] = T(std::forward<TArgs>(Args)...);
    return Items[Index];
  }
  // Removes the item at Index, moving the later ones down.
  void Erase(int Index) noexcept {
    T* const Items = Data();
    std::move(Items + Index + 1, Items + FCount, Items + Index);
    std::destroy_at(Items + FCount - 1);
    --FCount;
  }
  // Removes every item; a block stays for later items.
  void Clear() noexcept {
    std::destroy_n(Data(), FCount);
    FCount = 0;
  }

private:
  struct THead {
    THeader Header;
    int Capacity;
  };
  struct TBlockLink {
    THead* Head;
  };
  static constexpr std::size_t ItemsOffset =
      (sizeof(THead) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                alignof(THead) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  static T* Items(THead* Head) {
    return std::launder(reinterpret_cast<T*>(reinterpret_cast<std::byte*>(Head) + ItemsOffset));
  }
  static const T* Items(const THead* Head) { return Items(const_cast<THead*>(Head)); }
  static THead* MakeBlock(int Capacity, const THeader& Header) {
    void* const Raw = ::operator new(ItemsOffset + static_cast<std::size_t>(Capacity) * sizeof(T));
    return std::construct_at(static_cast<THead*>(Raw), THead{Header, Capacity});
  }
  // Frees a block whose items are gone already.
  static void FreeHead(THead* Head) noexcept {
    std::destroy_at(Head);
    ::operator delete(Head);
  }
  // Empty and without a block.
  void Reset() noexcept {
    Clear();
    if (FInBlock) FreeHead(FBlock.Head);
    FInBlock = false;
  }
  void Take(TInlineOneList& Other) noexcept {
    FInBlock = std::exchange(Other.FInBlock, false);
    FCount = std::exchange(Other.FCount, 0);
    if (FInBlock) {
      FBlock = Other.FBlock;
    } else if (FCount == 1) {
      std::construct_at(&FSolo, std::move(Other.FSolo));
      std::destroy_at(&Other.FSolo);
    }
  }

  union {
    T FSolo;           // the only item, while there is room for one; made while FCount is 1
    TBlockLink FBlock; // owned, while FInBlock: room for Capacity items, FCount of them made
  };
  int FCount = 0;
  bool FInBlock = false;
};
