#include "support/collection.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "support/catalogue.h"
#include "support/utils.h"

NCollection::NCollection(int capacity, int growBy) : growBy(growBy) {
  SetCapacity(capacity);
}

NCollection::~NCollection() {
  // Virtual calls made during destruction resolve to this class, so a DisposeItem override in a
  // subclass is not reached from here.
  FreeAllItems();
}

bool NCollection::IndexValid(int i) const {
  if (i >= 0 && i < Count()) return true;
  ReportError(-1, i);
  return false;
}

NItem NCollection::ItemAt(int i) const {
  return IndexValid(i) ? items[i] : nullptr;
}

void NCollection::PutItemAt(int i, NItem p) {
  if (IndexValid(i)) items[i] = p;
}

void NCollection::InsertItemAt(int i, NItem p) {
  if (i < 0 || i > Count()) {
    ReportError(-1, i);
    return;
  }
  // With capacity 4 and growBy 2 the fifth insertion raises the limit to 6. With growBy 0, or at
  // MaxCapacity, the limit stays put and the next test reports the overflow.
  if (Count() == capacity) SetCapacity(Count() + growBy);
  if (Count() == capacity) {
    ReportError(-2, Count());
    return;
  }
  items.insert(items.begin() + i, p);
}

NItem NCollection::RemoveItemAt(int i) {
  if (!IndexValid(i)) return nullptr;
  const NItem p = items[i];
  items.erase(items.begin() + i);
  return p;
}

void NCollection::FreeItemAt(int i) {
  if (IndexValid(i)) DisposeItem(RemoveItemAt(i));
}

void NCollection::FreeAllItems() {
  for (NItem p : items) DisposeItem(p);
  items.clear();
}

int NCollection::IndexOfItem(NItem p) const {
  for (int i = 0; i < Count(); ++i)
    if (items[i] == p) return i;
  return -1;
}

void NCollection::SetCapacity(int n) {
  // The lower bound keeps a smaller request from cutting off items; it also turns a negative
  // capacity into 0.
  if (n < Count()) n = Count();
  if (n > MaxCapacity) n = MaxCapacity;
  if (n == capacity) return;
  items.reserve(n);
  capacity = n;
}

void NCollection::InsertString(int i, const std::string &s) {
  // The smart pointer frees the copy if the insertion is refused and the hook returns; an
  // unchanged Count is the sign of that.
  auto p = std::make_unique<std::string>(s.substr(0, 255));
  const int before = Count();
  InsertItemAt(i, p.get());
  if (Count() != before) p.release(); // the collection owns it now
}

const std::string &NCollection::StringAt(int i) const {
  static const std::string empty;
  const NItem p = ItemAt(i);
  return p ? *p : empty;
}

int NCollection::IndexOfString(const std::string &s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareItems(&s, items[i]) == 0) return i;
  return -1;
}

void NCollection::Exchange(int i, int j) {
  if (IndexValid(i) && IndexValid(j)) std::swap(items[i], items[j]);
}

// Nil items compare after every string; decides the comparison when either is nil.
static bool CompareNil(const std::string *a, const std::string *b, int &result) {
  if (a && b) return false;
  result = a ? -1 : (b ? 1 : 0);
  return true;
}

int NCollection::CompareItems(const std::string *a, const std::string *b) const {
  int result;
  if (CompareNil(a, b, result)) return result;
  const size_t n = std::min(a->size(), b->size());
  for (size_t k = 0; k < n; ++k) {
    // Compared as unsigned bytes, so codes above 127 sort after ASCII whatever the signedness of
    // char.
    const auto ca = static_cast<uint8_t>((*a)[k]), cb = static_cast<uint8_t>((*b)[k]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a->size() == b->size()) return 0;
  return a->size() < b->size() ? -1 : 1;
}

// Steps forward over ordered neighbours and one back after a swap, so a small item sinks to its
// place. 3 1 2 becomes 1 3 2, then 1 2 3. Swapping only on a strict "greater" keeps equal items in
// order; the time can grow with the square of Count.
void NCollection::Sort() {
  int i = 0;
  while (i < Count() - 1) {
    if (CompareItems(items[i], items[i + 1]) > 0) {
      std::swap(items[i], items[i + 1]);
      if (i > 0) --i;
    } else {
      ++i;
    }
  }
}

void NCollection::ReportError(int code, int info) const {
  std::string message;
  switch (code) {
  case -1:
    message =
        Tr("Bereichsüberschreitung im Objekt \"NCollection\"\r\nIndex: %s", {std::to_string(info)});
    break;
  case -2:
    message =
        Tr("Überlauf im Objekt \"NCollection\"\r\nGeforderte Grösse: %s", {std::to_string(info)});
    break;
  default:
    message = Tr("Fehler im Objekt \"NCollection\"\r\nFehlernummer: %s  Info: %s",
                 {std::to_string(code), std::to_string(info)});
  }
  FatalErrorHook(message, true);
}

void NCollection::DisposeItem(NItem p) {
  delete p;
}

int16_t NumberValue(const std::string &s) {
  size_t start = s.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  const char *first = s.data() + start;
  const char *last = s.data() + s.size();
  // "+-5" keeps its plus sign and so fails to parse, giving 0 instead of -5.
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first; // from_chars takes no "+"
  int16_t value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // The text must be used up to its end: "12a" and "12 " give 0, as does "40000", which exceeds 16
  // bits.
  return ec == std::errc() && end == last ? value : 0;
}

int NNumberCollection::CompareItems(const std::string *a, const std::string *b) const {
  int result;
  if (CompareNil(a, b, result)) return result;
  const int16_t x = NumberValue(*a), y = NumberValue(*b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
