// Error: the record that describes one failure, handed to the error hook.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/allocator.h"
#include "core/value.h"

namespace qn::errors {

// The three Can members as bits.
namespace ErrorFlags {
inline constexpr std::uint32_t CanRetry = 1;
inline constexpr std::uint32_t CanSubstitute = 2;
inline constexpr std::uint32_t CanDefault = 4;
}  // namespace ErrorFlags

// The launcher's answer to the raiser.
enum class ErrorAction { Default = 0, Retry = 1 };

inline constexpr std::uint16_t kSeverityError = 2;

struct Error {
  core::Value Args = core::Value::integer(0);
  bool CanDefault = false;
  bool CanRetry = false;
  bool CanSubstitute = false;
  core::Value Cargo;
  core::String Description;
  core::String FileName;
  std::uint16_t GenCode = 0;
  core::String Operation;
  std::uint16_t OsCode = 0;
  std::uint16_t Severity = 0;
  std::uint16_t SubCode = 0;
  core::String SubSystem;
  std::uint16_t Tries = 0;

  // Reads and writes the three Can members as ErrorFlags bits; writing sets
  // all three.
  std::uint32_t flags() const;
  void setFlags(std::uint32_t flags);
};

// A new record with the defaults above.
Error ERRORNEW();

// The description of a general code from the English message table; empty
// for codes without one and outside 0 to 50.
std::string_view errorDescription(std::uint32_t genCode);

// A record filled from the arguments. A null subsystem gives "BASE", a null
// description the table's text for the code, a null operation empty text.
Error errorNewRuntime(std::uint16_t severity, const char* subSystem, std::uint16_t genCode,
                      std::uint16_t subCode, const char* description, const char* operation,
                      std::uint16_t osCode, std::uint32_t flags);

}  // namespace qn::errors
