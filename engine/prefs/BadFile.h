#pragma once
// Keeping unreadable files for inspection instead of deleting them.
#include <string>

namespace yl {

// Renames `path` to "<path><suffix>" (adding "-1", "-2"... rather than overwriting an earlier
// copy) and returns the new path, or "" when the rename failed.
std::string MoveAside(const std::string& path, const std::string& suffix);
// The same, but copies: `path` stays as it is. "" when the copy could not be made.
std::string CopyAside(const std::string& path, const std::string& suffix);
// Local time as yyyyMMddHHmmss.
std::string LocalTimeStamp();

}  // namespace yl
