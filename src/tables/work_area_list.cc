#include "tables/work_area_list.h"

#include <memory>
#include <new>
#include <utility>

#include "tables/driver_registry.h"
#include "tables/table_driver.h"

namespace qn::tables {

void WorkAreaList::selectFirstFree() {
  // The numbers are distinct, 1 or more and ascending, so a last area whose
  // number is the count of areas ends a list of 1 to that count, as it is
  // while tables are opened one after the other: the number after it is
  // the lowest free one, found without a walk.
  const std::size_t count = size_;
  current_ = &head_;
  // No area, as while each table is made: 1.
  if (count == 0) {
    currentNumber_ = 1;
    return;
  }
  if (count < 0xFFFF && lastArea().number == count) {
    currentNumber_ = static_cast<std::uint16_t>(count + 1);
    return;
  }
  std::uint32_t number = 1;
  for (const Links* at = head_.next; at != &head_; at = at->next) {
    const std::uint16_t held = nodeOf(at).area.number;
    if (held == number) {
      ++number;
    } else if (held > number) {
      break;
    }
  }
  currentNumber_ = number > 0xFFFF ? 0 : static_cast<std::uint16_t>(number);
}

bool WorkAreaList::selectNumber(std::uint16_t number) {
  currentNumber_ = number;
  current_ = findNode(number);
  return current_ != &head_;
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
  Links* before = &head_;
  if (size_ != 0 && lastArea().number > currentNumber_) {
    before = head_.next;
    while (nodeOf(before).area.number <= currentNumber_) before = before->next;
  }
  Node& node = *::new (core::allocate(sizeof(Node))) Node;
  node.prev = before->prev;
  node.next = before;
  before->prev->next = &node;
  before->prev = &node;
  ++size_;
  WorkArea& area = node.area;
  area.context = &context_;
  area.driver = &ops;
  current_ = &node;
  ops.newArea(area);
  return true;
}

void WorkAreaList::releaseCurrent() {
  if (current_ == &head_) return;
  Links* const node = std::exchange(current_, &head_);
  closeAndRelease(nodeOf(node).area);
  unlink(node);
}

void WorkAreaList::closeAll() {
  current_ = &head_;
  currentNumber_ = 1;
  while (size_ != 0) {
    // The area leaves the list before its close, so that a close whose error
    // ends the program by unwinding (shutdown then goes on and calls this
    // again) leaves the list without it and the area is freed all the same.
    const OwnedNode closing = unlink(head_.next);
    closeAndRelease(closing->area);
  }
}

WorkAreaList::~WorkAreaList() {
  while (size_ != 0) unlink(head_.next);
}

void WorkAreaList::NodeRelease::operator()(Node* node) const noexcept {
  std::destroy_at(node);
  core::release(node);
}

WorkAreaList::OwnedNode WorkAreaList::unlink(Links* node) {
  node->prev->next = node->next;
  node->next->prev = node->prev;
  --size_;
  return OwnedNode(&nodeOf(node));
}

WorkAreaList::Links* WorkAreaList::findNode(std::uint16_t number) {
  Links* at = head_.next;
  while (at != &head_ && nodeOf(at).area.number != number) at = at->next;
  return at;
}

WorkArea* WorkAreaList::find(std::uint16_t number) {
  Links* const at = findNode(number);
  return at == &head_ ? nullptr : &nodeOf(at).area;
}

core::Vector<std::uint16_t> WorkAreaList::numbers() const {
  core::Vector<std::uint16_t> out;
  for (const Links* at = head_.next; at != &head_; at = at->next)
    out.push_back(nodeOf(at).area.number);
  return out;
}

void WorkAreaList::closeAndRelease(WorkArea& area) {
  const TableDriver& driver = *area.driver;
  driver.close(area);
  driver.release(area);
}

}  // namespace qn::tables
