#pragma once
class QNetworkAccessManager;

// The URL loading of the main thread: one access manager for every request.
class Network
{
public:
    static QNetworkAccessManager* manager();
};
