#include "support/ems.h"

#include "support/catalogue.h"
#include "support/utils.h"

#include <array>
#include <vector>

uint16_t EmsFrameSeg = 0;
uint16_t EmsFreePages = 0;
uint8_t EmsStatus = EmsOk;
uint16_t EmsTotalPages = 2048; // 32 MB: far more than the screen buffers ever hold

namespace {

constexpr int MaxHandles = 255; // handles 1..255, 0 is never a valid allocation

// Storage of each handle, its pages back to back; empty = handle free.
std::array<std::vector<uint8_t>, MaxHandles + 1> Handles;
// Wider than 16 bits, so adding a request cannot wrap before the comparison with EmsTotalPages.
uint32_t PagesInUse = 0;

struct NMapping {
  uint16_t Handle = 0;
  uint16_t Page = 0;
};
std::array<NMapping, 4> Frame;

bool ValidHandle(uint16_t handle) {
  return handle != 0 && handle <= MaxHandles && !Handles[handle].empty();
}

uint16_t PagesOf(uint16_t handle) {
  return uint16_t(Handles[handle].size() / EmsPageSize);
}

void RefreshFree() {
  // EmsTotalPages may be set below the pages in use; the test keeps the difference from wrapping
  // to a huge count.
  EmsFreePages = PagesInUse >= EmsTotalPages ? 0 : uint16_t(EmsTotalPages - PagesInUse);
}

} // namespace

void InitEms() {
  EmsFrameSeg = 0xE000;
  EmsQueryFree();
  if (EmsStatus != EmsOk || EmsFreePages == 0)
    ConsoleFatalError(Tr("Kein EMS vorhanden.\r\n"
                         "   Das Programm benötigt EMS, um\r\n"
                         "   ordnungsgemäss zu funktionieren."),
                      true);
}

void EmsQueryFree() {
  RefreshFree();
  EmsStatus = EmsOk;
}

uint16_t EmsAlloc(uint16_t pages) {
  uint16_t handle = 0;
  if (pages == 0) {
    EmsStatus = EmsZeroPages;
  } else if (PagesInUse + pages > EmsTotalPages) {
    EmsStatus = EmsTooFewPages;
  } else {
    // Takes the lowest free number, so a freed handle is soon reused.
    for (uint16_t h = 1; h <= MaxHandles && handle == 0; ++h)
      if (Handles[h].empty()) handle = h;
    if (handle == 0) {
      EmsStatus = EmsNoHandles;
    } else {
      Handles[handle].assign(size_t(pages) * EmsPageSize, 0);
      PagesInUse += pages;
      EmsStatus = EmsOk;
    }
  }
  RefreshFree();
  return handle;
}

void EmsFree(uint16_t handle) {
  if (!ValidHandle(handle)) {
    EmsStatus = EmsBadHandle;
  } else {
    // Must precede the clearing, because PagesOf works from the vector's size.
    PagesInUse -= PagesOf(handle);
    Handles[handle] = {};
    // A mapping left behind would show the pages of whichever allocation gets this number next.
    for (NMapping &m : Frame)
      if (m.Handle == handle) m = {};
    EmsStatus = EmsOk;
  }
  RefreshFree();
}

void EmsMap(uint8_t physicalPage, uint16_t handle, uint16_t logicalPage) {
  if (physicalPage >= Frame.size()) {
    EmsStatus = EmsBadPhysicalPage;
  } else if (!ValidHandle(handle)) {
    EmsStatus = EmsBadHandle;
  } else if (logicalPage >= PagesOf(handle)) {
    EmsStatus = EmsBadLogicalPage;
  } else {
    Frame[physicalPage] = {handle, logicalPage};
    EmsStatus = EmsOk;
  }
}

uint8_t *EmsFramePage(uint8_t physicalPage) {
  if (physicalPage >= Frame.size() || !ValidHandle(Frame[physicalPage].Handle)) return nullptr;
  const NMapping &m = Frame[physicalPage];
  return Handles[m.Handle].data() + size_t(m.Page) * EmsPageSize;
}

uint8_t *EmsAddress(uint16_t handle, uint16_t page, uint32_t offset, size_t &available) {
  available = 0;
  if (!ValidHandle(handle)) return nullptr;
  // The offset may pass a page boundary: page 1 with offset 20000 is byte 36384, and in a
  // three-page allocation 12768 bytes remain.
  const size_t pos = size_t(page) * EmsPageSize + offset;
  std::vector<uint8_t> &storage = Handles[handle];
  if (pos >= storage.size()) return nullptr;
  available = storage.size() - pos;
  return storage.data() + pos;
}
