# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64):
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
# (or the windows-x64 preset). Gives a PE32+ GUI program.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QN_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
