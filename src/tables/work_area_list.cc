#include "tables/work_area_list.h"

#include <utility>

#include "tables/driver_registry.h"
#include "tables/table_driver.h"

namespace qn::tables {

void WorkAreaList::selectFirstFree() {
  // The numbers are distinct, 1 or more and ascending, so a last area whose
  // number is the count of areas ends a list of 1 to that count, as it is
  // while tables are opened one after the other: the number after it is
  // the lowest free one, found without a walk.
  const std::size_t count = areas_.size();
  if (count != 0 && count < 0xFFFF && areas_.back().number == count) {
    currentNumber_ = static_cast<std::uint16_t>(count + 1);
    current_ = areas_.end();
    return;
  }
  std::uint32_t number = 1;
  for (const WorkArea& area : areas_) {
    if (area.number == number) {
      ++number;
    } else if (area.number > number) {
      break;
    }
  }
  currentNumber_ = number > 0xFFFF ? 0 : static_cast<std::uint16_t>(number);
  current_ = areas_.end();
}

bool WorkAreaList::selectNumber(std::uint16_t number) {
  currentNumber_ = number;
  current_ = findNode(number);
  return current_ != areas_.end();
}

bool WorkAreaList::insertArea(std::string_view driverName) {
  if (currentNumber_ == 0) return false;
  DriverRegistry& registry = context_.drivers;
  const DriverEntry* driver = registry.findEntry(driverName);
  if (driver == nullptr) return false;
  const TableDriver& ops = driver->ops;

  // In ascending order, a new area goes after every area whose number is not
  // greater; after the last one, as a new highest number does, without a
  // walk.
  auto before = areas_.end();
  if (!areas_.empty() && areas_.back().number > currentNumber_) {
    before = areas_.begin();
    while (before->number <= currentNumber_) ++before;
  }
  auto it = areas_.emplace(before);
  it->context = &context_;
  it->driver = &ops;
  current_ = it;
  ops.newArea(*it);
  return true;
}

void WorkAreaList::releaseCurrent() {
  if (current_ == areas_.end()) return;
  const Areas::iterator node = std::exchange(current_, areas_.end());
  closeAndRelease(*node);
  areas_.erase(node);
}

void WorkAreaList::closeAll() {
  current_ = areas_.end();
  currentNumber_ = 1;
  while (!areas_.empty()) {
    // The area leaves the list before its close, so that a close whose error
    // ends the program by unwinding (shutdown then goes on and calls this
    // again) leaves the list without it and the area is freed all the same.
    Areas closing;
    closing.splice(closing.begin(), areas_, areas_.begin());
    closeAndRelease(closing.front());
  }
}

WorkAreaList::Areas::iterator WorkAreaList::findNode(std::uint16_t number) {
  auto it = areas_.begin();
  while (it != areas_.end() && it->number != number) ++it;
  return it;
}

WorkArea* WorkAreaList::find(std::uint16_t number) {
  const Areas::iterator it = findNode(number);
  return it == areas_.end() ? nullptr : &*it;
}

core::Vector<std::uint16_t> WorkAreaList::numbers() const {
  core::Vector<std::uint16_t> out;
  for (const WorkArea& area : areas_) out.push_back(area.number);
  return out;
}

void WorkAreaList::closeAndRelease(WorkArea& area) {
  const TableDriver& driver = *area.driver;
  driver.close(area);
  driver.release(area);
}

}  // namespace qn::tables
