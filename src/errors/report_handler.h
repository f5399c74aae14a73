// The error report handler: the error hook the program runs with.
//
// When an error is launched, the handler builds a report from the record's
// Description and Operation and from the call trace, stores it in the log
// file "qnerror.log" with MEMOWRIT, shows it in the stop box titled "Corvel
// for Quillon Error", and sets the quit request, so that the launcher ends
// the program through shutdown instead of resuming the failed operation.
#pragma once

#include "core/value.h"
#include "errors/error.h"

namespace qn::errors {

class ErrorScope;

// ERRORSYS(): installs in `errors`, through ERRORBLOCK, a hook that calls
// _ERROR in its own "_ERROR" frame with the launched record and answers with
// what _ERROR answers. The hook's "__EVAL" frame shows the line that the
// calling frame had reached. Returns nothing.
core::Value ERRORSYS(ErrorScope& errors, core::Args args);

// _ERROR(record): the report handler. The report text holds, each line ended
// by one carriage return: "Error: " and the Description; "Operation: " and
// the Operation; "Error log saved to qnerror.log file"; an empty line; and
// "Called from NAME(LINE)" for every trace level from 2 (the operation that
// launched the error) down to the bottom frame. The text and the byte 0x1A
// go to "qnerror.log"; when that file cannot be written, the stop box's third
// line reads "Error log could not be saved to qnerror.log file" instead.
// Each call it makes (PROCNAME, PROCLINE, MEMOWRIT, MSGSTOP, __QUIT) runs in
// a frame of that name, on the call trace of `errors`, and is handed what it
// works on from there: the trace, the file layer, the platform, the core.
// Ends by setting the quit request (in its "__QUIT" frame) and answers
// nothing.
core::Value ERROR_(ErrorScope& errors, Error& error);

}  // namespace qn::errors
