// WorkAreaList: the work areas of the run, in ascending order of area
// number, with the current area number and the current area.
//
// The current area is either none or the work area whose number is the
// current area number. The list owns its work areas; closeAll empties it.
#pragma once

#include <cstdint>
#include <list>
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

  std::uint16_t currentNumber() const { return currentNumber_; }
  // The current area, or null when none is selected.
  WorkArea* current() { return current_ == areas_.end() ? nullptr : &*current_; }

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
  std::size_t size() const { return areas_.size(); }
  // The area numbers in list order.
  core::Vector<std::uint16_t> numbers() const;

 private:
  using Areas = std::list<WorkArea, core::CountingAllocator<WorkArea>>;
  // Closes and releases the area through its driver (the area stays linked).
  static void closeAndRelease(WorkArea& area);
  // The area with `number`, or the end of the list.
  Areas::iterator findNode(std::uint16_t number);

  TableContext& context_;
  Areas areas_;
  std::uint16_t currentNumber_ = 1;
  // The node of the current area, so that it is unlinked without a walk;
  // the end of the list when none is selected (a list's end stays its end
  // whatever is linked in or out).
  Areas::iterator current_ = areas_.end();
};

}  // namespace qn::tables
