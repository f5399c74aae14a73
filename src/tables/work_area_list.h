// WorkAreaList: the work areas of the run, in ascending order of area
// number, with the current area number and the current area.
//
// The current area is either none or the work area whose number is the
// current area number. The list owns its work areas; closeAll empties it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/allocator.h"
#include "tables/table_context.h"
#include "tables/work_area.h"

namespace qn::tables {

class WorkAreaList {
 public:
  // No area yet; every area made is handed `context`, which must outlive
  // the list, and finds its driver in context.drivers.
  explicit WorkAreaList(TableContext& context) : context_(context) {}
  WorkAreaList(const WorkAreaList&) = delete;
  WorkAreaList& operator=(const WorkAreaList&) = delete;
  // Frees every area left, first to last, without closing it.
  ~WorkAreaList();

  std::uint16_t currentNumber() const { return currentNumber_; }
  // The current area, or null when none is selected.
  WorkArea* current() { return current_ == &head_ ? nullptr : &nodeOf(current_).area; }

  // The current area number becomes the lowest number that no work area
  // has (areas 1, 2 and 4 give 3); the current area becomes none. With every
  // number up to 65535 taken it becomes 0, which insertArea refuses.
  void selectFirstFree();

  // The current area number becomes `number`, the current area the work
  // area with that number or none. False when there is none.
  bool selectNumber(std::uint16_t number);

  // Makes a work area of the driver registered under exactly `driverName`,
  // prepared by the driver's newArea, links it in before the first area
  // whose number is greater than the current area number and makes it the
  // current area. Its number is left for the caller to set. False, with
  // nothing changed, when no such driver is registered or the current area
  // number is 0.
  bool insertArea(std::string_view driverName);

  // Closes and releases the current area through its driver, unlinks and
  // frees it; the current area becomes none, the number stays.
  void releaseCurrent();

  // Closes and releases every work area in ascending order, empties the list
  // and releases its memory; the current area number becomes 1 and the
  // current area none. Each area leaves the list before it is closed: should
  // a close unwind the stack, the areas after it are still listed, and the
  // next closeAll goes on with them.
  void closeAll();

  // The work area with `number`, or null.
  WorkArea* find(std::uint16_t number);
  std::size_t size() const { return size_; }
  // The area numbers in list order.
  core::Vector<std::uint16_t> numbers() const;

 private:
  // The links of an area's node, and of the list's head, which stands before
  // the first area and after the last: the areas form a ring through it.
  // Linking and unlinking are a few stores in place.
  struct Links {
    Links* prev;
    Links* next;
  };
  // A work area and its links, in one block of the counting allocator.
  struct Node : Links {
    WorkArea area;
  };
  // Gives back a node that is out of the ring: its area, then its block.
  struct NodeRelease {
    void operator()(Node* node) const noexcept;
  };
  using OwnedNode = std::unique_ptr<Node, NodeRelease>;

  // The node of `links`, which is an area's and not the head.
  static Node& nodeOf(Links* links) { return static_cast<Node&>(*links); }
  static const Node& nodeOf(const Links* links) { return static_cast<const Node&>(*links); }
  const WorkArea& lastArea() const { return nodeOf(head_.prev).area; }
  // Takes `node` out of the ring; it is the caller's from then on.
  OwnedNode unlink(Links* node);
  // Closes and releases the area through its driver (the area stays linked).
  static void closeAndRelease(WorkArea& area);
  // The node of the area with `number`, or the head.
  Links* findNode(std::uint16_t number);

  TableContext& context_;
  Links head_{&head_, &head_};
  std::size_t size_ = 0;
  std::uint16_t currentNumber_ = 1;
  // The node of the current area, so that it is unlinked without a walk;
  // the head when none is selected.
  Links* current_ = &head_;
};

}  // namespace qn::tables
