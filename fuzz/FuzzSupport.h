#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What every fuzz target needs before its first input: a Qt application
// object, the app's names, a private scratch home (user defaults and the
// database live there, never in the real home), log lines dropped, and the
// shipped database copied in with its schema scripts applied.
class FuzzSupport
{
public:
    static void initialize(bool withDatabase);
    // The scratch database back to the shipped one with its scripts applied,
    // so that inputs do not pile rows up without end.
    static void resetDatabase();
    static QByteArray bytes(const uint8_t* data, size_t size);
};
