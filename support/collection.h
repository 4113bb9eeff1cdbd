// NCollection: the program's ordered list of strings with a capacity fixed at
// creation, guarded index access, search and a stable sort. Index errors and
// overflow are fatal and reported in German through FatalErrorHook.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each item is nullptr or a string of at most 255 characters owned by the collection.
using NItem = std::string *;

class NCollection {
public:
  static constexpr int MaxCapacity = 16380;

  explicit NCollection(int capacity, int growBy = 0);
  virtual ~NCollection(); // frees every item
  NCollection(const NCollection &) = delete;
  NCollection &operator=(const NCollection &) = delete;

  int Count() const { return static_cast<int>(items.size()); }
  int Capacity() const { return capacity; }
  int GrowBy() const { return growBy; }

  // --- the pointer list ---
  // The pointer in slot i; an index outside 0..Count-1 reports error -1 (then nullptr).
  NItem ItemAt(int i) const;
  // Replaces the pointer in slot i; the old one is not freed.
  void PutItemAt(int i, NItem p);
  // Inserts before slot i (0..Count); a full collection reports error -2.
  void InsertItemAt(int i, NItem p);
  void AppendItem(NItem p) { InsertItemAt(Count(), p); }
  // Takes the pointer out of slot i without freeing it and returns it.
  NItem RemoveItemAt(int i);
  // Removes slot i and frees its item.
  void FreeItemAt(int i);
  // Frees every item; the capacity stays.
  void FreeAllItems();
  // The slot holding this very pointer, -1 if none.
  int IndexOfItem(NItem p) const;
  // n is raised to Count and lowered to MaxCapacity.
  void SetCapacity(int n);

  // --- strings ---
  // Inserts a copy of s (cut to 255 characters).
  void InsertString(int i, const std::string &s);
  void AddString(const std::string &s) { InsertString(Count(), s); }
  // The string in slot i ("" for a nullptr item; index rule of ItemAt).
  const std::string &StringAt(int i) const;
  // The first index whose item compares equal to s, -1 if none.
  int IndexOfString(const std::string &s) const;
  void Exchange(int i, int j);

  // -1, 0 or 1; nullptr items sort after every string.
  virtual int CompareItems(const std::string *a, const std::string *b) const;
  // Ascending order of CompareItems; equal items keep their order.
  void Sort();

protected:
  // Builds the German message for code (-1 index, -2 overflow, else generic) and
  // calls FatalErrorHook with halt.
  virtual void ReportError(int code, int info) const;
  virtual void DisposeItem(NItem p);

private:
  bool IndexValid(int i) const;
  std::vector<NItem> items;
  int capacity = 0;
  int growBy = 0;
};

// The signed 16-bit decimal number in s after leading blanks; any other text counts as 0.
int16_t NumberValue(const std::string &s);

// Holds decimal numbers written as strings and orders them by value
// ("07" equals "7"; text that is no valid 16-bit number counts as 0).
class NNumberCollection : public NCollection {
public:
  using NCollection::NCollection;
  int CompareItems(const std::string *a, const std::string *b) const override;
};
