// The quit request: one program-wide flag. Setting it asks every running
// procedure to stop after its current step; the error launcher, finding it
// set after the error hook has run, enters shutdown instead of returning.
#pragma once

namespace qn::core {

bool quitRequested();
void setQuitRequest(bool on);

}  // namespace qn::core
