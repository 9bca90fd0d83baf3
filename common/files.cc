// Placeholder until this module lands.
#include "common/files.h"
#include "common/failure.h"

namespace tlvx {
std::string ResolveUserPath(std::string_view name) { return std::string(name); }
int OpenRawRead(const std::string& path) { RaiseFailure(53, path); }
int64_t FileLength(int) { return 0; }
size_t ReadAt(int, char*, size_t, int64_t) { return 0; }
size_t ReadSome(int, char*, size_t) { return 0; }
void CloseFile(int) {}
void DeleteFile(const std::string&) {}
void DeleteIfPresent(const std::string&) {}
}  // namespace tlvx
