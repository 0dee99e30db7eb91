# 32-bit Linux: the product's record layouts and kernels. The tests run their programs natively where the kernel runs
# 32-bit programs, and under qemu where it does not.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -cpu max)
