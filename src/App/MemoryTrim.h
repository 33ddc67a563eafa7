#pragma once

// Gives memory that closed windows freed back to the system. The allocator keeps freed pages
// for later use; a desktop companion that opened a screen once should not hold them for hours.
namespace MemoryTrim {
// Once the deletions already asked for have run (a second from now).
void soon();
}
