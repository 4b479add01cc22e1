#pragma once

namespace lmx {

// Gives the calling thread a table of file descriptors of its own, holding only standard input,
// output and error. Threads that open and close many files each queue on their process's one
// table lock otherwise; in tables of their own they open files side by side. For helper
// threads that end soon only: what such a thread opens is invisible to every other, and it
// cannot share the process's table again. False (the thread keeps the shared table) where the
// system refuses it.
bool useOwnDescriptorTable();

} // namespace lmx
