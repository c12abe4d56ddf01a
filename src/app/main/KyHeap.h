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

// After a long piece of work that held much memory for a while (an import): the free pages of the
// heap go back to the system, wherever they lie. Does nothing unless the program set the heap up.
void giveBackFreed();

} // namespace KyHeap
