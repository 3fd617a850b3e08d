#pragma once

#include <QString>
#include <QStringList>

// A network of its own for one process (unshare -rmn): loopback alone, and a resolv.conf that sends every
// name lookup to 127.0.0.1:53, where a name server that reads and never answers makes each lookup hang for
// as long as the resolver waits (30 s a try).

// Why no such network can be had here (no unshare, namespaces not allowed, no ip); empty when it can.
QString PrivateNetworkUnavailable();

// The program and arguments that run program with arguments in such a network; the resolv.conf is written
// into folder.
QStringList PrivateNetworkCommand(const QString& folder, const QString& program,
                                  const QStringList& arguments);

// Inside the network: opens the silent name server and keeps it for the life of the process. False when
// port 53 cannot be had.
bool OpenSilentNameServer();
