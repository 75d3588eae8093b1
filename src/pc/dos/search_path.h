// Search paths handed from the host to DOS (HELPPATH, PATH): a ':'-separated list of absolute host
// directories written in DOS form, ';'-separated ("C:\USR\BIN;D:\"), so that every directory named
// reaches the DOS program that reads the variable.
//
// A DOS program can use a directory only when its DOS path fits DOS's 64-byte directory limit, and
// it reads a search path only up to kSearchPathLimit characters. Where the directories on the
// drives as mapped would break either limit, DOS gets drives of its own, from D: on: a directory that
// is deep or whose DOS path is long gets one whose root is the directory itself or one of its parents,
// chosen so that several directories under one parent share a drive; and, when `own_drives` allows
// it, a directory that lies on no drive gets one whose root is that directory. Nothing outside the
// drives becomes reachable that the user did not name: a new drive's root is a named directory or
// lies inside a drive already mapped. What cannot be placed is left out: directories that do not
// exist, those left when every letter to Z: is taken, and the last ones of a value still too long.
#pragma once

#include <optional>
#include <string>

#include "pc/dos/drives.h"

namespace pc::dos {

constexpr size_t kSearchPathLimit = 255;  // as much of a search path as DOS programs read

// The DOS form of `host_value`; nothing when no directory of it can be written.
std::optional<std::string> dos_search_path(Drives& drives, const std::string& host_value, bool own_drives);

}  // namespace pc::dos
