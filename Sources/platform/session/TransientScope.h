#pragma once

#include <sys/types.h>

// Moves process `pid`, a child of this one, into a scope unit of its own under the user's
// service manager (systemd's, on the session bus), so that whatever stops the app's own
// unit (a cgroup freezer: `systemctl --user freeze`, a desktop that freezes apps in the
// background) leaves it running. Asynchronous: the call returns at once, the manager's
// answer (or its absence, within two seconds) comes through the event loop, and the debug
// log says where the process ended up. Does nothing without an application object.
void runInScopeOfItsOwn(pid_t pid);
