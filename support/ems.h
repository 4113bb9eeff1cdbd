// Expanded memory: 16 KB pages allocated under handles. The pages live in ordinary
// memory; the screen buffers of the GUI keep their saved screen rectangles here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t EmsPageSize = 16384;

// Status codes left in EmsStatus (the expanded-memory manager's numbering).
constexpr uint8_t EmsOk = 0x00;
constexpr uint8_t EmsBadHandle = 0x83;
constexpr uint8_t EmsNoHandles = 0x85;
constexpr uint8_t EmsTooFewPages = 0x88;
constexpr uint8_t EmsZeroPages = 0x89;
constexpr uint8_t EmsBadLogicalPage = 0x8A;
constexpr uint8_t EmsBadPhysicalPage = 0x8B;

extern uint16_t EmsFrameSeg;  // page frame "segment": constant, kept for completeness
extern uint16_t EmsFreePages; // unallocated pages as last queried
extern uint8_t EmsStatus;     // status of the last call, 0 = success

// Pages the storage offers in all. Set before InitEms to simulate a smaller (or
// empty) storage; InitEms ends the program when none is free.
extern uint16_t EmsTotalPages;

// Start-up check: when no page is available, prints the "Kein EMS vorhanden."
// message on standard output and ends the program with exit code 1.
void InitEms();
// Allocates pages (at least 1) under a new handle (never 0); 0 and EmsStatus set
// when refused.
uint16_t EmsAlloc(uint16_t pages);
void EmsFree(uint16_t handle);
// Makes a logical page of handle visible at physical page 0..3 of the frame.
void EmsMap(uint8_t physicalPage, uint16_t handle, uint16_t logicalPage);
void EmsQueryFree();

// Address of the logical page mapped at physical page 0..3, nullptr when none.
uint8_t *EmsFramePage(uint8_t physicalPage);

// Direct access for image transfers: the storage of handle from (logical page,
// byte offset) on, and how many bytes of the allocation follow that position.
// nullptr / 0 for an unknown handle or a position beyond the allocation.
uint8_t *EmsAddress(uint16_t handle, uint16_t page, uint32_t offset, size_t &available);
