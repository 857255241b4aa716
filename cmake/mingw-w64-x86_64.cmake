# Cross build of the engine-free libraries for 64-bit Windows with MinGW-w64 (posix
# threads, for std::thread and std::mutex). Programs link statically, so they run under
# Wine without the compiler's DLLs, and CTest runs each one through Wine's 64-bit loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The prefix of Windows-built dependencies made by tools/setup/windows-prefix; never
# the build machine's own include folder, which holds glibc headers.
if(NOT VG_WINDOWS_PREFIX)
  set(VG_WINDOWS_PREFIX "${CMAKE_BINARY_DIR}/prefix")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VG_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${VG_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
