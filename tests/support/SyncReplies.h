#pragma once
#include <QByteArray>
#include <QString>

class FakeServer;

// A fresh book that a sync reply is written into: the test database as
// shipped, user 3 signed in with the token, the network up, no coach mask
// and no cash.
void freshSignedInBook(const QString& token);

// A "DataSync" reply as the maker's server sends it (the JSON
// percent-encoded in "returnCode"), from the fake server.

// The fake server answers the next sync with the reply.
void scriptSync(FakeServer& server, const QByteArray& json);
// The reply goes out from the fake server and is written into the book as
// the screens that synchronise write it; false when no reply came or it was
// not applied.
bool syncFromServer(FakeServer& server, const QByteArray& json);
