#pragma once
// The processes of this user as /proc shows them. A process may end while it
// is read: it is then simply passed over.

#include <sys/types.h>

#include <functional>
#include <string>

namespace vistrel::process {

// Calls visit with the id of each process of this user but this one, until
// visit returns false.
void forEachUserProcess(const std::function<bool(pid_t)>& visit);

// A process's arguments, each ended by a NUL; "" once it has ended.
std::string commandLine(pid_t pid);

}  // namespace vistrel::process
