# Cross-compiling for Windows with Debian's mingw-w64 (posix threads), for the
# processor and target prefix the including toolchain file sets.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)
# Libraries for Windows: mingw-w64's own, the Qt and SQLite built for it
# (scripts/windows-qt), named by LUMICADOR_WINDOWS_QT, and libpq with OpenSSL
# (scripts/windows-libpq), named by LUMICADOR_WINDOWS_LIBPQ.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix} $ENV{LUMICADOR_WINDOWS_QT} $ENV{LUMICADOR_WINDOWS_LIBPQ})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
