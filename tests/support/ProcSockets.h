#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <utility>

// What the kernel's tables say of a process's listening sockets: tests that
// check whether a server of theirs still listens look at its own socket, by
// inode, since any other program may take a port the moment it is freed.

// The inodes of the sockets a process holds.
QSet<QString> socketInodes(qint64 pid);

// Every listening TCP socket of the kernel's tables: its local address as the
// table writes it ("0100007F:170C") and its inode. Each table is read whole at
// once; even so a read can miss an entry while other sockets come and go, so a
// check that must find one reads again until it does.
QList<std::pair<QString, QString>> listeningSockets();
