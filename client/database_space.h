// Before the target-voice database is first written: how large it will be and whether the
// disk has room for it. Both front ends say this to the user first (about 700 MB for the
// default voice) and refuse when the room is lacking.
#pragma once

#include <cstdint>
#include <string>

namespace mb::client {

// Bytes of the four part files built from a target voice of `voiceSamples` samples (the engine
// reads at most MB_TV_READ_LIMIT of them).
int64_t DatabaseBytes(int64_t voiceSamples);

// True when the file system that will hold `path` (the nearest existing folder above it) has
// `bytes` free for this user; otherwise false, and `reason` says how much is free and where.
bool HasRoomFor(const std::string& path, int64_t bytes, std::string& reason);

// "693 MB": bytes in whole megabytes (10^6), as file managers show them.
std::string Megabytes(int64_t bytes);

}  // namespace mb::client
