#pragma once

#include <mutex>

namespace lmx {

// Exiv2 set up once per process, before any use: its log silenced (malformed files are
// expected, their failure is the result), the XMP toolkit initialised with a lock (its
// namespace registry is shared by every thread), BMFF formats on, and the program's own XMP
// namespace registered. Safe to call from any thread, any number of times.
void initialiseExiv2();

// Held around every parse and serialisation of XMP: the XMP toolkit inside Exiv2 is not safe on
// several threads at once (packets parsed side by side fail at random), whatever its lock for
// the namespace registry. The same lock Exiv2 takes for that registry, so it may be held there.
std::unique_lock<std::recursive_mutex> lockXmpToolkit();

// The program's own XMP namespace. The URI never changes: sidecars written by one version are
// read by every later one. A tag URI (RFC 4151), so that it depends on no domain's owner.
inline constexpr const char* kLumarexXmpNamespace = "tag:lumarex,2027:xmp/fields/1.0/";
inline constexpr const char* kLumarexXmpPrefix = "lumarex";

} // namespace lmx
