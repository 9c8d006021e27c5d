#pragma once
// Names the functions of a stack's return addresses without any help from
// the build: the function from the symbol table of the executable or shared
// object the address lies in (read from its file, the full table where it
// was not stripped, else the dynamic one), and its file and line, with the
// functions inlined at that address, where the object carries line tables
// and binutils' addr2line is installed. Nothing is read or started before
// the first call; the files read stay mapped for later calls.

#include <string>
#include <vector>

namespace platform {

// For each address (a return address, as backtrace() gives them), the
// frames it stands for, innermost first: one, or more where functions were
// inlined there. Each is "function  file:line", "function" where no line is
// known, or "object+0xoffset" where no function is.
std::vector<std::vector<std::string>> NameFrames(void* const* returnAddresses, int count);

}  // namespace platform
