// Where the memory that a run frees goes: back to the system at once, as the C library does by
// default with large blocks, or kept for the run's next allocations.
#pragma once

#include <cstdint>

namespace quon {

// A run of small and middling inputs frees memory of the same sizes and takes it again, file
// after file. Given back, it costs fresh pages to map in again and, with threads, every
// processor's address cache flushed (both costly in a virtual machine); kept, they are reused.
// From about ten megabytes of inputs on, the default is kept: their texts are held long enough
// that keeping what they free only raises the peak. Called before the run starts its threads.
void keep_freed_memory(uint64_t input_bytes);

}  // namespace quon
