# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686):
#   cmake -S . -B build-win32 --toolchain cmake/mingw-w64-i686.cmake
# (or the windows-x86 preset). Gives a PE32 GUI program, the program as it was
# first made: 4-byte handles and 32-bit sizes throughout. Its tests run under
# 32-bit wine (Debian's wine32:i386).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
