# 32-bit Windows: the driver bridge as stores get it.
set(CMAKE_SYSTEM_PROCESSOR X86)
set(mingw_prefix i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
