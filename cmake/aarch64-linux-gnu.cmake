# Cross build for arm64 (aarch64) Linux with Debian's cross compiler. The
# arm64 libraries come from Debian's multiarch (/usr/lib/aarch64-linux-gnu),
# which CMake searches for this library architecture; the build's programs
# run on this machine under the user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
