#pragma once

// How the program asks the system for its heap and gives it back.
namespace KyHeap {

// Before any other thread exists: the threads share the main heap, whose first 128 MB are asked of
// the kernel in 2 MB pages, and freed memory is kept rather than given back while the window is
// built. Settings the user gave the allocator through its environment variables are kept.
void takeLargePagesForStart();

// Once the window is built: freed memory goes back to the system again, and large blocks come
// from their own mappings: a library of years imported at once leaves the program near the size a
// fresh start with that library has, not at the size its import reached.
void handBackFreed();

} // namespace KyHeap
