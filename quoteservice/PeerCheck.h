#pragma once

// Whether the far end of an accepted loopback connection is a socket this process holds open: the kernel's
// table of TCP sockets gives the far end's socket, and this process's open files must hold it.
bool PeerIsThisProcess(int client);
